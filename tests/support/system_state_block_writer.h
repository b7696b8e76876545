#pragma once
// Test-side writer of the system-state block of save files, for any format version:
// items are written in block order, only those the version holds, with values taken
// from a field map (a field not named is written as 0 or an empty text or list).
// Texts are written as the bytes given, so a test picks UTF-8 or code-page text.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace system_state_block {

struct Fields {
  // Numbers by field name; the parts of a colour are "ToneCurrent.0" to ".2".
  std::map<std::string, double> numbers;
  std::map<std::string, std::string> texts;
  std::map<std::string, std::vector<std::string>> text_lists;
  std::map<std::string, std::vector<int32_t>> int_lists;
  // Stored lengths and counts that differ from the data, for damaged blocks.
  std::map<std::string, int32_t> stored_lengths;
  std::map<std::string, int32_t> stored_counts;
};

std::vector<uint8_t> WriteBlock(int version, const Fields& fields);

// The byte offset at which a field's item starts in a block that WriteBlock makes, or
// -1 when the version does not hold it.
int32_t OffsetOf(const std::string& name, int version, const Fields& fields);

// Reads a block of the given version back into a field map, the way WriteBlock lays
// it out (texts up to their first 0 byte); false when the bytes run short.
bool ParseBlock(const std::vector<uint8_t>& block, int version, Fields* fields);

// The names of every item in block order (the parts of colours and the lists
// included), with the first and last version that hold it.
struct Item {
  std::string name;
  enum Kind { kU8, kI16, kI32, kF32, kShortText, kLongText, kTextList, kIntList } kind;
  int from;
  int up_to;
};
const std::vector<Item>& Layout();

}  // namespace system_state_block
