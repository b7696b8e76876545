#pragma once
// Test-side writer of the picture block of save files, for any format version: records
// are written in block order with only the fields the version holds, values taken from
// a field map (a field not named is written as 0). Texts are written as the bytes given,
// so a test picks UTF-8, code-page or old-form text; stored lengths and counts may
// differ from the data, for damaged blocks.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace picture_save_block {

struct Record {
  // Stored values by field name; array parts are "colourTarget.0" and the like.
  std::map<std::string, int32_t> numbers;
  std::string text;
  std::vector<std::vector<int32_t>> filters;
  // Stored n (the text length, raw 16 bits), F and each entry's m, when they differ.
  std::optional<uint16_t> stored_text_length;
  std::optional<int32_t> stored_filter_count;
  std::map<size_t, int32_t> stored_value_counts;
};

// Every item of a record in block order, with the version that brought it in. "text"
// and "filters" stand for the text and the filter list.
struct Item {
  std::string name;
  enum Kind { kU8, kU16, kI32, kText, kFilters } kind;
  int from;
};
const std::vector<Item>& Layout();

std::vector<uint8_t> WriteRecord(int version, const Record& record);
// N (or `stored_count`) as 16 bits, then the records.
std::vector<uint8_t> WriteBlock(int version, const std::vector<Record>& records,
                                std::optional<int16_t> stored_count = std::nullopt);

// Reads a block laid out as WriteBlock lays it out; false when the bytes run short.
bool ParseBlock(const std::vector<uint8_t>& block, int version, std::vector<Record>* records);

}  // namespace picture_save_block
