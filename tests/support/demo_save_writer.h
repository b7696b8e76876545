#pragma once
// A save of the demo game, written with the test-side save writers: the hero stands on
// another tile and a normal variable holds a value of its own. The demo tool puts it
// in the demo's folder as slot 1.

#include <cstdint>
#include <vector>

#include "support/map_save_blocks.h"

namespace testsupport {

inline constexpr const char* kDemoSaveFile = "Save/SaveData01.sav";
inline constexpr int kDemoSaveHeroX = 14;
inline constexpr int kDemoSaveHeroY = 9;
inline constexpr int32_t kDemoSaveVariable = 40;
inline constexpr int32_t kDemoSaveValue = 4321;
// The demo's changeable database: one type with one number per data entry.
inline constexpr int32_t kDemoChangeableValue = 7;

std::vector<uint8_t> DemoSaveFile();

// The save's map block as DemoSaveFile stores it: the field, without its tiles.
map_save_blocks::StoredMap DemoSaveMap();
struct DemoSaveOptions {
  // Its game goes on saving without the map's tiles (system variable 127 set), as a
  // game continued from the crystal's save did in the demo's earlier build.
  bool saves_without_tiles = false;
  // The hero's tile.
  int hero_x = kDemoSaveHeroX;
  int hero_y = kDemoSaveHeroY;
  // The format version the file is laid out in; each block holds what that version
  // holds.
  int version = 139;
  // The title's variables say a game was started, as in a save of the demo with its
  // title, so that a continued game leaves the title.
  bool past_the_title = false;
};
// The same save with another map block, for the map's size or its cells.
std::vector<uint8_t> DemoSaveFile(const map_save_blocks::StoredMap& map, const DemoSaveOptions& options = {});

}  // namespace testsupport
