#pragma once
// Where images, sounds, masks and fonts loaded by path read their bytes from.
//
// Loose files serve until the archive-aware file layer installs itself, after which
// every load by path reads archive entries and loose files alike.

#include <cstdint>
#include <string_view>
#include <vector>

namespace platform {

class FileSource {
 public:
  virtual ~FileSource() = default;
  // Reads a whole file; false when it does not exist or cannot be read.
  virtual bool ReadWhole(std::string_view path, std::vector<uint8_t>* bytes) = 0;
  virtual bool Exists(std::string_view path) = 0;
};

// Installs a source (nullptr restores loose files). The caller keeps it alive.
void InstallFileSource(FileSource* source);
FileSource& CurrentFileSource();

}  // namespace platform
