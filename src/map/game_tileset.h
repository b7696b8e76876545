#pragma once
// Game_Tileset: the images, tags and flags of a map's tiles. Coming later with the
// tileset file: the record's defaults and an empty list load.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

inline constexpr const char* kTileSetFilePath = "BasicData/TileSetData.dat";
inline constexpr int kTilesetImageCount = 32;

struct Game_Tileset {
  Game_Tileset() : Tags(32), Flags(32, 0) {
    for (size_t i = 0; i < Tags.size(); ++i) Tags[i] = static_cast<uint8_t>(i);
  }
  std::string Name;
  std::array<std::string, kTilesetImageCount> ImageNames;
  std::vector<uint8_t> Tags;
  std::vector<int32_t> Flags;
};

inline std::vector<Game_Tileset> InitTilesetList() { return std::vector<Game_Tileset>(1); }
inline int LoadTileSetData(std::vector<Game_Tileset>& /*tilesets*/) { return 0; }
