// Where a picture lands: the anchor rule, rotation, four corners, shapes and texts,
// then map following, the point zoom and the effect offset.
#include "pictures/game_picture_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "base/start_up_values.h"
#include "map/game_map.h"
#include "pictures/picture_motion.h"

namespace picture_draw {
namespace {

using picture_motion::SaturatingInt;

// Slightly short of pi; the sine and cosine results end up in whole pixels, or in a text origin
// kept as a double.
constexpr double kPi = 3.1415926535;
// Stands in for every coordinate of a shape, or for the turning point of a rotated image, whose
// anchor code is above 6. Plain images and texts go through AnchorRow instead and stay visible.
constexpr double kOffScreenEdge = -10000;
// Fractions of the rectangle that the anchor codes 0..6 name.
constexpr std::array<double, 7> kAnchorX{0, 0.5, 0, 1, 1, 0.5, 0.5};
// Read as a column with kAnchorX: code 3 gives (1, 0), the top-right corner, and code 6 gives
// (0.5, 1), the middle of the bottom edge.
constexpr std::array<double, 7> kAnchorY{0, 0.5, 1, 0, 1, 0, 1};

// Codes above 6 act as 5 (top-centre).
int AnchorRow(uint16_t code) { return code > 6 ? 5 : code; }

// The 64-bit parameters let two int32 values add without overflow before the result is clamped.
int32_t Sum(int64_t a, int64_t b) { return SaturatingInt(a + b); }

// The not-rotated rectangle's top-left before rounding, for cells of the given sizes.
struct TopLeft {
  double x, y;
};
// Each end of the motion is anchored with its own code, cell size and zoom, and only then are the
// two ends blended, so a change of anchor or image takes part in the motion. With x 100, anchor 1,
// width 40 and zoom 200, the target end is 100 - 0.5 * 80 = 60.
TopLeft PlainTopLeft(const Game_Picture& p, const Working& w, double width_t, double height_t, double width_s,
                     double height_s) {
  const int a = AnchorRow(p.anchor), b = AnchorRow(p.anchorStart);
  const double wT = width_t * w.zoomXT / 100, hT = height_t * w.zoomYT / 100;
  const double wS = width_s * w.zoomXS / 100, hS = height_s * w.zoomYS / 100;
  return {w.Shown(w.xT - kAnchorX[a] * wT, w.xS - kAnchorX[b] * wS),
          w.Shown(w.yT - kAnchorY[a] * hT, w.yS - kAnchorY[b] * hS)};
}

void PlainImage(const Game_Picture& p, const Working& w, Geometry& g) {
  const TopLeft t = PlainTopLeft(p, w, p.cellWidth, p.cellHeight, p.cellWidthStart, p.cellHeightStart);
  g.x1 = RoundDown(t.x);
  g.y1 = RoundDown(t.y);
  // The size is truncated separately and added to the rounded corner, so it doesn't vary with the
  // fraction of the position: left 10.7 with width 16.5 gives 10 and 26, not 27. A negative zoom
  // puts x2 left of x1.
  g.x2 = Sum(g.x1, SaturatingInt(p.cellWidth * w.ZoomX() / 100));
  g.y2 = Sum(g.y1, SaturatingInt(p.cellHeight * w.ZoomY() / 100));
}

void Rotated(const Game_Picture& p, const Working& w, const PictureEffectTerms& e, Geometry& g) {
  PlainImage(p, w, g);
  // Taken here, before map following and the point zoom, because StoreBox leaves this kind alone;
  // the effect offset therefore has to be added by hand.
  g.box = {double(g.x1) + e.offsetX, double(g.x2) + e.offsetX, double(g.y1) + e.offsetY, double(g.y2) + e.offsetY};
  if (p.anchor > 6) {
    g.px = g.py = static_cast<int32_t>(kOffScreenEdge);
    return;
  }
  // Each end's centre by its own anchor, cell size and zoom.
  const int a = p.anchor, b = AnchorRow(p.anchorStart);
  // The code is known to be 0 to 6 by now, so `a` can index the tables directly; only the start
  // anchor still needs AnchorRow.
  const double wT = p.cellWidth * w.zoomXT / 100, hT = p.cellHeight * w.zoomYT / 100;
  const double wS = p.cellWidthStart * w.zoomXS / 100, hS = p.cellHeightStart * w.zoomYS / 100;
  // Steps from the anchor to the centre: a top-right anchor at x 200 with width 80 gives 200 +
  // (0.5 - 1) * 80 = 160.
  g.px = RoundDown(w.Shown(w.xT + (0.5 - kAnchorX[a]) * wT, w.xS + (0.5 - kAnchorX[b]) * wS));
  g.py = RoundDown(w.Shown(w.yT + (0.5 - kAnchorY[a]) * hT, w.yS + (0.5 - kAnchorY[b]) * hS));
  // For an 80 x 40 image with anchor 5 at (100, 50), the centre (100, 70) becomes (140, 50).
  if (a == 5 || a == 6) {
    // The right end of the top edge.
    g.px = Sum(g.px, SaturatingInt(p.cellWidth * w.ZoomX() / 100) / 2);
    g.py = Sum(g.py, -(SaturatingInt(p.cellHeight * w.ZoomY() / 100) / 2));
  }
}

// Blends the corners, turns them about their mean and then zooms them about the same point. Anchor
// and cell size play no part.
void FourCorner(const Working& w, Geometry& g) {
  int64_t sum_x = 0, sum_y = 0;
  for (int k = 0; k < 4; ++k) {
    g.cx[k] = w.Shown(w.cornerXT[k], w.cornerXS[k]);
    g.cy[k] = w.Shown(w.cornerYT[k], w.cornerYS[k]);
    sum_x += g.cx[k];
    sum_y += g.cy[k];
  }
  // The sums are 64-bit so four large corners can't overflow, and the mean drops its fraction: 0,
  // 101, 0, 101 gives 50.
  const double cx = double(sum_x / 4), cy = double(sum_y / 4);
  const double theta = w.Angle() / 1800.0 * kPi;
  const double c = std::cos(theta), s = std::sin(theta);
  const double zx = w.ZoomX() / 100, zy = w.ZoomY() / 100;
  for (int k = 0; k < 4; ++k) {
    const double dx = g.cx[k] - cx, dy = g.cy[k] - cy;
    // The turned corner is cut to whole pixels before the zoom, so swapping the two steps would
    // change the result.
    const int32_t tx = SaturatingInt(c * dx + cx - s * dy);
    const int32_t ty = SaturatingInt(c * dy + cy + s * dx);
    g.cx[k] = SaturatingInt(cx + (tx - cx) * zx);
    g.cy[k] = SaturatingInt(cy + (ty - cy) * zy);
  }
}

void Shape(const Game_Picture& p, const Working& w, Geometry& g) {
  if (p.anchor > 6) {
    g.x1 = g.y1 = g.x2 = g.y2 = static_cast<int32_t>(kOffScreenEdge);
    return;
  }
  // A shape has no cells: its division counts serve as its size in pixels at 100 percent zoom, the
  // same for both ends of the motion.
  const TopLeft t = PlainTopLeft(p, w, p.divisionsX, p.divisionsY, p.divisionsX, p.divisionsY);
  g.x1 = RoundDown(t.x);
  g.y1 = RoundDown(t.y);
  const double W = w.ZoomX() * p.divisionsX / 100, H = w.ZoomY() * p.divisionsY / 100;
  const int32_t x_position = w.Shown(w.xT, w.xS), y_position = w.Shown(w.yT, w.yS);
  // An edge that the anchor lies on is taken straight from the shown position, so rounding can't
  // shift it: x2 for codes 3 and 4, y2 for 2, 4 and 6. Other edges add the size to the top-left,
  // with a half added first for code 0 and for the right edge of code 2: left 10 with width 33.6
  // gives 44.
  switch (p.anchor) {
    case 0: g.x2 = RoundDown(t.x + W + 0.5), g.y2 = RoundDown(t.y + H + 0.5); break;
    case 1: g.x2 = RoundDown(t.x + W), g.y2 = RoundDown(t.y + H); break;
    case 2: g.x2 = RoundDown(t.x + W + 0.5), g.y2 = y_position; break;
    case 3: g.x2 = x_position, g.y2 = RoundDown(t.y + H); break;
    case 4: g.x2 = x_position, g.y2 = y_position; break;
    case 5: g.x2 = RoundDown(g.x1 + W), g.y2 = RoundDown(g.y1 + H); break;
    default: g.x2 = RoundDown(g.x1 + W), g.y2 = y_position; break;
  }
  // A negative zoom reverses the edges; a window gets them in ascending order, while other shapes
  // keep them reversed.
  if (g.kind == Kind::Window) {
    if (g.x2 < g.x1) std::swap(g.x1, g.x2);
    if (g.y2 < g.y1) std::swap(g.y1, g.y2);
  }
}

void Text(const Game_Picture& p, const Working& w, const PictureEffectTerms& e, Geometry& g) {
  const double s = ScreenScale;
  const TopLeft t = PlainTopLeft(p, w, p.cellWidth, p.cellHeight, p.cellWidthStart, p.cellHeightStart);
  const double width = w.Shown(double(p.cellWidth), double(p.cellWidthStart)) * w.ZoomX() / 100;
  const double height = w.Shown(double(p.cellHeight), double(p.cellHeightStart)) * w.ZoomY() / 100;
  // In game pixels and without the rotation, unlike the origin below, which is in screen pixels.
  // StoreBox keeps this box as it is.
  g.box = {t.x + e.offsetX, t.x + width + e.offsetX, t.y + e.offsetY, t.y + height + e.offsetY};
  const double half_w = width * s / 2, half_h = height * s / 2;
  const double theta = w.AngleRadians();
  // Moves the origin so that the text turns about its centre. An 80 x 20 text at (0, 0) with scale
  // 1 and a quarter turn starts at (50, -30); with angle 0 the origin is just the scaled top-left.
  g.originX = t.x * s + half_w - half_w * std::cos(theta) + half_h * std::sin(theta);
  g.originY = t.y * s + half_h - half_w * std::sin(theta) - half_h * std::cos(theta);
}

// ---- Map following ----------------------------------------------------------------

void Move(Geometry& g, int64_t dx, int64_t dy) {
  // A text moves in screen pixels and the other kinds in game pixels, so callers scale the
  // distance for a text beforehand.
  if (g.kind == Kind::String) {
    g.originX += double(dx);
    g.originY += double(dy);
  } else if (g.kind == Kind::FourCorner) {
    for (int k = 0; k < 4; ++k) g.cx[k] = Sum(g.cx[k], dx), g.cy[k] = Sum(g.cy[k], dy);
  } else if (g.kind == Kind::Rotated) {
    g.px = Sum(g.px, dx), g.py = Sum(g.py, dy);
  } else {
    g.x1 = Sum(g.x1, dx), g.x2 = Sum(g.x2, dx), g.y1 = Sum(g.y1, dy), g.y2 = Sum(g.y2, dy);
  }
}

// The one coordinate that stands for the whole picture when WrapAxis decides whether to move it.
double Reference(const Geometry& g, bool horizontal) {
  switch (g.kind) {
    case Kind::String: return horizontal ? g.originX : g.originY;
    case Kind::FourCorner: {
      const auto& c = horizontal ? g.cx : g.cy;
      return double((int64_t{c[0]} + c[1] + c[2] + c[3]) / 4);
    }
    case Kind::Rotated: return horizontal ? g.px : g.py;
    default: return horizontal ? g.x1 : g.y1;
  }
}

void ShiftByScroll(Geometry& g) {
  const int64_t s = g.kind == Kind::String ? ScreenScale : 1;
  // Multiplying before dividing keeps the finer steps of a text: a scroll of 10 at scale 2 is 5
  // screen pixels, not twice the 2 whole game pixels.
  Move(g, -(Map.ScrollX * s / 4), -(Map.ScrollY * s / 4));
}

void WrapAxis(Geometry& g, bool horizontal, int32_t& wrap) {
  if (!(horizontal ? Map.LoopHorizontal : Map.LoopVertical)) return;
  const int64_t period = int64_t{horizontal ? Map.Width() : Map.Height()} * TileSize;
  const int64_t screen = horizontal ? ScreenWidth : ScreenHeight;
  // Zero for a map at least as large as the screen; a smaller one gives half the spare space as a
  // negative limit, so 320 on a 640 screen gives -160.
  const int64_t margin = -std::max<int64_t>(0, (screen - period) / 2);
  const int64_t step = g.kind == Kind::String ? period * ScreenScale : period;
  const bool down_at_margin = g.kind == Kind::FourCorner && !horizontal;
  // The second pass can undo the first. With period 640, screen 320 and margin 0, a reference of
  // -400 moves to 240 and stays, but -100 moves to 540, is past the screen and returns to -100
  // with a wrap of 0.
  for (int pass = 0; pass < 2; ++pass) {
    const double ref = Reference(g, horizontal);
    int sign = 0;
    if (ref < margin || (down_at_margin && ref == margin)) sign = 1;
    else if (ref > screen) sign = -1;
    if (sign == 0) continue;
    Move(g, horizontal ? sign * step : 0, horizontal ? 0 : sign * step);
    // Counted in game pixels even for a text, whose own step is scaled.
    wrap = SaturatingInt(wrap + sign * period);
  }
}

void Wrap(Game_Picture& p, Geometry& g) {
  WrapAxis(g, true, p.mapWrapX);
  WrapAxis(g, false, p.mapWrapY);
}

// ---- Point zoom and offset ----------------------------------------------------------

int32_t Zoomed(int32_t c, int32_t point, int32_t zoom, int32_t offset) {
  // Stored zooms and points may be any int32: a product past 64 bits saturates.
  int64_t product = 0;
  // The sign comes from the factors because the product is unusable after an overflow; the offset
  // is left out of the saturated result.
  if (__builtin_mul_overflow(int64_t{c} - point, int64_t{zoom} - 100, &product)) {
    const bool negative = (int64_t{c} - point < 0) != (int64_t{zoom} - 100 < 0);
    return negative ? INT32_MIN : INT32_MAX;
  }
  // Adds only the change to the coordinate: 150 about point 100 at 200 percent is 150 + 50 * 100 /
  // 100 = 200.
  return SaturatingInt(int64_t{c} + product / 100 + offset);
}

// Rectangles and corners grow with the zoom, since all their coordinates are scaled; a text or
// rotated image only has its single point moved.
void PointZoomAndOffset(Geometry& g, const PictureEffectTerms& e) {
  const int32_t px = e.pointX, py = e.pointY, z = e.pointZoom;
  switch (g.kind) {
    case Kind::String: {
      const double s = ScreenScale;
      g.originX += (g.originX - px * s) * (z - 100.0) / 100 + e.offsetX * s;
      g.originY += (g.originY - py * s) * (z - 100.0) / 100 + e.offsetY * s;
      break;
    }
    case Kind::FourCorner:
      for (int k = 0; k < 4; ++k) {
        g.cx[k] = Zoomed(g.cx[k], px, z, e.offsetX);
        g.cy[k] = Zoomed(g.cy[k], py, z, e.offsetY);
      }
      break;
    case Kind::Rotated:
      g.px = Zoomed(g.px, px, z, e.offsetX);
      g.py = Zoomed(g.py, py, z, e.offsetY);
      break;
    default:
      g.x1 = Zoomed(g.x1, px, z, e.offsetX), g.x2 = Zoomed(g.x2, px, z, e.offsetX);
      g.y1 = Zoomed(g.y1, py, z, e.offsetY), g.y2 = Zoomed(g.y2, py, z, e.offsetY);
  }
}

// The order decides for pictures that match several tests: a four-corner picture with an angle
// stays FourCorner, which does its own turning.
Kind KindOf(const Game_Picture& p, const Working& w) {
  if (p.isString) return Kind::String;
  if (p.isShape) return p.shapeKind == -1 ? Kind::Window : Kind::Shape;
  if (p.fourCorner) return Kind::FourCorner;
  return IsRotated(w) ? Kind::Rotated : Kind::Image;
}

void StoreBox(Geometry& g) {
  if (g.kind == Kind::FourCorner) {
    // The corners' bounds: the hit test reads the corners themselves.
    const auto [left, right] = std::minmax_element(g.cx.begin(), g.cx.end());
    const auto [top, bottom] = std::minmax_element(g.cy.begin(), g.cy.end());
    g.box = {double(*left), double(*right), double(*top), double(*bottom)};
  } else if (g.kind != Kind::Rotated && g.kind != Kind::String) {
    g.box = {double(g.x1), double(g.x2), double(g.y1), double(g.y2)};
  }
}

// Only plain images are tested. The smaller and larger edge are picked first because a negative
// zoom reverses them, and the screen size is divided by the scale to compare in game pixels.
bool OffScreen(const Geometry& g) {
  if (g.kind != Kind::Image) return false;
  const int32_t s = std::max(1, ScreenScale);
  return std::min(g.x1, g.x2) > ScreenWidth / s || std::min(g.y1, g.y2) > ScreenHeight / s ||
         std::max(g.x1, g.x2) < 0 || std::max(g.y1, g.y2) < -10;
}

}  // namespace

double Working::Shown(double target, double start) const {
  return picture_motion::ShownValue(target, start, r, d);
}
int32_t Working::Shown(int32_t target, int32_t start) const {
  return picture_motion::ShownValue(target, start, r, d);
}
// Angles are in tenths of a degree, so 900 is a quarter turn.
double Working::AngleRadians() const { return Angle() * kPi / 1800; }

int32_t RoundDown(double value) {
  // The shift makes truncation act as rounding down: -0.5 becomes 9999.5, then 9999, then -1.
  return SaturatingInt(double(SaturatingInt(value + 10000)) - 10000);
}

Working MakeWorking(const Game_Picture& p, const PictureEffectTerms& e) {
  Working w;
  w.r = std::max(0, p.remainingFrames);
  w.d = std::max(1, p.durationFrames);
  w.xT = Sum(SaturatingInt(p.xTarget), e.pivotX), w.xS = Sum(SaturatingInt(p.xStart), e.pivotX);
  w.yT = Sum(SaturatingInt(p.yTarget), e.pivotY), w.yS = Sum(SaturatingInt(p.yStart), e.pivotY);
  // The factor applies before the bounce: zoom 150 with factor 200 and bounce 10 gives 310.
  w.zoomXT = p.zoomXTarget * e.zoomFactorX / 100 + e.bounceX;
  w.zoomXS = p.zoomXStart * e.zoomFactorX / 100 + e.bounceX;
  w.zoomYT = p.zoomYTarget * e.zoomFactorY / 100 + e.bounceY;
  w.zoomYS = p.zoomYStart * e.zoomFactorY / 100 + e.bounceY;
  w.angleT = Sum(p.angleTarget, e.angleOffset), w.angleS = Sum(p.angleStart, e.angleOffset);
  w.opacityT = Sum(p.opacityTarget, e.opacityOffset), w.opacityS = Sum(p.opacityStart, e.opacityOffset);
  for (int k = 0; k < 4; ++k) {
    w.cornerXT[k] = Sum(SaturatingInt(p.cornerXTarget[k]), e.pivotX);
    w.cornerXS[k] = Sum(SaturatingInt(p.cornerXStart[k]), e.pivotX);
    w.cornerYT[k] = Sum(SaturatingInt(p.cornerYTarget[k]), e.pivotY);
    w.cornerYS[k] = Sum(SaturatingInt(p.cornerYStart[k]), e.pivotY);
  }
  return w;
}

// Remaining frames aren't consulted: a pair of different angles counts as rotated even if both are
// full turns.
bool IsRotated(const Working& w) { return w.angleT != w.angleS || w.angleT % 3600 != 0; }

Geometry MakeGeometry(Game_Picture& p, const Working& w, const PictureEffectTerms& e) {
  Geometry g;
  g.kind = KindOf(p, w);
  switch (g.kind) {
    case Kind::String: Text(p, w, e, g); break;
    case Kind::FourCorner: FourCorner(w, g); break;
    case Kind::Shape:
    case Kind::Window: Shape(p, w, g); break;
    case Kind::Rotated: Rotated(p, w, e, g); break;
    case Kind::Image: PlainImage(p, w, g); break;
  }
  if (p.followsMap) {
    // Cleared each time so the wraps hold this call's moves alone; WrapAxis adds to them.
    p.mapWrapX = p.mapWrapY = 0;
    ShiftByScroll(g);
    if (g.kind != Kind::FourCorner) Wrap(p, g);
  }
  PointZoomAndOffset(g, e);
  // Four corners wrap only after the point zoom and offset, so their mean is tested at its final
  // place.
  if (p.followsMap && g.kind == Kind::FourCorner) Wrap(p, g);
  // Has to follow every move above, since it copies the finished coordinates.
  StoreBox(g);
  g.offScreen = OffScreen(g);
  return g;
}

}  // namespace picture_draw
