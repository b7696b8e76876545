// Primitives: boxes, lines, ellipses, triangles, and clearing the target.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/graphics.h"
#include "platform/internal/graphics_internal.h"

namespace platform {
namespace internal {
namespace {

// A coverage grid over a rectangle of the target, filled by a shape, then drawn once,
// so pixels that two parts of a shape share are not drawn twice.
class CoverageGrid {
 public:
  CoverageGrid(const Rect& area) : area_(area), cells_(static_cast<size_t>(area.w) * area.h, 0) {}
  void Set(int x, int y) {
    if (x >= area_.x && y >= area_.y && x < area_.x + area_.w && y < area_.y + area_.h)
      cells_[static_cast<size_t>(y - area_.y) * area_.w + (x - area_.x)] = 255;
  }
  const Rect& area() const { return area_; }
  uint8_t* data() { return cells_.data(); }

 private:
  Rect area_;
  std::vector<uint8_t> cells_;
};

// Pixels from (x1, y1) towards (x2, y2), the end point left out: one pixel per step
// along the longer axis, the other coordinate rounded half up. Only the steps inside
// the grid are walked, so far-off lines cost nothing.
void PlotLine(int x1, int y1, int x2, int y2, CoverageGrid& grid) {
  int64_t dx = int64_t{x2} - x1, dy = int64_t{y2} - y1;
  int64_t n = std::max(std::llabs(dx), std::llabs(dy));
  if (n == 0) return;
  bool x_major = std::llabs(dx) >= std::llabs(dy);
  int64_t major0 = x_major ? x1 : y1, minor0 = x_major ? y1 : x1;
  int64_t step = (x_major ? dx : dy) > 0 ? 1 : -1;
  int64_t dm = x_major ? dy : dx;
  const Rect& a = grid.area();
  int64_t lo = x_major ? a.x : a.y, hi = (x_major ? a.x + a.w : a.y + a.h) - 1;
  int64_t first = step > 0 ? lo - major0 : major0 - hi;
  int64_t last = step > 0 ? hi - major0 : major0 - lo;
  first = std::max<int64_t>(first, 0);
  last = std::min<int64_t>(last, n - 1);
  for (int64_t i = first; i <= last; ++i) {
    __int128 offset = (2 * static_cast<__int128>(i) * std::llabs(dm) + n) / (2 * n);
    int64_t minor = minor0 + (dm < 0 ? -1 : 1) * static_cast<int64_t>(offset);
    int64_t major = major0 + step * i;
    int64_t x = x_major ? major : minor, y = x_major ? minor : major;
    if (x >= a.x && y >= a.y && x < a.x + a.w && y < a.y + a.h)
      grid.Set(static_cast<int>(x), static_cast<int>(y));
  }
}

// Whether (x, y) lies in the ellipse about (0, 0) with radii rx, ry (0 allowed).
bool InEllipse(int64_t x, int64_t y, int64_t rx, int64_t ry) {
  if (rx < 0 || ry < 0) return false;
  if (rx == 0) return x == 0 && std::llabs(y) <= ry;
  if (ry == 0) return y == 0 && std::llabs(x) <= rx;
  // In doubles: exact for every size a screen shows, and no overflow for huge radii.
  double fx = double(x), fy = double(y), frx = double(rx), fry = double(ry);
  return fx * fx * fry * fry + fy * fy * frx * frx <= frx * frx * fry * fry;
}

bool Begin(Target* t, Blend* b) {
  if (!CurrentTarget(t)) return false;
  *b = BlendFromContext(true);
  return true;
}

Rect Whole(const Target& t) { return Rect{0, 0, t.width, t.height}; }

Rect BoxRect(int64_t x1, int64_t y1, int64_t x2, int64_t y2, const Target& t) {
  if (x2 < x1) std::swap(x1, x2);
  if (y2 < y1) std::swap(y1, y2);
  x1 = std::clamp<int64_t>(x1, -1, t.width + 1);
  x2 = std::clamp<int64_t>(x2, -1, t.width + 1);
  y1 = std::clamp<int64_t>(y1, -1, t.height + 1);
  y2 = std::clamp<int64_t>(y2, -1, t.height + 1);
  return Rect{static_cast<int>(x1), static_cast<int>(y1), static_cast<int>(x2 - x1),
              static_cast<int>(y2 - y1)};
}

}  // namespace
}  // namespace internal

using internal::LogDraw;

uint32_t ColorOf(int red, int green, int blue) {
  return 0xFF000000u | (static_cast<uint32_t>(std::clamp(red, 0, 255)) << 16) |
         (static_cast<uint32_t>(std::clamp(green, 0, 255)) << 8) |
         static_cast<uint32_t>(std::clamp(blue, 0, 255));
}

int DrawBox(int x1, int y1, int x2, int y2, uint32_t color, bool filled) {
  LogDraw("DrawBox", {double(x1), double(y1), double(x2), double(y2), double(color), double(filled)});
  internal::Target t;
  internal::Blend b;
  if (!internal::Begin(&t, &b)) return -1;
  internal::Rect box = internal::BoxRect(x1, y1, x2, y2, t);
  if (box.Empty()) return 0;
  if (filled || box.w <= 2 || box.h <= 2) {
    internal::CombineSolid(t, internal::Intersect(box, internal::Whole(t)), color, nullptr, b);
    return 0;
  }
  // Four strips that never overlap, so adding modes draw each pixel once.
  const internal::Rect strips[4] = {{box.x, box.y, box.w, 1},
                                    {box.x, box.y + box.h - 1, box.w, 1},
                                    {box.x, box.y + 1, 1, box.h - 2},
                                    {box.x + box.w - 1, box.y + 1, 1, box.h - 2}};
  for (const internal::Rect& s : strips)
    internal::CombineSolid(t, internal::Intersect(s, internal::Whole(t)), color, nullptr, b);
  return 0;
}

int DrawLine(int x1, int y1, int x2, int y2, uint32_t color, int thickness) {
  LogDraw("DrawLine", {double(x1), double(y1), double(x2), double(y2), double(color), double(thickness)});
  internal::Target t;
  internal::Blend b;
  if (!internal::Begin(&t, &b)) return -1;
  if (x1 == x2 && y1 == y2) return 0;
  double half = std::max(thickness, 1) / 2.0;
  internal::Rect area = internal::BoundsOf(
      {{std::min(x1, x2) - half, std::min(y1, y2) - half},
       {std::max(x1, x2) + half + 1, std::max(y1, y2) + half + 1}},
      t);
  if (area.Empty()) return 0;
  internal::CoverageGrid grid(area);
  if (thickness <= 1) {
    internal::PlotLine(x1, y1, x2, y2, grid);
  } else {
    // A band of the thickness about the segment, from start to end, by pixel centres
    // measured from the pixel line through the centres of the end pixels.
    double ax = x1 + 0.5, ay = y1 + 0.5, dx = double(x2) - x1, dy = double(y2) - y1;
    double len = std::sqrt(dx * dx + dy * dy);
    for (int y = area.y; y < area.y + area.h; ++y)
      for (int x = area.x; x < area.x + area.w; ++x) {
        double px = x + 0.5 - ax, py = y + 0.5 - ay;
        double along = (px * dx + py * dy) / len, across = (px * dy - py * dx) / len;
        if (along >= 0 && along < len && std::fabs(across) <= half) grid.Set(x, y);
      }
  }
  internal::CombineSolid(t, area, color, grid.data(), b);
  return 0;
}

int DrawEllipse(int cx, int cy, int rx, int ry, uint32_t color, bool filled, int thickness) {
  LogDraw("DrawEllipse", {double(cx), double(cy), double(rx), double(ry), double(color),
                          double(filled), double(thickness)});
  internal::Target t;
  internal::Blend b;
  if (!internal::Begin(&t, &b)) return -1;
  if (rx < 0 || ry < 0) return 0;
  internal::Rect area = internal::BoxRect(int64_t{cx} - rx, int64_t{cy} - ry, int64_t{cx} + rx + 1,
                                          int64_t{cy} + ry + 1, t);
  area = internal::Intersect(area, internal::Whole(t));
  if (area.Empty()) return 0;
  int inner = filled ? -1 : std::max(thickness, 1);
  internal::CoverageGrid grid(area);
  for (int y = area.y; y < area.y + area.h; ++y)
    for (int x = area.x; x < area.x + area.w; ++x) {
      int64_t px = int64_t{x} - cx, py = int64_t{y} - cy;
      if (!internal::InEllipse(px, py, rx, ry)) continue;
      if (inner > 0 && internal::InEllipse(px, py, int64_t{rx} - inner, int64_t{ry} - inner)) continue;
      grid.Set(x, y);
    }
  internal::CombineSolid(t, area, color, grid.data(), b);
  return 0;
}

int DrawTriangle(int x1, int y1, int x2, int y2, int x3, int y3, uint32_t color, bool filled) {
  LogDraw("DrawTriangle", {double(x1), double(y1), double(x2), double(y2), double(x3), double(y3),
                           double(color), double(filled)});
  internal::Target t;
  internal::Blend b;
  if (!internal::Begin(&t, &b)) return -1;
  internal::Rect area = internal::BoundsOf(
      {{double(x1), double(y1)}, {double(x2), double(y2)}, {double(x3), double(y3)}}, t);
  if (filled) {
    if (area.Empty()) return 0;
    internal::CoverageGrid grid(area);
    internal::CoverTriangle({double(x1), double(y1)}, {double(x2), double(y2)},
                            {double(x3), double(y3)}, area, grid.data());
    internal::CombineSolid(t, area, color, grid.data(), b);
    return 0;
  }
  // An outline reaches one pixel past the bounds of its corner points.
  area = internal::BoundsOf({{double(std::min({x1, x2, x3})), double(std::min({y1, y2, y3}))},
                             {double(std::max({x1, x2, x3})) + 1, double(std::max({y1, y2, y3})) + 1}},
                            t);
  if (area.Empty()) return 0;
  internal::CoverageGrid grid(area);
  internal::PlotLine(x1, y1, x2, y2, grid);
  internal::PlotLine(x2, y2, x3, y3, grid);
  internal::PlotLine(x3, y3, x1, y1, grid);
  internal::CombineSolid(t, area, color, grid.data(), b);
  return 0;
}

int ClearDrawTarget() {
  LogDraw("ClearDrawTarget", {});
  internal::Target t;
  if (!internal::CurrentTarget(&t)) return -1;
  uint32_t fill = t.has_alpha ? 0u : 0xFF000000u;
  for (int y = 0; y < t.height; ++y)
    std::fill_n(t.pixels + static_cast<size_t>(y) * t.stride, t.width, fill);
  return 0;
}

}  // namespace platform
