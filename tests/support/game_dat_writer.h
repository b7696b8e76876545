#pragma once
// Writes Game.dat: setting bytes, setting strings, 16-bit setting values and the
// format byte behind them. Plain C++, shared with the fuzzers and the demo game.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

struct GameDatContents {
  std::vector<int8_t> bytes;
  // UTF-8 text; written as code-page bytes of `code_page_row` when utf8 is false.
  std::vector<std::string> strings;
  std::vector<int16_t> values;
  uint8_t format_byte = 0xC2;
  bool utf8 = true;
  int code_page_row = 1;
  bool scrambled = false;
  std::array<uint8_t, 3> seeds{0, 0, 0};
  // Entries of the two blocks after the values, which the reader passes over.
  int32_t block_entries = 0;
  // Stored in place of the format byte's real offset, for damaged files.
  std::optional<int32_t> format_offset;
};

// The settings a new game starts with, as the tool writes them.
GameDatContents DefaultGameDat();
std::vector<uint8_t> BuildGameDat(const GameDatContents& contents);

}  // namespace testsupport
