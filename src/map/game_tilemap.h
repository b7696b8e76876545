#pragma once
// Game_Tilemap: draws the tile layers of the current map.
//
// Only what the map scene calls is here so far: the view origin and the refresh and
// tileset calls. Tile images and drawing come with the map drawing.

#include <cstdint>

class Game_Tilemap {
 public:
  // Loads the tileset images and rebuilds the per-tile priority table.
  void Refresh() {}
  // Loads the base and autotile images, also those that the map-setting lists name.
  void LoadTileset() {}
  // Publishes this tilemap as the scene's and starts the per-draw cache afresh.
  void Draw();

  // The map scroll in pixels, set by every frame.
  int32_t TilemapViewX = 0;
  int32_t TilemapViewY = 0;
};
