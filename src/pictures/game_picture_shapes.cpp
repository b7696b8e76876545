// Shapes, gradients and window pictures: white primitives that the pass's brightness
// colours, colour bands, and a window image's nine cells.
#include <algorithm>
#include <cstdlib>

#include "base/start_up_values.h"
#include "pictures/game_picture_geometry.h"
#include "pictures/picture_motion.h"
#include "platform/graphics.h"

namespace picture_draw {
namespace {

using picture_motion::SaturatingInt;

constexpr int kSquare = 0, kLine = 1, kCircle = 2, kTriangle = 3, kGradientX = 4, kGradientY = 5;
constexpr int kDigitStep = 29;

// The product is formed in 64 bits and then held to the 32-bit range, so a coordinate far outside
// the screen stays on its side instead of wrapping round.
int32_t Scaled(int64_t c) { return SaturatingInt(c * ScreenScale); }

// Fits the triangle into the box: one side lies on a box edge and the tip at the middle of the
// opposite edge. A param outside 1 to 4 draws nothing.
void Triangle(int32_t param, int64_t x1, int64_t y1, int64_t x2, int64_t y2, uint32_t white, bool fill) {
  const int64_t mx = (x1 + x2) / 2, my = (y1 + y2) / 2;
  auto draw = [&](int64_t ax, int64_t ay, int64_t bx, int64_t by, int64_t cx, int64_t cy) {
    platform::DrawTriangle(Scaled(ax), Scaled(ay), Scaled(bx), Scaled(by), Scaled(cx), Scaled(cy), white, fill);
  };
  switch (param) {
    case 1: draw(x1, y1, x2, y1, mx, y2); break;  // down
    case 2: draw(x2, y1, x2, y2, x1, my); break;  // left
    case 3: draw(x1, y1, x1, y2, x2, my); break;  // right
    case 4: draw(x1, y2, x2, y2, mx, y1); break;  // up
    default: break;
  }
}

// The two colours of the six digits abcdef: (a, b, c) and (d, e, f), each digit x 29.
std::array<std::array<int64_t, 3>, 2> GradientColours(int32_t param) {
  std::array<std::array<int64_t, 3>, 2> colours{};
  // The sign is ignored, and widening first lets even the smallest 32-bit number lose it without
  // overflow.
  int64_t digits = std::llabs(int64_t{param});
  // Fills from the last digit backwards, so missing leading digits count as 0. For 900005 the
  // first colour is (255, 0, 0), as 9 * 29 = 261 is capped, and the second is (0, 0, 145).
  for (int i = 5; i >= 0; --i, digits /= 10) colours[i / 3][i % 3] = std::min<int64_t>(255, digits % 10 * kDigitStep);
  return colours;
}

// Bands one game pixel wide along x (or y), then the second colour to the far edge.
// Only bands that meet the screen are drawn: a huge zoom would ask for billions.
void Gradient(const Game_Picture& p, const Geometry& g) {
  const bool along_x = p.shapeKind == kGradientX;
  const int64_t s = std::max(1, ScreenScale);
  const int64_t a1 = int64_t{along_x ? g.x1 : g.y1} * s, a2 = int64_t{along_x ? g.x2 : g.y2} * s;
  const int32_t b1 = Scaled(along_x ? g.y1 : g.x1), b2 = Scaled(along_x ? g.y2 : g.x2);
  // The number of bands, each s screen pixels wide.
  const int64_t n = std::llabs(a2 - a1) / s;
  const auto colours = GradientColours(p.shapeParam);
  auto box = [&](int64_t from, int64_t to, uint32_t colour) {
    const int32_t f = SaturatingInt(from), t = SaturatingInt(to);
    if (along_x) platform::DrawBox(f, b1, t, b2, colour, true);
    else platform::DrawBox(b1, f, b2, t, colour, true);
  };
  const int64_t screen = along_x ? ScreenWidth : ScreenHeight;
  // Starts one band before the screen's edge as a margin. At scale 1, with a1 at -1000, a screen
  // of 640 and 5000 bands, first is 999 and last 1641, so 642 bands are drawn.
  const int64_t first = std::clamp<int64_t>((-a1) / s - 1, 0, std::max<int64_t>(n, 0));
  const int64_t last = std::clamp<int64_t>((screen - a1) / s + 1, 0, std::max<int64_t>(n, 0));
  for (int64_t i = first; i < last; ++i) {
    int64_t c[3];
    // The loop runs only when n is at least 1, so the division is sound. From 255 to 0 over 100
    // bands, band 50 gets 255 - 127 = 128.
    for (int k = 0; k < 3; ++k) c[k] = colours[0][k] - i * (colours[0][k] - colours[1][k]) / n;
    box(a1 + i * s, a1 + (i + 1) * s, platform::ColorOf(int(c[0]), int(c[1]), int(c[2])));
  }
  const auto& second = colours[1];
  box(a1 + std::max<int64_t>(n, 0) * s, a2, platform::ColorOf(int(second[0]), int(second[1]), int(second[2])));
}

struct Rect {
  double x1, y1, x2, y2;
};

void Stretched(const Rect& r, int handle) {
  const double s = ScreenScale;
  platform::DrawImageStretchedF(float(r.x1 * s), float(r.y1 * s), float(r.x2 * s), float(r.y2 * s), handle, true);
}

// A window image cut 3 x 3: corners at their own size, edges and centre stretched or
// tiled from the middle outwards.
void Window(const Game_Picture& p, const Geometry& g, const Working& w) {
  // Cells are numbered row by row, 0 to 8, with 4 in the centre. With fewer than nine handles
  // nothing is drawn.
  if (p.divisionHandles.size() < 9) return;
  const double W = p.cellWidth, H = p.cellHeight;
  const double x1 = g.x1, y1 = g.y1, x2 = g.x2, y2 = g.y2;
  const auto& cell = p.divisionHandles;
  Stretched({x1, y1, x1 + W, y1 + H}, cell[0]);
  Stretched({x2 - W, y1, x2, y1 + H}, cell[2]);
  Stretched({x1, y2 - H, x1 + W, y2}, cell[6]);
  Stretched({x2 - W, y2 - H, x2, y2}, cell[8]);
  const std::array<std::pair<int, Rect>, 5> inner{{{3, {x1, y1 + H, x1 + W, y2 - H}},
                                                   {5, {x2 - W, y1 + H, x2, y2 - H}},
                                                   {1, {x1 + W, y1, x2 - W, y1 + H}},
                                                   {4, {x1 + W, y1 + H, x2 - W, y2 - H}},
                                                   {7, {x1 + W, y2 - H, x2 - W, y2}}}};
  const int64_t cw = p.cellWidth, ch = p.cellHeight;
  // An image under 3 pixels has empty cells, which would never fill a tiled area.
  const bool tiled = p.tileEdges == 1 && cw > 0 && ch > 0;
  // Shift that centres the tiling. For a window from 0 to 200 with cells 30 wide, 170 % 60 / 2 =
  // 25: tile edges at 25, 55 and 85 put one tile's middle at 70, the middle of the 140 between the
  // corners. The check on cw avoids a remainder by 0.
  const int64_t tx = cw > 0 ? (int64_t{g.x2} - cw - g.x1) % (2 * cw) / 2 : 0;
  const int64_t ty = ch > 0 ? (int64_t{g.y2} - ch - g.y1) % (2 * ch) / 2 : 0;
  for (const auto& [index, r] : inner) {
    if (!tiled) {
      // With tiling asked for but empty cells, the inner areas are left undrawn; the corners above
      // do not depend on this.
      if (p.tileEdges != 1) Stretched(r, cell[index]);
      continue;
    }
    // The shift applies only along an axis on which the area lies between two corners, so the side
    // columns get no x shift and the top and bottom rows no y shift.
    const bool middle_column = index == 1 || index == 4 || index == 7;
    const bool middle_row = index == 3 || index == 4 || index == 5;
    // Only the centre cell takes the picture's angle; the edge cells are tiled unturned.
    const double angle = index == 4 ? w.AngleRadians() : 0.0;
    platform::DrawImageTiled(Scaled(int64_t(r.x1)), Scaled(int64_t(r.y1)), Scaled(int64_t(r.x2)),
                             Scaled(int64_t(r.y2)), middle_column ? double(tx) : 0.0, middle_row ? double(ty) : 0.0,
                             ScreenScale, angle, cell[index], true);
  }
}

}  // namespace

void DrawShape(const Game_Picture& p, const Geometry& g, const Working& w) {
  // A window is settled by the geometry's kind before shapeKind is looked at.
  if (g.kind == Kind::Window) return Window(p, g, w);
  const uint32_t white = platform::ColorOf(255, 255, 255);
  const bool fill = p.shapeFill != 0;
  const int64_t x1 = g.x1, y1 = g.y1, x2 = g.x2, y2 = g.y2;
  switch (p.shapeKind) {
    case kSquare: platform::DrawBox(Scaled(x1), Scaled(y1), Scaled(x2), Scaled(y2), white, fill); break;
    // The line passes shapeFill on as a number, not as the yes or no the other shapes take: 3
    // arrives as 3.
    case kLine: platform::DrawLine(Scaled(x1), Scaled(y1), Scaled(x2), Scaled(y2), white, p.shapeFill); break;
    case kCircle:
      // Centre and radii come from the box: 10 to 50 gives centre 30 and radius 20. The absolute
      // value keeps a radius positive when the box's sides are swapped.
      platform::DrawEllipse(Scaled((x1 + x2) / 2), Scaled((y1 + y2) / 2), Scaled(std::llabs(x2 - x1) / 2),
                            Scaled(std::llabs(y2 - y1) / 2), white, fill, 1);
      break;
    case kTriangle: Triangle(p.shapeParam, x1, y1, x2, y2, white, fill); break;
    case kGradientX:
    case kGradientY: Gradient(p, g); break;
    default: break;
  }
}

}  // namespace picture_draw
