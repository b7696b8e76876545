#pragma once
// Game_Fog: the fog image over the map, with its scroll.
//
// Only the image and scroll fields and the per-frame scroll call are here so far;
// images and drawing come with the map drawing.

#include <cstdint>

class Game_Fog {
 public:
  // -1 while none is loaded.
  int32_t Image = -1;
  int32_t Number = -1;
  // In 1/8 pixels.
  int32_t OffsetX = 0;
  int32_t OffsetY = 0;

  // Advances the offsets for one frame; nothing scrolls until images come.
  void UpdateScroll() {}
};
