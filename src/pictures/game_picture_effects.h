#pragma once
// What the running effects of a picture add to its drawing, and the channels of a
// packed effect colour.

#include <array>
#include <cstdint>

struct Game_Picture;

struct PictureEffectTerms {
  // Added to each colour channel's term.
  std::array<int32_t, 3> colourAdd{};
  // Added to the geometry after the point zoom.
  int32_t offsetX = 0, offsetY = 0;
  // The point zoom: coordinates scale about (pointX, pointY) by pointZoom percent.
  int32_t pointX = 0, pointY = 0, pointZoom = 100;
  // Percentages that multiply both zoom ends, and amounts added to them.
  double zoomFactorX = 100, zoomFactorY = 100;
  double bounceX = 0, bounceY = 0;
  int32_t angleOffset = 0, opacityOffset = 0;
  // Displacement of the rotation centre, added to positions and corners.
  int32_t pivotX = 0, pivotY = 0;
  // While a pattern animation runs, the cell it shows in place of the picture's pattern.
  bool animating = false;
  int32_t animationPattern = 0;
};

PictureEffectTerms DrawnEffectTerms(const Game_Picture& picture);

namespace picture_effects {

// R, G and B of a colour packed as R x 65536 + G x 256 + B.
std::array<int32_t, 3> ToneChannels(int32_t packed);
// The kit volume of a movie at `percent` of the master music volume.
int32_t KitMovieVolume(int32_t percent);

}  // namespace picture_effects
