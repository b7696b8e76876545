// Drawing text through the draw context: the edge and the body are composed into one
// image first, so that a translucent blend shows the text once, not edge through body.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fonts_testing.h"
#include "platform/internal/font_internal.h"
#include "platform/internal/graphics_internal.h"

namespace platform {
namespace internal {
namespace {

std::vector<testing::DrawnText>* g_text_log = nullptr;

uint8_t Mul255(uint32_t a, uint32_t b) { return static_cast<uint8_t>((a * b + 127) / 255); }

// One premultiplied pixel: the body's colour at coverage b over the edge's at e.
uint32_t ComposedPixel(uint32_t color, uint32_t edge_color, uint32_t b, uint32_t e) {
  auto channel = [](uint32_t c, int shift) { return (c >> shift) & 0xFF; };
  uint32_t a = b + e;
  if (a == 0) return 0;
  uint32_t r = Mul255(channel(color, 16), b) + Mul255(channel(edge_color, 16), e);
  uint32_t g = Mul255(channel(color, 8), b) + Mul255(channel(edge_color, 8), e);
  uint32_t bl = Mul255(channel(color, 0), b) + Mul255(channel(edge_color, 0), e);
  return (std::min(a, 255u) << 24) | (std::min(r, 255u) << 16) | (std::min(g, 255u) << 8) | std::min(bl, 255u);
}

// The text as premultiplied ARGB: the body over its edge.
void ComposeInto(const TextImage& text, uint32_t color, uint32_t edge_color, Surface* surface) {
  surface->width = text.width;
  surface->height = text.height;
  surface->has_alpha = true;
  const size_t count = static_cast<size_t>(text.width) * text.height;
  surface->pixels.resize(count);
  // Plain pointers: the planes and the pixels all hold `count` values.
  const uint8_t* body = text.body.data();
  uint32_t* out = surface->pixels.data();
  if (text.edge.empty()) {
    // Without an edge a pixel depends on its body coverage alone: 256 values, each
    // worked out once rather than once a pixel.
    uint32_t by_coverage[256];
    for (uint32_t b = 0; b < 256; ++b) by_coverage[b] = ComposedPixel(color, edge_color, b, 0);
    for (size_t i = 0; i < count; ++i) out[i] = by_coverage[body[i]];
    return;
  }
  const uint8_t* edge = text.edge.data();
  for (size_t i = 0; i < count; ++i) out[i] = ComposedPixel(color, edge_color, body[i], Mul255(edge[i], 255 - body[i]));
}

}  // namespace

std::shared_ptr<Surface> ComposeText(const TextImage& text, uint32_t color, uint32_t edge_color) {
  auto surface = std::make_shared<Surface>();
  ComposeInto(text, color, edge_color, surface.get());
  return surface;
}

namespace {

void Record(std::string_view text, double x, double y, int handle, uint32_t color, uint32_t edge_color) {
  if (g_text_log) g_text_log->push_back({std::string(text), x, y, handle, color, edge_color});
}

// Where an image of the given size with its top-left at (left, top) meets the target;
// false when it does not.
bool VisibleArea(const Target& target, int64_t left, int64_t top, int width, int height, Rect* area) {
  int64_t x1 = std::max<int64_t>(left, 0), y1 = std::max<int64_t>(top, 0);
  int64_t x2 = std::min<int64_t>(left + width, target.width);
  int64_t y2 = std::min<int64_t>(top + height, target.height);
  if (x2 <= x1 || y2 <= y1) return false;
  *area =
      Rect{static_cast<int>(x1), static_cast<int>(y1), static_cast<int>(x2 - x1), static_cast<int>(y2 - y1)};
  return true;
}

// Kept between draws: text is drawn a character at a time, and a mask rarely applies.
std::vector<uint8_t>& MaskBuffer() {
  static std::vector<uint8_t> buffer;
  return buffer;
}

// Blends the part `area` of the composed text whose top-left lies at (left, top);
// `view`, when given, is a pixman view of all of `pixels`.
void BlendComposed(const Target& target, const Rect& area, int64_t left, int64_t top, const Surface& pixels,
                   pixman_image_t* view = nullptr) {
  const int from_x = static_cast<int>(area.x - left), from_y = static_cast<int>(area.y - top);
  const uint32_t* src = pixels.pixels.data() + static_cast<size_t>(from_y) * pixels.width + from_x;
  std::vector<uint8_t>& mask = MaskBuffer();
  const size_t covered = static_cast<size_t>(area.w) * area.h;
  if (mask.size() < covered) mask.resize(covered);
  const uint8_t* coverage = MaskCoverage(area, mask.data()) ? mask.data() : nullptr;
  CombineOnto(target, area, src, pixels.width, coverage, BlendFromContext(true),
              SourceView{view, from_x, from_y});
}

// The newest lines drawn unzoomed, laid out and composed. A report's panel, or a
// window that draws the same text frame after frame, lays each line out once. A line
// is the same when its font, text, colours and wanted part are; longer texts are not
// kept, so that the memo stays small and quick to search. Drawing runs on the main
// thread only.
class ComposedLines {
 public:
  struct Line {
    uint64_t font = 0;  // the font's id; 0 while the line may match nothing
    std::string text;
    uint32_t color = 0, edge_color = 0;
    LineClip wanted;
    TextImage image;
    Surface pixels;
  };

