#pragma once
// Game_MapData: one map file in memory. Coming later with the map files: only the
// records the game map reads are here, and the reader refuses every file.

#include <cstdint>
#include <string>
#include <vector>

inline constexpr int32_t kEmptyTile = 100000;
inline constexpr int kTileLayerCount = 3;

struct Game_MapHeader {
  std::string Name;
  int32_t TilesetNumber = 0;
  int32_t Width = 20;
  int32_t Height = 15;
  int32_t EventCount = 0;
};

struct Game_EventPage {};

struct Game_MapEventData {
  int32_t Id = -1;
  std::string Name;
  int32_t X = 0;
  int32_t Y = 0;
  int32_t PageCount = 1;
  std::vector<uint8_t> ExtraBytes;
  std::vector<Game_EventPage> Pages = std::vector<Game_EventPage>(1);
};

using Game_TileLayer = std::vector<std::vector<int32_t>>;

struct Game_MapData {
  Game_MapHeader Header;
  // [layer][x][y]; 100000 is the empty tile.
  std::vector<Game_TileLayer> Layers =
      std::vector<Game_TileLayer>(3, Game_TileLayer(20, std::vector<int32_t>(15, kEmptyTile)));
  std::vector<Game_MapEventData> Events;

  bool ReadFile(const std::string& /*file_name*/) { return false; }
};
