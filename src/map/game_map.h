#pragma once
// Game_Map: the current map, one global. It holds the map file with its tileset copy
// and events, answers the tile questions of characters and commands (passability,
// counters, tags), and scrolls, shakes and zooms the view once per frame. Every save
// snapshot holds a copy, so the whole object copies deeply.
//
// Units: map size in tiles, character positions in half tiles, scroll in quarter
// pixels.

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "interpreter/game_parallel_common_event_slot.h"
#include "map/game_event.h"
#include "map/game_map_data.h"
#include "map/game_tileset.h"

// Flag word bits of the tiles.
inline constexpr int32_t kTileBlockDown = 0x1;
inline constexpr int32_t kTileBlockLeft = 0x2;
inline constexpr int32_t kTileBlockRight = 0x4;
inline constexpr int32_t kTileBlockUp = 0x8;
inline constexpr int32_t kTileWall = 0xF;
inline constexpr int32_t kTileSeeThrough = 0x10;
inline constexpr int32_t kTileQuarters = 0x20;
inline constexpr int32_t kTileCounter = 0x80;
inline constexpr int32_t kTileTestBelow = 0x200;

inline constexpr int32_t kMapFrameCounterPeriod = 2400000;
// A shake duration from this on never runs down.
inline constexpr int32_t kEndlessShake = 100000;

// One axis of the screen shake.
struct Game_MapShake {
  int32_t Power = 0;
  int32_t Speed = 0;
  // Frames left.
  int32_t Duration = 0;
  // In shake units: pixels x 2048 / setting byte 0.
  int32_t Offset = 0;
  // +1 or -1.
  int32_t Direction = 0;
};

class Game_Map {
 public:
  // No map loaded; the tileset list holds one default tileset.
  Game_Map();
  Game_Map(const Game_Map&) = default;
  Game_Map(Game_Map&&) = default;
  Game_Map& operator=(const Game_Map&) = default;
  Game_Map& operator=(Game_Map&&) = default;

  void Reset();
  // Reads map `map_number` with its tileset copy, events, panorama and loop settings;
  // a file that cannot be read ends the game (scene state -1).
  void LoadMap(int32_t map_number);
  // Takes only the tile layers of the map's file again.
  void ReloadTiles(int32_t map_number);
  // Takes the current map's width and height from its map file's header, quietly; a
  // map the list does not name, or whose file cannot be read, keeps its size.
  void TakeMapFileSize();
  // Starts the map's music and background sound.
  void PlaySounds();
  void RefreshEvents();
  // The event with that id on the current map, or none.
  Game_Event* EventById(int32_t id);
  void Update();

  // The map's block of a save file: what Save appends (only advancing the save stream
  // in its sizing pass; true), and what Load reads back into this map for the stream's
  // format version. With `reload_map_file` the map file is read afresh first. False,
  // with the stream's overrun flag set, at the first item the stream cannot give; the
  // map is then partly replaced. Save stores the cells or the no-cells marker as
  // SavesWithoutCells says; with the cells it keeps the header's size, cells past the
  // layers empty, unless that many cells cannot fit in a save file: then the size is
  // cut to where the layers hold cells.
  bool Save() const;
  bool Load(bool reload_map_file);

  int32_t Width() const { return Data.Header.Width; }
  int32_t Height() const { return Data.Header.Height; }
  // Tile position at half tile (x, y) of a layer; x and y wrap around the map.
  int32_t TileIndex(int32_t x, int32_t y, int32_t layer) const;

  // Whether a character at half tile (x, y) may step in keypad direction d (0: only
  // its spot) with step width w, as far as the tiles go.
  bool IsPassable(int32_t x, int32_t y, int32_t d, int32_t w) const;
  bool IsSpotPassable(int32_t x, int32_t y) const;
  bool IsCounterAt(int32_t x, int32_t y) const;
  // The tag under the feet of a character at half tile (x, y).
  int32_t TileTagAt(int32_t x, int32_t y) const;
  void StartScroll(int32_t dx, int32_t dy, int32_t speed);

