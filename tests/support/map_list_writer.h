#pragma once
// The system database's map list (type 0) in its stored form: one row per map number
// with the map file, music, background sound, loop setting and panorama.

#include <cstdint>
#include <string>
#include <vector>

#include "support/database_writer.h"

namespace test_support {

struct MapListRow {
  std::string file;
  int32_t music = -2;       // -3 by file name, -1 stops, -2 leaves it
  int32_t background = -2;  // likewise
  int32_t loop = 0;         // 1 horizontal, 2 vertical, 3 both
  int32_t panorama = -2;    // -3 by text, -1 none
  std::string music_file;
  std::string background_file;
  std::string panorama_text;
};

// The fields in their stored order: file, music, background sound, loop, panorama,
// music file, background-sound file, panorama text. `field_count` keeps the first
// ones only, as older games store fewer.
inline constexpr int32_t kMapListFields = 8;
database_writer::StoredType MapListType(const std::vector<MapListRow>& rows,
                                        int32_t field_count = kMapListFields);

}  // namespace test_support
