#pragma once
// Test-side writer of the variable store's block in save files, in the current form
// (int32 text lengths counting the NUL) or the old one (int16 lengths without it).
// Texts are written as the bytes given, so a test picks UTF-8 or code-page text.
// Stored counts and lengths can differ from the data, for damaged blocks.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace variable_store_block {

struct Block {
  int32_t random_state = 12345;
  // Map, event, slot.
  std::vector<std::vector<std::vector<int32_t>>> map_self;
  std::vector<std::vector<int32_t>> sets;
  std::vector<std::string> strings;
  std::vector<std::vector<int32_t>> common_numbers;
  std::vector<std::vector<std::string>> common_strings;
  // Counts written in place of the data's own: "M", "K", "T", "C", "D", "E<map>" and
  // "N<set>".
  std::map<std::string, int32_t> stored_counts;
  // Length fields written in place of the true ones, by string variable index.
  std::map<size_t, int32_t> stored_lengths;
};

// Versions below this write the old text form.
inline constexpr int kLongLengthsFrom = 111;

std::vector<uint8_t> WriteBlock(const Block& block, int version = 139);

}  // namespace variable_store_block
