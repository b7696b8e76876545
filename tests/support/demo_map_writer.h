#pragma once
// The demo game's first map, its tileset file and the tile images, all made here:
// the images are drawn shapes, nothing is copied from elsewhere.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace testsupport {

inline constexpr const char* kDemoMapFile = "Maps/field.map";
inline constexpr int kDemoMapWidth = 30;
inline constexpr int kDemoMapHeight = 20;
inline constexpr const char* kDemoBaseImage = "Tiles/field.png";
inline constexpr const char* kDemoPondImage = "Tiles/pond.png";

// Base image tiles (8 to a row) and the flag words their tile positions get.
enum DemoTile : int32_t {
  kDemoFloor = 0,
  kDemoWall = 1,      // blocks all four edges
  kDemoCounter = 2,   // a wall the decide key reaches across
  kDemoTreeTop = 3,   // drawn over characters
  kDemoLedge = 4,     // blocks stepping down off it
  kDemoEaves = 8,     // drawn with its row: characters in front of the shop cover it
  kDemoFlowers = 9,   // a decoration on the second layer
  kDemoBaseTileCount = 16,
};
inline constexpr int32_t kDemoWallFlags = 0xF;
inline constexpr int32_t kDemoCounterFlags = 0x80 | 0xF;
inline constexpr int32_t kDemoTreeTopFlags = 0x10;
inline constexpr int32_t kDemoLedgeFlags = 0x1;
// Drawn by row; passing is decided by the wall under it.
inline constexpr int32_t kDemoEavesFlags = 0x100 | 0x200;
// The pond is autotile 2: image slot 1, tile position 1.
inline constexpr int32_t kDemoPondAutotile = 2;
inline constexpr int32_t kDemoPondFlags = 0xF;
// The eaves run along the shop's top wall; flowers lie on the field.
inline constexpr int kDemoEavesRow = 3;
inline constexpr int kDemoEavesFirstColumn = 18;
inline constexpr int kDemoEavesLastColumn = 26;

// The files by path inside the data folder: the map, "BasicData/TileSetData.dat" and
// the two PNG images, for a game whose tiles are `tile_size` pixels.
std::map<std::string, std::vector<uint8_t>> DemoMapFiles(int tile_size);

}  // namespace testsupport
