#pragma once
// Game_Fog: the image drawn over everything else on the map, repeated over the screen
// with its blend mode and opacity. Its settings live in the system state like the
// panorama's; the fog's own speed is per frame step, so a game at 30 frames per second
// sees it drift at half the pixels per frame.

#include <cstdint>

#include "map/scrolling_image.h"

class Game_Fog {
 public:
  void Change();
  void ChangeByFile();
  void UpdateScroll();
  // Sets up what changed, then covers the whole screen with transparency.
  void Draw();

  int32_t LoadedNumber = -1;
  // GraphicCache index, -1 none.
  int32_t Image = -1;
  int32_t Width = 0;
  int32_t Height = 0;
  // In eighths of a pixel.
  int32_t ScrollX = 0;
  int32_t ScrollY = 0;
  int32_t OffsetX = 0;
  int32_t OffsetY = 0;

 private:
  ScrollingImage Steps() {
    return {ScrollingImageKind::kFog, {LoadedNumber, Image, Width, Height, OffsetX, OffsetY, ScrollX, ScrollY}};
  }
};
