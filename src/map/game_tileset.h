#pragma once
// Game_Tileset: the images a map's tiles are drawn from, and a tag byte and a flag
// word for every tile position. All of a game's tilesets come from one file, read
// into the game map's tileset list at every title start.
//
// Tile positions 0 to 31 are the autotiles (autotile number - 1); position 32 + k is
// tile k of the base image. Older file formats are upgraded to that layout on load.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

inline constexpr const char* kTileSetFilePath = "BasicData/TileSetData.dat";

// Slot 0 the base image, slots 1 to 31 the autotile images.
inline constexpr int kTilesetImageCount = 32;
// Where the base image's tiles begin in the tag and flag lists.
inline constexpr int kBaseTilePosition = 32;

// Version bytes of the four file formats (0xCF format 1 ... 0xD2 format 4).
inline constexpr uint8_t kTilesetVersionFirst = 0xCF;
inline constexpr uint8_t kTilesetVersionLast = 0xD2;
// Every format ends with the first format's byte.
inline constexpr uint8_t kTilesetEndByte = 0xCF;
inline constexpr uint8_t kTilesetCheckByte = 0xFF;

// Flag bits the format-1/2 upgrade looks at: drawn over characters, drawn by row,
// and the bit it adds to both.
inline constexpr int32_t kTileFlagAbove = 0x10;
inline constexpr int32_t kTileFlagRowPriority = 0x100;
inline constexpr int32_t kTileFlagUpgradedPriority = 0x200;

struct Game_Tileset {
  // Empty names, tags 0..31 and 32 zero flags.
  Game_Tileset();

  // Reads one record at the data-file stream's position in the layout of
  // TilesetFormatVersion and upgrades it to the newest layout. False when the record
  // runs past the file or holds a negative or impossible count; the record is then
  // only partly read.
  bool Load();

  std::string Name;
  std::array<std::string, kTilesetImageCount> ImageNames;
  std::vector<uint8_t> Tags;
  std::vector<int32_t> Flags;
};

// The format of the tileset file read last, 1 to 4.
extern int32_t TilesetFormatVersion;

// A list holding one default tileset.
std::vector<Game_Tileset> InitTilesetList();

// Reads the data folder's "BasicData/TileSetData.dat" into the list: 1 when read, 0
// otherwise. A missing file or an unknown version leaves the list as it was, without
// a word; a damaged file is told in a message box and keeps the records read so far.
int LoadTileSetData(std::vector<Game_Tileset>& tilesets);

// The tile position for a chip number of an event command: 0..7 the autotiles 0..7,
// 8 and above the base image's tiles, -11..-34 the autotiles 8..31. Any other number
// is reported and gives 0.
int ConvertChipNumber(int32_t chip);
