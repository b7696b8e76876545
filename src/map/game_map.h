#pragma once
// Game_Map: the current map, one global.
//
// Only what the runtime shell calls is here so far: the current map number and the
// tileset list, which keeps its default tileset until tileset files are read. Map
// files, events and scrolling come with the map itself.

#include <cstdint>
#include <string>
#include <vector>

inline constexpr const char* kTileSetFilePath = "BasicData/TileSetData.dat";

struct Game_TileSet {
  std::string Name;
};

class Game_Map {
 public:
  // No map loaded; the tileset list holds one default tileset.
  Game_Map() : TileSets(1) {}
  Game_Map(Game_Map&&) = default;
  Game_Map& operator=(Game_Map&&) = default;

  // -1 while no map is loaded.
  int32_t CurrentMapNumber = -1;
  std::vector<Game_TileSet> TileSets;
};

extern Game_Map Map;

// Reads "BasicData/TileSetData.dat" into the list; the records come with the map.
void LoadTileSetData(std::vector<Game_TileSet>& tilesets);
