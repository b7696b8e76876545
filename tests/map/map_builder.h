#pragma once
// A small map built in memory: the test sets its size, its cells by tile position and
// the flags and tags of those positions, its events and where the hero stands, without
// any map or tileset file.

#include <cstdint>
#include <vector>

#include "map/game_map.h"
#include "map/game_player.h"

namespace map_test {

// The cell value that names a tile position: 0 the empty tile, 1..31 autotiles,
// 32 and above the base image's tiles.
inline int32_t CellFor(int32_t position) {
  if (position >= 32 || position < 0) return position - 32;
  return (position + 1) * kEmptyTile;
}

class MapBuilder {
 public:
  // Every cell empty; `positions` flags and tags, all 0. The map counts as loaded.
  MapBuilder(Game_Map& map, int32_t width, int32_t height, size_t positions = 64) : map_(map) {
    map_.Data.Header.Width = width;
    map_.Data.Header.Height = height;
    // As a map file that stores no cells gives them: a layer no test writes stays unbuilt.
    map_.Data.Layers.assign(kTileLayerCount,
                            Game_TileLayer::Uniform(static_cast<size_t>(width), static_cast<size_t>(height), kEmptyTile));
    map_.Flags.assign(positions, 0);
    map_.Tags.assign(positions, 0);
    map_.CurrentMapNumber = 1;
  }
  // Puts tile `position` at tile (x, y) of a layer.
  MapBuilder& Tile(int layer, int x, int y, int32_t position) {
    map_.Data.Layers[static_cast<size_t>(layer)][static_cast<size_t>(x)][static_cast<size_t>(y)] =
        CellFor(position);
    return *this;
  }
  MapBuilder& Flag(int32_t position, int32_t flags) {
    map_.Flags[static_cast<size_t>(position)] = flags;
    return *this;
  }
  MapBuilder& Tag(int32_t position, uint8_t tag) {
    map_.Tags[static_cast<size_t>(position)] = tag;
    return *this;
  }
  // Adds an event at half tile (x, y); the reference holds until the next event.
  Game_Event& Event(int32_t id, int32_t x, int32_t y) {
    Game_Event& event = map_.Events.emplace_back();
    event.Id = id;
    event.X = x;
    event.Y = y;
    return event;
  }
  // Puts the global hero at half tile (x, y).
  MapBuilder& Hero(int32_t x, int32_t y) {
    Player.X = x;
    Player.Y = y;
    return *this;
  }
  // The same tile on every cell of a layer.
  MapBuilder& Fill(int layer, int32_t position) {
    for (auto& column : map_.Data.Layers[static_cast<size_t>(layer)])
      column.assign(column.size(), CellFor(position));
    return *this;
  }

 private:
  Game_Map& map_;
};

}  // namespace map_test
