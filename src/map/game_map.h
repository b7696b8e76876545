#pragma once
// Game_Map: the current map, one global.
//
// Only what the runtime shell calls is here so far: the map number, size, scroll and
// loop flags, the event list, the parallel common-event slots, the tileset list, and
// the per-frame update, map load and tile reload. Map files, tiles and scrolling come
// with the map itself.

#include <cstdint>
#include <string>
#include <vector>

#include "interpreter/game_parallel_common_event_slot.h"
#include "map/game_event.h"
#include "map/game_tileset.h"

class Game_Map {
 public:
  // No map loaded; the tileset list holds one default tileset.
  Game_Map() : TileSets(InitTilesetList()) {}
  Game_Map(Game_Map&&) = default;
  Game_Map& operator=(Game_Map&&) = default;

  // The per-frame update: the command counter starts afresh and, when the refresh flag
  // is set, every event picks its page again; stops while a loaded save is pending.
  void Update();
  // Makes `map_number` current. Reading the map file, its tileset and its events come
  // with the map itself.
  void LoadMap(int32_t map_number);
  // Every event picks its page again; clears the refresh flag.
  void RefreshEvents();
  // The event with that id on the current map, or none.
  Game_Event* EventById(int32_t id);
  // Starts the current map's music and background sound; they come with the map list.
  void PlaySounds() {}
  // Reads the tile layers of `map_number` again; they come with the map files.
  void ReloadTiles(int32_t /*map_number*/) {}

  // -1 while no map is loaded.
  int32_t CurrentMapNumber = -1;
  // Size in tiles.
  int32_t Width = 0;
  int32_t Height = 0;
  // Scroll in quarter pixels.
  int32_t ScrollX = 0;
  int32_t ScrollY = 0;
  // Distance still to scroll on each axis, quarter pixels.
  int32_t ScrollRemainX = 0;
  int32_t ScrollRemainY = 0;
  uint8_t LoopHorizontal = 0;
  uint8_t LoopVertical = 0;
  // Set when every event must pick its page again.
  uint8_t RefreshFlag = 0;
  std::vector<Game_Event> Events;
  std::vector<Game_ParallelCommonEventSlot> ParallelSlots;
  std::vector<Game_Tileset> TileSets;
};

extern Game_Map Map;
