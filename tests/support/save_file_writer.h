#pragma once
// Test-side writer of save files: the 20-byte header with its seeds, checksum and "U"
// byte, then the body (end byte, title, format version, the blocks as given bytes,
// end byte, trailing bytes), scrambled with the seeds. Every part can be set apart,
// so a test can make a file the program would never write. Also unscrambles a file
// the program wrote. Plain C++, so fuzzers link it too.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace save_file_writer {

struct Options {
  // Scrambling seeds; all 0 stores the body plain.
  std::array<uint8_t, 3> seeds{0, 0, 0};
  // When set, seeds and header filler are drawn from the runtime generator seeded with
  // this clock, as the program draws them, and `seeds` is not used. Otherwise the
  // filler bytes are 0.
  std::optional<int64_t> clock_seconds;
  // The stored title bytes (UTF-8, or code-page bytes when `utf8` is false).
  std::string title;
  uint16_t version = 139;
  bool utf8 = true;  // header byte 6 "U"
  // Everything between the version and the end byte (the blocks from the map state to
  // the replay), as bytes.
  std::vector<uint8_t> blocks;
  uint8_t first_byte = 0x19;
  bool end_byte_present = true;
  uint8_t end_byte = 0x19;
  std::vector<uint8_t> trailing;  // after the end byte
  // Added to the stored checksum (which covers the body up to the end byte).
  int checksum_delta = 0;
};

std::vector<uint8_t> Build(const Options& options);

// Where the items of a file built from `options` start, counted from the file's start.
struct Layout {
  size_t title = 0;    // the title's int16 length
  size_t version = 0;  // the int16 format version
  size_t blocks = 0;   // the first block byte
  size_t end_byte = 0;
  size_t size = 0;  // the whole file
};
Layout LayoutOf(const Options& options);

// A stub block: an int32 byte count and the bytes.
std::vector<uint8_t> StubBlock(const std::vector<uint8_t>& bytes);

// The file with its body unscrambled by the seeds in its header.
std::vector<uint8_t> Unscramble(std::vector<uint8_t> file);

}  // namespace save_file_writer
