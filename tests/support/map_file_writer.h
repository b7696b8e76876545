#pragma once
// Writes map files field by field: the common header (plain or scrambled, UTF-8 or the
// code page), the map's header, its tile block and its events with their pages, whose
// routes and command lists go through the command writer. Every count and end byte
// can be overridden for damaged and hostile files. Plain C++, shared with the fuzzers
// and the demo game.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "support/data_file_writer.h"
#include "support/event_command_writer.h"

namespace testsupport {

// Strings are written as given: UTF-8, or code-page bytes made with CodePageBytes;
// only the commands' strings are converted by the writer for a code-page file.
struct StoredPage {
  uint8_t leading = 0;
  int32_t tile_graphic = -1;
  std::string graphic_file;
  uint8_t direction = 2, pattern = 1, opacity = 255, blend_mode = 0, start_type = 0;
  std::array<uint8_t, 4> condition_bytes{0x20, 0x20, 0x20, 0x20};
  std::array<int32_t, 4> condition_variables{};
  std::array<int32_t, 4> condition_values{};
  StoredMoveRoute route;
  std::vector<StoredCommand> commands{Command({0})};
  std::optional<int32_t> command_count;
  std::vector<uint8_t> range_bytes{0, 0, 0};
  std::optional<int32_t> range_count;
  uint8_t end = 0;
};

struct StoredEvent {
  uint8_t leading = 0;
  int32_t reserved = 0;
  int32_t id = 0;
  std::string name;
  int32_t x = 0, y = 0;
  std::vector<uint8_t> extra_bytes;
  std::optional<int32_t> extra_count;
  std::vector<StoredPage> pages{StoredPage{}};
  std::optional<int32_t> page_count;
  uint8_t end = 0;
};

struct StoredMap {
  int32_t reserved = 0;
  uint8_t format_letter = 'f';
  std::string name = "map";
  int32_t tileset = 0;
  int32_t width = 20, height = 15;
  std::optional<int32_t> event_count;
  // The tile block as stored: none writes the single -1; otherwise the values in file
  // order (layer, then column, then row), as many as given.
  std::optional<std::vector<int32_t>> tiles;
  std::vector<StoredEvent> events;
  uint8_t end = 0;
};

// Cells of layers addressed [layer][x][y] in the tile block's order.
std::vector<int32_t> TileBlock(const std::vector<std::vector<std::vector<int32_t>>>& layers);

// The body from the reserved int to the end byte; commands' strings in the code page
// unless utf8.
std::vector<uint8_t> MapFileBody(const StoredMap& map, bool utf8 = true);
// The whole file. Strings are flagged UTF-8 unless options.utf8 is false.
std::vector<uint8_t> MapFile(const StoredMap& map, const DataFileOptions& options = {});

}  // namespace testsupport
