#pragma once
// Where images, sounds, masks and fonts loaded by path read their bytes from.
//
// Loose files serve until the archive-aware file layer installs itself, after which
// every load by path reads archive entries and loose files alike.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace platform {

// A file read a piece at a time, so that a large one (a movie) is never held whole.
class FileStream {
 public:
  virtual ~FileStream() = default;
  // Length in bytes.
  virtual int64_t Size() = 0;
  // Up to `size` bytes from the position on: the count, 0 at the end, -1 on failure.
  virtual int64_t Read(void* buffer, size_t size) = 0;
  // Moves to a position within [0, Size()]; false outside it or on failure.
  virtual bool Seek(int64_t position) = 0;
};

// A stream over bytes held in memory.
std::unique_ptr<FileStream> MemoryFileStream(std::vector<uint8_t> bytes);

class FileSource {
 public:
  virtual ~FileSource() = default;
  // Reads a whole file; false when it does not exist or cannot be read.
  virtual bool ReadWhole(std::string_view path, std::vector<uint8_t>* bytes) = 0;
  virtual bool Exists(std::string_view path) = 0;
  // The file opened for reading in pieces; nullptr when it does not exist or cannot be
  // read. Sources that cannot stream read the whole file into memory.
  virtual std::unique_ptr<FileStream> OpenStream(std::string_view path);
};

// Installs a source (nullptr restores loose files). The caller keeps it alive.
void InstallFileSource(FileSource* source);
FileSource& CurrentFileSource();

}  // namespace platform
