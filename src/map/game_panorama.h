#pragma once
// Game_Panorama: the far view drawn behind the map, one image repeated over the screen.
// Its number, speeds, file name and divisor live in the system state, so they survive
// map changes and saves; this object sets itself up again from them at its next draw.

#include <cstdint>

#include "map/scrolling_image.h"

class Game_Panorama {
 public:
  // Sets the image up from the image number (-1 none, -2 the file name, else a record
  // of the system database's image list).
  void Change();
  // Sets the image up from the file-name text, with its speed and divisor lines.
  void ChangeByFile();
  // One scroll step; the frame calls it once.
  void UpdateScroll();
  // Sets up what changed, then covers the whole screen without transparency.
  void Draw();

  // The image number the panorama was last set up for.
  int32_t LoadedNumber = -1;
  // GraphicCache index, -1 none.
  int32_t Image = -1;
  int32_t Width = 0;
  int32_t Height = 0;
  // This frame's drawing offsets, 0 .. 8 x size - 1, in eighths of a pixel.
  int32_t OffsetX = 0;
  int32_t OffsetY = 0;
  // Accumulated scroll, in eighths of a pixel.
  int32_t ScrollX = 0;
  int32_t ScrollY = 0;

 private:
  ScrollingImage Steps() {
    return {ScrollingImageKind::kPanorama,
            {LoadedNumber, Image, Width, Height, OffsetX, OffsetY, ScrollX, ScrollY}};
  }
};
