#pragma once
// One map file in memory: the header, three tile layers and the event definitions
// with their pages. The game map reads the current map into its own record; map
// events take copies of the definitions.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "interpreter/game_event_command.h"
#include "map/game_move_route.h"
#include "map/game_tile_layer.h"

// The value of a cell that shows nothing.
inline constexpr int32_t kEmptyTile = 100000;
inline constexpr int kTileLayerCount = 3;
// A map file or a save that stores no cells is not bounded by its size. Such layers
// cost nothing until written; the sides are bounded for every map (every column of a
// built layer is a list of its own). A map file without cells may name as many cells
// as a write builds a layer of, so that every map it gives stays writable. A save
// without cells is bounded by the sides alone: the map scene takes its layers from the
// map file again.
inline constexpr int64_t kMaxMapSide = 1 << 16;
inline constexpr int64_t kMaxUnstoredCells = kMaxBuiltLayerCells;
inline constexpr int kPageConditionCount = 4;
// A page's range bytes: the sprite's shadow and the contact box's two reaches.
inline constexpr size_t kMinRangeBytes = 3;

struct Game_MapHeader {
  Game_MapHeader();

  std::string Name;
  int32_t TilesetNumber = 0;
  int32_t Width = 20;
  int32_t Height = 15;
  int32_t EventCount = 0;
};

struct Game_EventPage {
  // One command of code 0 and three range bytes of 0.
  Game_EventPage();

  // A tile shown as the event's look; -1 shows the graphic file.
  int32_t TileGraphic = -1;
  std::string GraphicFile;
  uint8_t Direction = 2;
  uint8_t Pattern = 1;
  uint8_t Opacity = 255;
  uint8_t BlendMode = 0;
  uint8_t StartType = 0;
  // Bit 0: the condition is in use; the high four bits: the comparison.
  std::array<uint8_t, kPageConditionCount> ConditionBytes{0x20, 0x20, 0x20, 0x20};
  std::array<int32_t, kPageConditionCount> ConditionVariables{};
  std::array<int32_t, kPageConditionCount> ConditionValues{};
  Game_MoveRoute Route;
  // As stored; the list may be empty when the file stored no commands.
  int32_t CommandCount = 0;
  std::vector<Game_EventCommand> Commands;
  // Never fewer than three.
  std::vector<uint8_t> RangeBytes;

  // Whether the page's conditions hold for the event with id `event_id`, read from the
  // variable store in its current map context.
  bool ConditionsMet(int32_t event_id) const;
};

struct Game_MapEventData {
  int32_t Id = -1;
  std::string Name;
  // In tiles.
  int32_t X = 0;
  int32_t Y = 0;
  // As stored; the page list always holds at least one page.
  int32_t PageCount = 1;
  // Kept with the definition; nothing depends on them.
  std::vector<uint8_t> ExtraBytes;
  std::vector<Game_EventPage> Pages = std::vector<Game_EventPage>(1);
};

class Game_MapData {
 public:
  // A 20 x 15 map of empty cells without events.
  Game_MapData();

  // Reads the named map file, relative to the data folder and without an added
  // extension. False after telling the player: the file is missing (the record is left
  // as it was), or it is not a readable map file (the record is reset to the defaults
  // with no tile layers and no events).
  bool ReadFile(const std::string& file_name);

  // The width and height in the header of the named map file, read without telling
  // the player anything and without the rest of the file; none when the file cannot be
  // opened, its header is not a map's or a side is one the map file reader refuses.
  static std::optional<std::pair<int32_t, int32_t>> ReadFileSize(const std::string& file_name);

  // The index of the first definition with the id, or -1.
  int32_t FindEvent(int32_t id) const;

  Game_MapHeader Header;
  // [layer][x][y]; layer 0 lowest.
  std::vector<Game_TileLayer> Layers;
  // Ascending by id; equal ids in file order.
  std::vector<Game_MapEventData> Events;

 private:
  void Reset();
};
