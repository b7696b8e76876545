/*
 * Lays out the body of Game.dat and passes it to BuildDataFile together with the header
 * description and the options. The body stores positions of parts that come later in it, so
 * BuildGameDat computes them from the sizes before writing those parts. Any change to the order or
 * width of a field must be made in that sum too.
 */
#include "support/game_dat_writer.h"

#include "data/game_data_file_stream.h"
#include "support/data_file_writer.h"

namespace testsupport {

GameDatContents DefaultGameDat() {
  GameDatContents c;
  // The byte at index 3 is the MIDI setting that StartableGameDat clears, so positions in this
  // list matter.
  c.bytes = {32, 8, 8, 1, 60, 1, 0, 3, 0, 0, 0, 6, 6, 0, 0, 4, 4, 1,
             0,  1, 0, 0, 1,  1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0};
  c.strings.assign(13, "");
  c.strings[0] = "Demo";
  c.values = {0, 1, 1, 2, 2, 4, 4, 8, 8, 16, 16, 32, 32, 64, 64, 10000, 640, 480, 313, 0, 0, 0};
  return c;
}

std::vector<uint8_t> BuildGameDat(const GameDatContents& c) {
  DataFileBody body;
  body.Int32(static_cast<int32_t>(c.bytes.size()));
  for (int8_t b : c.bytes) body.Byte(static_cast<uint8_t>(b));
  body.Int32(static_cast<int32_t>(c.strings.size()));
  for (const std::string& s : c.strings) body.String(c.utf8 ? s : CodePageBytes(s, c.code_page_row));

  // Offsets are from the start of the file: the header, then what follows here.
  const int64_t header = kGameDatHeader.body_start;
  // The 12 bytes are the format offset, the entry count and the value count; the 8 are the two
  // block offsets. With the 22 default values, the first block starts 12 + 44 + 8 = 64 bytes after
  // the strings.
  const int64_t after_values =
      header + static_cast<int64_t>(body.size()) + 12 + 2 * static_cast<int64_t>(c.values.size()) + 8;
  const int64_t block_p = after_values;
  // Entries are two bytes wide. Without entries both blocks and the format byte share one
  // position; with 5, they lie 10 bytes apart.
  const int64_t block_q = block_p + 2 * static_cast<int64_t>(c.block_entries);
  const int64_t format_at = block_q + 2 * static_cast<int64_t>(c.block_entries);
  // An override changes only this stored number; the format byte is still written at its real
  // place.
  body.Int32(c.format_offset.value_or(static_cast<int32_t>(format_at)));
  body.Int32(c.block_entries);
  body.Int32(static_cast<int32_t>(c.values.size()));
  for (int16_t v : c.values) body.Int16(v);
  body.Int32(static_cast<int32_t>(block_p));
  body.Int32(static_cast<int32_t>(block_q));
  for (int32_t i = 0; i < 2 * c.block_entries; ++i) body.Int16(0);
  body.Byte(c.format_byte);

  DataFileOptions options;
  options.seeds = c.seeds;
  options.scrambled = c.scrambled;
  options.utf8 = c.utf8;
  return BuildDataFile(kGameDatHeader, body.bytes(), options);
}

}  // namespace testsupport
