#pragma once
// Where a picture lands this frame: its working values (motion pairs with the effect
// terms folded in) and the geometry drawing hands to the kit. Drawing only.

#include <array>
#include <cstdint>

#include "pictures/game_picture.h"
#include "pictures/game_picture_effects.h"

namespace picture_draw {

// The motion pairs as drawing reads them this frame.
struct Working {
  int32_t r = 0, d = 1;
  int32_t xT = 0, xS = 0, yT = 0, yS = 0;
  double zoomXT = 100, zoomXS = 100, zoomYT = 100, zoomYS = 100;
  int32_t angleT = 0, angleS = 0, opacityT = 0, opacityS = 0;
  std::array<int32_t, 4> cornerXT{}, cornerXS{}, cornerYT{}, cornerYS{};

  double Shown(double target, double start) const;
  int32_t Shown(int32_t target, int32_t start) const;
  double ZoomX() const { return Shown(zoomXT, zoomXS); }
  double ZoomY() const { return Shown(zoomYT, zoomYS); }
  int32_t Angle() const { return Shown(angleT, angleS); }
  double AngleRadians() const;
};

enum class Kind { Image, Rotated, FourCorner, Shape, Window, String };

struct Geometry {
  Kind kind = Kind::Image;
  // The drawn rectangle (images and shapes).
  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  // The rectangle left for the hit test: x1, x2, y1, y2.
  std::array<double, 4> box{};
  // A rotated image: the point the kit turns about and the rates.
  int32_t px = 0, py = 0;
  // Corners (top-left, top-right, bottom-left, bottom-right).
  std::array<int32_t, 4> cx{}, cy{};
  // A string picture's text origin in screen pixels.
  double originX = 0, originY = 0;
  bool offScreen = false;
};

Working MakeWorking(const Game_Picture& p, const PictureEffectTerms& e);
bool IsRotated(const Working& w);
// Steps 4 to 6 of one picture: geometry by kind, map following, point zoom and offset.
Geometry MakeGeometry(Game_Picture& p, const Working& w, const PictureEffectTerms& e);

// Values above -10,000 round down; lower ones truncate.
int32_t RoundDown(double value);

// The kit calls of a shape or window picture, coordinates in game pixels.
void DrawShape(const Game_Picture& p, const Geometry& g, const Working& w);

}  // namespace picture_draw
