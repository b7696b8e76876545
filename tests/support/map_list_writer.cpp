/*
 * Builds the type's field codes first and derives from them how many integers and strings each row
 * keeps, so that the values of an item match its type.
 */
#include "support/map_list_writer.h"

#include <algorithm>
#include <cstddef>

namespace test_support {

database_writer::StoredType MapListType(const std::vector<MapListRow>& rows, int32_t field_count) {
  const std::vector<int32_t> codes = {2000, 1000, 1001, 1002, 1003, 2001, 2002, 2003};
  database_writer::StoredType type;
  type.field_codes.assign(codes.begin(), codes.begin() + std::clamp(field_count, 1, kMapListFields));
  // An item stores as many values of each kind as the type has fields of it.
  const auto ints =
      std::count_if(type.field_codes.begin(), type.field_codes.end(), [](int32_t c) { return c < 2000; });
  // Codes from 2000 up are strings. With field_count 5 the codes are 2000 and 1000 to 1003, so
  // each item keeps four integers and the file.
  const auto strings = static_cast<std::ptrdiff_t>(type.field_codes.size()) - ints;
  for (const MapListRow& r : rows) {
    const std::vector<int32_t> all_ints = {r.music, r.background, r.loop, r.panorama};
    const std::vector<std::string> all_strings = {r.file, r.music_file, r.background_file, r.panorama_text};
    type.items.push_back(
        {{all_ints.begin(), all_ints.begin() + ints}, {all_strings.begin(), all_strings.begin() + strings}});
  }
  return type;
}

}  // namespace test_support