  const Line& Get(FontData& font, std::string_view text, const LineClip& wanted, uint32_t color,
                  uint32_t edge_color) {
    for (const Line& line : lines_) {
      if (line.font == font.id() && line.color == color && line.edge_color == edge_color &&
          SameClip(line.wanted, wanted) && line.text == text) {
        return line;
      }
    }
    const bool kept = text.size() <= kLongestKeptText;
    Line& line = kept ? lines_[next_] : long_line_;
    if (kept) next_ = (next_ + 1) % kKeptLines;
    LayoutText(font, text, wanted, &line.image);
    ComposeInto(line.image, color, edge_color, &line.pixels);
    line.font = kept ? font.id() : 0;
    line.text.assign(kept ? text : std::string_view());
    line.color = color;
    line.edge_color = edge_color;
    line.wanted = wanted;
    return line;
  }

 private:
  static constexpr size_t kKeptLines = 8;
  static constexpr size_t kLongestKeptText = 512;

  static bool SameClip(const LineClip& a, const LineClip& b) {
    return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1;
  }

  Line lines_[kKeptLines];
  Line long_line_;
  size_t next_ = 0;
};

int DrawUnzoomed(FontData& font, int x, int y, std::string_view text, uint32_t color, uint32_t edge_color) {
  Target target;
  if (!CurrentTarget(&target)) return -1;
  Rect area;
  if (const GlyphImage* glyph = CachedGlyphImage(font, text, color, edge_color)) {
    if (!glyph->image) return 0;
    const Surface& pixels = glyph->image->surface();
    const int64_t left = static_cast<int64_t>(x) + glyph->left, top = static_cast<int64_t>(y) + glyph->top;
    if (VisibleArea(target, left, top, pixels.width, pixels.height, &area))
      BlendComposed(target, area, left, top, pixels, glyph->image->Pixman(false));
    return 0;
  }
  static ComposedLines lines;
  LineClip wanted{-static_cast<int64_t>(x), -static_cast<int64_t>(y), static_cast<int64_t>(target.width) - x,
                  static_cast<int64_t>(target.height) - y};
  const ComposedLines::Line& line = lines.Get(font, text, wanted, color, edge_color);
  const TextImage& image = line.image;
  if (image.width <= 0) return 0;
  const int64_t left = static_cast<int64_t>(x) + image.origin_x,
                top = static_cast<int64_t>(y) + image.origin_y;
  if (!VisibleArea(target, left, top, image.width, image.height, &area)) return 0;
  BlendComposed(target, area, left, top, line.pixels);
  return 0;
}

int DrawTransformed(FontData& font, double x, double y, double zoom_x, double zoom_y, double cx, double cy,
                    double angle, std::string_view text, uint32_t color, uint32_t edge_color) {
  Target target;
  if (!CurrentTarget(&target)) return -1;
  if (zoom_x == 0 || zoom_y == 0 || !std::isfinite(zoom_x) || !std::isfinite(zoom_y) ||
      !std::isfinite(angle) || !std::isfinite(x) || !std::isfinite(y)) {
    return 0;
  }
  double c = std::cos(angle), s = std::sin(angle);
  // Only the part of the line that lands on the target is laid out: the target's
  // corners taken back into line coordinates bound it.
  auto back = [&](double tx, double ty) {
    double du = c * (tx - x) + s * (ty - y), dv = -s * (tx - x) + c * (ty - y);
    return PointF{du / zoom_x + cx, dv / zoom_y + cy};
  };
  const PointF corners[] = {back(0, 0), back(target.width, 0), back(0, target.height),
                            back(target.width, target.height)};
  auto bound = [](double v) { return static_cast<int64_t>(std::clamp(v, -1e12, 1e12)); };
  LineClip wanted{INT64_MAX, INT64_MAX, INT64_MIN, INT64_MIN};
  for (const PointF& p : corners) {
    wanted.x0 = std::min(wanted.x0, bound(std::floor(p.x)) - 2);
    wanted.y0 = std::min(wanted.y0, bound(std::floor(p.y)) - 2);
    wanted.x1 = std::max(wanted.x1, bound(std::ceil(p.x)) + 2);
    wanted.y1 = std::max(wanted.y1, bound(std::ceil(p.y)) + 2);
  }
  TextImage image;
  LayoutText(font, text, wanted, &image);
  if (image.width <= 0) return 0;
  // Text-line point (u, v) -> target.
  auto forward = [&](double u, double v) {
    double du = (u - cx) * zoom_x, dv = (v - cy) * zoom_y;
    return PointF{x + c * du - s * dv, y + s * du + c * dv};
  };
  double l = image.origin_x, t = image.origin_y;
  double r = l + image.width, b = t + image.height;
  Rect area = BoundsOf({forward(l, t), forward(r, t), forward(l, b), forward(r, b)}, target);
  if (area.Empty()) return 0;
  // Target -> image pixel: the inverse of `forward`, less the image's origin.
  Sampling sampling;
  sampling.transform = Affine(c / zoom_x, s / zoom_x, cx - l - (c * x + s * y) / zoom_x, -s / zoom_y,
                              c / zoom_y, cy - t - (-s * x + c * y) / zoom_y);
  sampling.bilinear = Context().draw_mode == kDrawBilinear;
  Image source(ComposeText(image, color, edge_color), false, Rect{0, 0, image.width, image.height});
  DrawSampled(target, area, source, sampling, nullptr, BlendFromContext(true));
  return 0;
}

}  // namespace

int DrawUnzoomedText(FontData& font, int x, int y, std::string_view text, uint32_t color,
                     uint32_t edge_color) {
  return DrawUnzoomed(font, x, y, text, color, edge_color);
}

}  // namespace internal

using internal::FindFont;

int DrawFontString(int x, int y, std::string_view text, uint32_t color, int handle, uint32_t edge_color) {
  internal::FontData* font = FindFont(handle);
  if (!font) return -1;
  internal::Record(text, x, y, handle, color, edge_color);
  return internal::DrawUnzoomed(*font, x, y, text, color, edge_color);
}

int DrawFontStringZoomed(float x, float y, double zoom_x, double zoom_y, std::string_view text,
                         uint32_t color, int handle, uint32_t edge_color) {
  internal::FontData* font = FindFont(handle);
  if (!font) return -1;
  internal::Record(text, x, y, handle, color, edge_color);
  return internal::DrawTransformed(*font, x, y, zoom_x, zoom_y, 0, 0, 0, text, color, edge_color);
}

int DrawFontStringRotated(float x, float y, double zoom_x, double zoom_y, float cx, float cy, double angle,
                          std::string_view text, uint32_t color, int handle, uint32_t edge_color) {
  internal::FontData* font = FindFont(handle);
  if (!font) return -1;
  internal::Record(text, x, y, handle, color, edge_color);
  return internal::DrawTransformed(*font, x, y, zoom_x, zoom_y, cx, cy, angle, text, color, edge_color);
}

int DrawDefaultString(int x, int y, std::string_view text, uint32_t color, uint32_t edge_color) {
  internal::FontData* font = internal::DefaultFont();
  if (!font) return -1;
  internal::Record(text, x, y, 0, color, edge_color);
  return internal::DrawUnzoomed(*font, x, y, text, color, edge_color);
}

namespace testing {

void StartTextLog() {
  static std::vector<DrawnText> log;
  log.clear();
  internal::g_text_log = &log;
}

std::vector<DrawnText> TakeTextLog() {
  if (!internal::g_text_log) return {};
  std::vector<DrawnText> out = std::move(*internal::g_text_log);
  internal::g_text_log->clear();
  return out;
}

void StopTextLog() { internal::g_text_log = nullptr; }

}  // namespace testing
}  // namespace platform
