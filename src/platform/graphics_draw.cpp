// Drawing images: plain, part, stretched, rotated, four-corner and tiled.
#include <algorithm>
#include <cmath>

#include "platform/graphics.h"
#include "platform/internal/graphics_internal.h"

namespace platform {
namespace internal {

// Turns draw calls into at most two passes over a clipped target rectangle. Prepare resolves the
// image, the current target and the blend. Unscaled draws then clip in integers and call
// DrawUnscaled, while the others build a map from target pixels back to image pixels, bound the
// area with BoundsOf and call DrawSampled. Four-corner draws add a coverage mask for each of two
// triangles. A missing image or unusable target gives -1, and a draw with nothing visible gives 0.
// Settings are read from the draw context during the call, so they must be set before it.
Rect BoundsOf(std::initializer_list<PointF> points, const Target& target) {
  double x1 = 1e18, y1 = 1e18, x2 = -1e18, y2 = -1e18;
  for (const PointF& p : points) {
    // One NaN or infinite coordinate drops the whole shape, since neither could be converted to an
    // int below.
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return Rect{};
    x1 = std::min(x1, p.x); y1 = std::min(y1, p.y);
    x2 = std::max(x2, p.x); y2 = std::max(y2, p.y);
  }
  // Clamped first so huge coordinates cannot overflow an int.
  auto clampx = [&](double v) { return static_cast<int>(std::clamp(v, -1.0, target.width + 1.0)); };
  auto clampy = [&](double v) { return static_cast<int>(std::clamp(v, -1.0, target.height + 1.0)); };
  Rect r{clampx(std::floor(x1)), clampy(std::floor(y1)), 0, 0};
  // Rounding outward keeps partly covered pixels: 2.3 to 5.1 gives x = 2 and w = 6 - 2 = 4. A
  // shape wholly off the left side, say -50 to -10, has both ends clamped to -1 and so a width of
  // 0.
  r.w = clampx(std::ceil(x2)) - r.x;
  r.h = clampy(std::ceil(y2)) - r.y;
  return Intersect(r, Rect{0, 0, target.width, target.height});
}

// Tests each pixel centre in the area against the three edges. It writes only 255 and never
// clears, so the caller passes a zeroed buffer of area.w * area.h bytes.
void CoverTriangle(PointF a, PointF b, PointF c, const Rect& area, uint8_t* coverage) {
  auto edge = [](PointF v0, PointF v1, double px, double py) {
    return (v1.x - v0.x) * (py - v0.y) - (v1.y - v0.y) * (px - v0.x);
  };
  double twice_area = edge(a, b, c.x, c.y);
  if (twice_area == 0) return;
  // Swapping two corners reverses the winding, so that inside is the positive side of all three
  // edges whichever way the caller listed them.
  if (twice_area < 0) std::swap(b, c);
  const PointF v[3] = {a, b, c};
  // Decides who owns a centre exactly on an edge. On the edge (4,0) to (0,4), the centre (1.5,
  // 2.5) gives e = 0; dy = 4 takes it, while a neighbour walking back has dy = -4 and leaves it. A
  // shared edge is thus blended once, not twice.
  bool takes_ties[3];
  for (int i = 0; i < 3; ++i) {
    double dx = v[(i + 1) % 3].x - v[i].x, dy = v[(i + 1) % 3].y - v[i].y;
    // The same edge walked the other way by a neighbour gives the opposite answer.
    takes_ties[i] = dy > 0 || (dy == 0 && dx < 0);
  }
  for (int y = 0; y < area.h; ++y) {
    double py = area.y + y + 0.5;
    for (int x = 0; x < area.w; ++x) {
      double px = area.x + x + 0.5;
      bool inside = true;
      for (int i = 0; i < 3 && inside; ++i) {
        double e = edge(v[i], v[(i + 1) % 3], px, py);
        inside = e > 0 || (e == 0 && takes_ties[i]);
      }
      if (inside) coverage[static_cast<size_t>(y) * area.w + x] = 255;
    }
  }
}

namespace {

bool Bilinear() { return Context().draw_mode == kDrawBilinear; }

// What every image operation starts with: the image, the target and the blend.
struct Prepared {
  Image* image = nullptr;
  Target target;
  Blend blend;
  int width = 0, height = 0;
};

bool Prepare(int handle, bool transparent, Prepared* p) {
  p->image = FindImage(handle);
  if (!p->image || !CurrentTarget(&p->target)) return false;
  Rect area = p->image->Area();
  // Later code relies on a nonzero size, for instance as the divisor of fmod in DrawImageTiled.
  if (area.Empty()) return false;
  p->width = area.w;
  p->height = area.h;
  p->blend = BlendFromContext(transparent);
  return true;
}

// The 64-bit parameters keep sums such as sx + w from overflowing when DrawImage passes INT32_MAX
// as the size.
int DrawPartImpl(int64_t x, int64_t y, int64_t sx, int64_t sy, int64_t w, int64_t h, int handle,
                 bool transparent) {
  Prepared p;
  if (!Prepare(handle, transparent, &p)) return -1;
  // The part of the source rectangle inside the image lands where it would have.
  int64_t cx1 = std::max<int64_t>(sx, 0), cy1 = std::max<int64_t>(sy, 0);
  int64_t cx2 = std::min<int64_t>(sx + w, p.width), cy2 = std::min<int64_t>(sy + h, p.height);
  if (cx2 <= cx1 || cy2 <= cy1) return 0;
  int64_t dx1 = std::max<int64_t>(x + (cx1 - sx), 0), dy1 = std::max<int64_t>(y + (cy1 - sy), 0);
  int64_t dx2 = std::min<int64_t>(x + (cx2 - sx), p.target.width);
  int64_t dy2 = std::min<int64_t>(y + (cy2 - sy), p.target.height);
  if (dx2 <= dx1 || dy2 <= dy1) return 0;
  Rect area{static_cast<int>(dx1), static_cast<int>(dy1), static_cast<int>(dx2 - dx1),
            static_cast<int>(dy2 - dy1)};
  // Whatever was cut off at the target's left or top is skipped in the source too. A 16-pixel-wide
  // image drawn at x = -5 has dx1 = 0 and dx2 = 11, so 11 columns are drawn starting from source
  // column 5.
  DrawUnscaled(p.target, area, *p.image, static_cast<int>(sx + (dx1 - x)),
               static_cast<int>(sy + (dy1 - y)), p.blend);
  return 0;
}

int StretchImpl(double x1, double y1, double x2, double y2, int handle, bool transparent) {
  Prepared p;
  if (!Prepare(handle, transparent, &p)) return -1;
  // A zero extent would divide by zero in the scale below.
  if (x1 == x2 || y1 == y2) return 0;
  // Pixels whose centres lie inside the rectangle are drawn.
  auto first = [](double v) { return std::ceil(v - 0.5); };
  // Both ends round the same way, so rectangles sharing an edge neither overlap nor leave a gap.
  // From 0.5 to 3 the ends become 0 and 3, which draws pixels 0, 1 and 2.
  PointF a{first(std::min(x1, x2)), first(std::min(y1, y2))};
  PointF b{first(std::max(x1, x2)), first(std::max(y1, y2))};
  Rect area = BoundsOf({a, b}, p.target);
  if (area.Empty()) return 0;
  // The signs are kept, so reversed corners mirror the image. For a width of 16 with x1 = 8 and x2
  // = 0, sx is -2 and the offset 16: x = 8 reads 0 and x = 0 reads 16.
  double sx = p.width / (x2 - x1), sy = p.height / (y2 - y1);
  Sampling s;
  s.transform = Affine(sx, 0, -x1 * sx, 0, sy, -y1 * sy);
  // Padding keeps the edges of a stretched image sharp; the area stops at its edges.
  s.repeat = PIXMAN_REPEAT_PAD;
  s.bilinear = Bilinear();
  DrawSampled(p.target, area, *p.image, s, nullptr, p.blend);
  return 0;
}

int RotateImpl(double x, double y, double cx, double cy, double rx, double ry, double angle,
               int handle, bool transparent) {
  Prepared p;
  if (!Prepare(handle, transparent, &p)) return -1;
  // The rates are divisors in the transform. Non-finite positions need no test here because
  // BoundsOf rejects the corners they produce.
  if (rx == 0 || ry == 0 || !std::isfinite(rx) || !std::isfinite(ry) || !std::isfinite(angle))
    return 0;
  double c = std::cos(angle), s = std::sin(angle);
  // Maps an image point to the target: scale about (cx, cy), rotate, then move that centre to (x,
  // y). It serves only to find the bounds.
  auto forward = [&](double u, double v) {
    double du = (u - cx) * rx, dv = (v - cy) * ry;
    return PointF{x + c * du - s * dv, y + s * du + c * dv};
  };
  Rect area = BoundsOf({forward(0, 0), forward(p.width, 0), forward(0, p.height),
                        forward(p.width, p.height)},
                       p.target);
  if (area.Empty()) return 0;
  Sampling sm;
  // This is the inverse of forward, so the two must change together. At rate 2 and angle 0, one
  // target pixel advances 0.5 image pixels, and (x, y) reads (cx, cy).
  sm.transform = Affine(c / rx, s / rx, cx - (c * x + s * y) / rx, -s / ry, c / ry,
                        cy - (-s * x + c * y) / ry);
  sm.bilinear = Bilinear();
  DrawSampled(p.target, area, *p.image, sm, nullptr, p.blend);
  return 0;
}

// One triangle of a four-corner draw: target points p[i] show image points q[i].
void DrawTriangleOfImage(Prepared& p, const PointF dst[3], const PointF src[3]) {
  double e1x = dst[1].x - dst[0].x, e1y = dst[1].y - dst[0].y;
  double e2x = dst[2].x - dst[0].x, e2y = dst[2].y - dst[0].y;
  double det = e1x * e2y - e2x * e1y;
  // A collapsed triangle has no inverse; leaving here keeps det out of the divisions below.
  if (std::fabs(det) < 1e-9) return;
  Rect area = BoundsOf({dst[0], dst[1], dst[2]}, p.target);
  if (area.Empty()) return;
  // Target -> (a, b) in the triangle's edge basis -> image.
  double i11 = e2y / det, i12 = -e2x / det, i21 = -e1y / det, i22 = e1x / det;
  double f1x = src[1].x - src[0].x, f1y = src[1].y - src[0].y;
  double f2x = src[2].x - src[0].x, f2y = src[2].y - src[0].y;
  // The image edges times the inverse of the target edges. The offsets in the transform then make
  // dst[0] land on src[0].
  double m11 = f1x * i11 + f2x * i21, m12 = f1x * i12 + f2x * i22;
  double m21 = f1y * i11 + f2y * i21, m22 = f1y * i12 + f2y * i22;
  Sampling s;
  s.transform = Affine(m11, m12, src[0].x - m11 * dst[0].x - m12 * dst[0].y, m21, m22,
                       src[0].y - m21 * dst[0].x - m22 * dst[0].y);
  s.repeat = PIXMAN_REPEAT_PAD;  // the triangle's coverage bounds the draw
  s.bilinear = Bilinear();
  std::vector<uint8_t> coverage(static_cast<size_t>(area.w) * area.h, 0);
  CoverTriangle(dst[0], dst[1], dst[2], area, coverage.data());
  DrawSampled(p.target, area, *p.image, s, coverage.data(), p.blend);
}

}  // namespace
}  // namespace internal

using internal::LogDraw;
using internal::PointF;

int DrawImage(int x, int y, int handle, bool transparent) {
  LogDraw("DrawImage", {double(x), double(y), double(handle), double(transparent)});
  // The oversized source rectangle is cut to the image's own size in DrawPartImpl.
  return internal::DrawPartImpl(x, y, 0, 0, INT32_MAX, INT32_MAX, handle, transparent);
}

int DrawImagePart(int x, int y, int sx, int sy, int width, int height, int handle,
                  bool transparent) {
  LogDraw("DrawImagePart", {double(x), double(y), double(sx), double(sy), double(width),
                            double(height), double(handle), double(transparent)});
  // An empty part draws nothing and succeeds, but an unknown handle is still reported.
  if (width <= 0 || height <= 0) return internal::FindImage(handle) ? 0 : -1;
  return internal::DrawPartImpl(x, y, sx, sy, width, height, handle, transparent);
}

int DrawImageStretched(int x1, int y1, int x2, int y2, int handle, bool transparent) {
  LogDraw("DrawImageStretched", {double(x1), double(y1), double(x2), double(y2), double(handle),
                                 double(transparent)});
  return internal::StretchImpl(x1, y1, x2, y2, handle, transparent);
}

int DrawImageStretchedF(float x1, float y1, float x2, float y2, int handle, bool transparent) {
  LogDraw("DrawImageStretchedF", {x1, y1, x2, y2, double(handle), double(transparent)});
  return internal::StretchImpl(x1, y1, x2, y2, handle, transparent);
}

int DrawImageRotated(float x, float y, double rate, double angle, int handle, bool transparent) {
  LogDraw("DrawImageRotated", {x, y, rate, angle, double(handle), double(transparent)});
  int w = 0, h = 0;
  if (GetImageSize(handle, &w, &h) != 0) return -1;
  return internal::RotateImpl(x, y, w * 0.5, h * 0.5, rate, rate, angle, handle, transparent);
}

int DrawImageRotatedAbout(float x, float y, float cx, float cy, double rate_x, double rate_y,
                          double angle, int handle, bool transparent) {
  LogDraw("DrawImageRotatedAbout",
          {x, y, cx, cy, rate_x, rate_y, angle, double(handle), double(transparent)});
  return internal::RotateImpl(x, y, cx, cy, rate_x, rate_y, angle, handle, transparent);
}

int DrawImageCorners(float x1, float y1, float x2, float y2, float x3, float y3, float x4,
                     float y4, int handle, bool transparent) {
  LogDraw("DrawImageCorners",
          {x1, y1, x2, y2, x3, y3, x4, y4, double(handle), double(transparent)});
  internal::Prepared p;
  if (!internal::Prepare(handle, transparent, &p)) return -1;
  double w = p.width, h = p.height;
  PointF tl{x1, y1}, tr{x2, y2}, br{x3, y3}, bl{x4, y4};
  // The triangles share the diagonal from tr to bl. In a convex shape they walk it in opposite
  // directions, which CoverTriangle's tie rule needs to cover it without a seam or double
  // blending.
  const PointF upper_dst[3] = {tl, tr, bl}, upper_src[3] = {{0, 0}, {w, 0}, {0, h}};
  const PointF lower_dst[3] = {tr, br, bl}, lower_src[3] = {{w, 0}, {w, h}, {0, h}};
  internal::DrawTriangleOfImage(p, upper_dst, upper_src);
  internal::DrawTriangleOfImage(p, lower_dst, lower_src);
  return 0;
}

int DrawImageTiled(int x1, int y1, int x2, int y2, double offset_x, double offset_y, double scale,
                   double angle, int handle, bool transparent) {
  LogDraw("DrawImageTiled", {double(x1), double(y1), double(x2), double(y2), offset_x, offset_y,
                             scale, angle, double(handle), double(transparent)});
  internal::Prepared p;
  if (!internal::Prepare(handle, transparent, &p)) return -1;
  // Written as a negated comparison so that a NaN scale is refused as well.
  if (!(scale > 0) || !std::isfinite(scale) || !std::isfinite(angle) ||
      !std::isfinite(offset_x) || !std::isfinite(offset_y))
    return 0;
  // The corners are ordered before the transform is built, because x1 and y1 also anchor the
  // pattern.
  if (x2 < x1) std::swap(x1, x2);
  if (y2 < y1) std::swap(y1, y2);
  internal::Rect area = internal::BoundsOf({{double(x1), double(y1)}, {double(x2), double(y2)}},
                                           p.target);
  if (area.Empty()) return 0;
  double cx = (double(x1) + x2) / 2, cy = (double(y1) + y2) / 2;
  double c = std::cos(angle), s = std::sin(angle);
  // The pattern's origin sits at the offset, so the image is read from minus it.
  // Repetition wraps any offset, so keep it small for the fixed-point transform.
  double ox = -std::fmod(offset_x, p.width), oy = -std::fmod(offset_y, p.height);
  internal::Sampling sm;
  // Rotates and scales about the rectangle's centre. At scale 1 and angle 0 it reduces to x - x1 +
  // ox: with offset 70 and width 32, ox is -6, so column x1 reads -6, which wraps to 26.
  sm.transform = internal::Affine(c / scale, s / scale, (cx - x1 - c * cx - s * cy) / scale + ox,
                                  -s / scale, c / scale, (cy - y1 + s * cx - c * cy) / scale + oy);
  sm.repeat = PIXMAN_REPEAT_NORMAL;
  sm.bilinear = internal::Bilinear();
  internal::DrawSampled(p.target, area, *p.image, sm, nullptr, p.blend);
  return 0;
}

}  // namespace platform
