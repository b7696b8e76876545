#pragma once
// Writes "BasicData/TileSetData.dat" in any of its four formats, with overrides for
// the bytes and counts a damaged or hostile file gets wrong. Plain C++, shared with
// the fuzzers and the demo game.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "support/data_file_writer.h"

namespace testsupport {

struct StoredTileset {
  std::string name;
  // As many as the format stores (8, 16 or 32); missing ones are written empty and
  // extra ones are left out.
  std::vector<std::string> image_names;
  uint8_t check = 0xFF;
  std::vector<uint8_t> tags;
  uint8_t skipped = 0;
  // int32 each from format 2 on; the low byte in format 1.
  std::vector<int32_t> flags;
  // Stored counts that differ from the lists' sizes.
  std::optional<int32_t> tag_count;
  std::optional<int32_t> flag_count;
};

struct TilesetFileOptions {
  int format = 4;  // 1 to 4
  std::optional<uint8_t> version;  // in place of the format's version byte
  std::optional<int32_t> count;    // in place of the number of tilesets
  uint8_t end = 0xCF;
  DataFileOptions file;
};

// The body from the version byte to the end byte.
std::vector<uint8_t> TilesetFileBody(const std::vector<StoredTileset>& tilesets,
                                     const TilesetFileOptions& options = {});
// The whole file.
std::vector<uint8_t> TilesetFile(const std::vector<StoredTileset>& tilesets,
                                 const TilesetFileOptions& options = {});

}  // namespace testsupport
