#pragma once
// Writes data files the way the authoring tool stores them: the common header with
// its letters, seeds, checksum and 'U' byte, a scrambled or plain body of
// little-endian integers and stored strings. Also damages files on purpose.
// Plain C++ (no test framework), so fuzzers and the demo game link it too.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "data/game_data_file_stream.h"

namespace testsupport {

// The body of a data file, field by field.
class DataFileBody {
 public:
  DataFileBody& Byte(uint8_t value);
  DataFileBody& Int16(int16_t value);
  DataFileBody& Int32(int32_t value);
  // A stored string: length counting the NUL, the bytes, the NUL. The bytes are
  // written as given (UTF-8, or code-page bytes made with CodePageBytes).
  DataFileBody& String(std::string_view bytes);
  // A stored string with a length of the caller's choosing, for damaged files.
  DataFileBody& RawString(int32_t stored_length, std::string_view bytes);
  DataFileBody& Bytes(const std::vector<uint8_t>& bytes);

  const std::vector<uint8_t>& bytes() const { return bytes_; }
  size_t size() const { return bytes_.size(); }

 private:
  std::vector<uint8_t> bytes_;
};

// UTF-8 text in the code page of a code-page table row, for code-page files.
std::string CodePageBytes(std::string_view utf8, int code_page_row = 1);

struct DataFileOptions {
  std::array<uint8_t, 3> seeds{0, 0, 0};
  // Scrambled files carry no plain-file letters and have their body scrambled.
  bool scrambled = false;
  bool utf8 = true;
  // How many body bytes the checksum covers (the loader's final position); -1 the
  // whole body.
  int64_t checksum_length = -1;
};

// A whole file: header, then the body, scrambled with the seeds when asked. The
// checksum is stored whenever the layout has one.
std::vector<uint8_t> BuildDataFile(const DataFileHeaderLayout& layout, const std::vector<uint8_t>& body,
                                   const DataFileOptions& options = {});

// Ways to damage a file.
void Truncate(std::vector<uint8_t>& file, size_t size);
void FlipBit(std::vector<uint8_t>& file, size_t offset, int bit);
// Replaces one plain-file letter, so the reader takes the file as scrambled.
void DropLetter(std::vector<uint8_t>& file, const DataFileHeaderLayout& layout, int letter_index);

// Writes bytes to a file (creating its folders); false on failure.
bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace testsupport