  Game_Tileset Tileset;
  Game_MapData Data;
  // Set while the layers stand in for the cells of a save that stored none, until the
  // map file's are read again. Such a map is saved without cells as well, whatever
  // its form says: it holds none to save.
  uint8_t TilesAwaitReload = 0;
  // The form of this map's block in its save file: set, the no-cells marker stands in
  // for the cells. A save takes it from system variable 127 when it captures the live
  // map, and a read from the block it found, so that a slot written back for one value
  // keeps the form it had whatever the live variable 127 says by then.
  uint8_t SavesWithoutCells = 0;
  // -1 while no map is loaded.
  int32_t CurrentMapNumber = -1;
  // The screen's top-left corner.
  int32_t ScrollX = 0;
  int32_t ScrollY = 0;
  // The scroll under way: 4 left or 6 right, 8 up or 2 down; distances left and per
  // frame.
  int32_t ScrollDirectionX = 0;
  int32_t ScrollDirectionY = 0;
  int32_t ScrollRemainX = 0;
  int32_t ScrollRemainY = 0;
  int32_t ScrollStepX = 4;
  int32_t ScrollStepY = 4;
  std::array<std::string, kTilesetImageCount> ImageNames;
  // Set when every event must pick its page again.
  uint8_t RefreshFlag = 0;
  std::vector<uint8_t> Tags;
  std::vector<int32_t> Flags;
  // The flags as loaded, which the tile-flag command copies back.
  std::vector<int32_t> SavedFlags;
  std::vector<Game_Event> Events;
  std::vector<Game_ParallelCommonEventSlot> ParallelSlots;
  // Drives the autotile animation.
  int32_t FrameCounter = 0;
  uint8_t LoopHorizontal = 0;
  uint8_t LoopVertical = 0;
  int32_t ShakePixelsX = 0;
  int32_t ShakePixelsY = 0;
  Game_MapShake ShakeX;
  Game_MapShake ShakeY;
  // Kept in save data; nothing fills it.
  std::vector<int32_t> ReservedList;
  std::vector<Game_Tileset> TileSets;
  // The zoom of the map view; X and Y are its centre in screen pixels.
  int32_t ZoomTargetX = 0;
  int32_t ZoomStartX = 0;
  int32_t ZoomTargetY = 0;
  int32_t ZoomStartY = 0;
  int32_t ZoomTargetPercent = 100;
  int32_t ZoomStartPercent = 100;
  int32_t ZoomDuration = 0;
  int32_t ZoomCountdown = 0;
  int32_t ZoomCurrentX = 0;
  int32_t ZoomCurrentY = 0;
  int32_t ZoomCurrentPercent = 100;
  // Event name -> id; of two events with one name the later one.
  std::map<std::string, int32_t> EventNames;

 private:
  // The cell value at tile (x, y); a cell outside the layers' real size is empty.
  int32_t CellAt(int32_t layer, int64_t x, int64_t y) const;
  int32_t TileIndexWide(int64_t x, int64_t y, int32_t layer) const;
  // The flag word of a position, or none past the list.
  const int32_t* FlagAt(int32_t position) const;
  // The highest layer from `layer` down with a non-empty tile at (x, y); layer 0 when
  // all are empty.
  int32_t TopLayerFrom(int64_t x, int64_t y, int32_t layer) const;
  bool ColumnPasses(int64_t x, int32_t column, int32_t y, int32_t d, int32_t w) const;
  bool AnyCounter(int32_t x, int32_t y) const;
  void CopyTileset();
  // Entry `number` of the tileset list; a number outside the list gives a default.
  Game_Tileset ListedTileset(int32_t number) const;
  // The width and height a save stores, with the map's cells or without them, where
  // the stream has room for `cell_room` cells after the size.
  std::pair<int32_t, int32_t> SavedSize(bool with_cells, int64_t cell_room) const;
  // Parts of Load, in block order.
  bool LoadCells();
  bool LoadImageNames();
  bool LoadFlags();
  bool LoadEvents(bool reload_map_file);
  bool LoadZoomAndReserved();
  void BuildParallelSlots();
  void ApplyPanorama();
  void ScrollAxis(int32_t& scroll, int32_t& remain, int32_t step, bool backwards, bool loops, int64_t period,
                  int64_t last) const;
  void UpdateScroll();
  void UpdateShake();
  void UpdateZoom();
};

extern Game_Map Map;
