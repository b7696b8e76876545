// Pattern images and the threshold draw of transitions.

#include <algorithm>
#include <vector>

#include "platform/internal/graphics_internal.h"
#include "platform/transitions.h"

namespace platform {
namespace {

// The weights add up to 1000, so white stays 255, while pure red gives 255 * 299 / 1000, which is
// 76.
uint8_t GreyOf(uint32_t premultiplied) {
  // The colour as it shows over black, so transparent parts count as dark.
  return static_cast<uint8_t>((((premultiplied >> 16) & 0xFF) * 299 + ((premultiplied >> 8) & 0xFF) * 587 +
                               (premultiplied & 0xFF) * 114) /
                              1000);
}

// Visibility 0..255 of a pixel with pattern grey g at a threshold and range: the
// threshold is spread over -range..255, so that 0 shows every pixel and 255 none.
uint8_t Visibility(int grey, int threshold, int range) {
  // Threshold 128 with range 64 gives 160 - 64 = 96. Grey 96 and below is then hidden, 160 and
  // above is fully shown, and grey 128 gets 32 * 255 / 64 = 127. The range is a divisor, so it
  // must be at least 1.
  int shifted = threshold * (255 + range) / 255 - range;
  int v = (grey - shifted) * 255 / range;
  return static_cast<uint8_t>(std::clamp(v, 0, 255));
}

}  // namespace

int CreatePatternImageFromMemory(const void* data, size_t size) {
  int handle = CreateImageFromMemory(data, size);
  internal::Image* image = internal::FindImage(handle);
  if (!image) return -1;
  internal::Surface& s = image->surface();
  for (uint32_t& p : s.pixels) {
    uint32_t g = GreyOf(p);
    // The grey goes into all three colour channels at full opacity; DrawImageThroughPattern reads
    // just the lowest byte.
    p = 0xFF000000u | (g << 16) | (g << 8) | g;
  }
  s.has_alpha = false;
  return handle;
}

int LoadPatternImage(std::string_view path) {
  int handle = LoadImage(path);
  if (handle < 0) return -1;
  // Re-made through memory would read the file twice; convert in place instead.
  internal::Image* image = internal::FindImage(handle);
  internal::Surface& s = image->surface();
  for (uint32_t& p : s.pixels) {
    uint32_t g = GreyOf(p);
    // Must store grey the same way as CreatePatternImageFromMemory, since both kinds of handle are
    // drawn by the same code.
    p = 0xFF000000u | (g << 16) | (g << 8) | g;
  }
  s.has_alpha = false;
  return handle;
}

int DrawImageThroughPattern(int x, int y, int image_handle, int pattern_handle, int threshold, int range,
                            bool transparent) {
  internal::Image* image = internal::FindImage(image_handle);
  internal::Image* pattern = internal::FindImage(pattern_handle);
  internal::Target target;
  if (!image || !pattern || !internal::CurrentTarget(&target)) return -1;
  internal::Rect from = image->Area(), pat = pattern->Area();
  // The image's size divides below, and an empty pattern would have no pixel to read.
  if (from.Empty() || pat.Empty()) return -1;
  threshold = std::clamp(threshold, 0, 255);
  range = std::clamp(range, 1, 255);

  // The edges are worked out in 64 bits, because a position near the limit of int plus the size
  // would overflow.
  int64_t x1 = std::max<int64_t>(x, 0), y1 = std::max<int64_t>(y, 0);
  int64_t x2 = std::min<int64_t>(static_cast<int64_t>(x) + from.w, target.width);
  int64_t y2 = std::min<int64_t>(static_cast<int64_t>(y) + from.h, target.height);
  // An image wholly outside the target is no failure; there is just nothing to draw.
  if (x2 <= x1 || y2 <= y1) return 0;
  internal::Rect area{static_cast<int>(x1), static_cast<int>(y1), static_cast<int>(x2 - x1),
                      static_cast<int>(y2 - y1)};
  std::vector<uint8_t> coverage(static_cast<size_t>(area.w) * area.h);
  const internal::Surface& ps = pattern->surface();
  for (int r = 0; r < area.h; ++r) {
    int iy = static_cast<int>(area.y + r - y);  // row within the image
    // Scales the image row to a pattern row: row 150 of a 200-row image reads row 75 of a 100-row
    // pattern. As iy stays below from.h, the result stays inside the pattern's area.
    int py = pat.y + static_cast<int>(static_cast<int64_t>(iy) * pat.h / from.h);
    for (int c = 0; c < area.w; ++c) {
      int ix = static_cast<int>(area.x + c - x);
      int px = pat.x + static_cast<int>(static_cast<int64_t>(ix) * pat.w / from.w);
      uint8_t grey = ps.pixels[static_cast<size_t>(py) * ps.width + px] & 0xFF;
      coverage[static_cast<size_t>(r) * area.w + c] = Visibility(grey, threshold, range);
    }
  }
  std::vector<uint8_t> mask(coverage.size());
  if (internal::MaskCoverage(area, mask.data())) {
    for (size_t i = 0; i < coverage.size(); ++i) {
      // Adding 127 rounds to the nearest value: coverage 150 under mask 100 gives 59, not 58. A
      // mask of 255 leaves the coverage as it is, and 0 hides the pixel.
      coverage[i] = static_cast<uint8_t>((coverage[i] * mask[i] + 127) / 255);
    }
  }
  const internal::Surface& is = image->surface();
  // Starts at the image pixel that falls on the clipped area's corner: with x at -10, that is 10
  // columns into the image. Rows advance by the surface's width, as the image's area may be
  // narrower.
  const uint32_t* src =
      is.pixels.data() + static_cast<size_t>(from.y + (area.y - y)) * is.width + from.x + (area.x - x);
  internal::CombineOnto(target, area, src, is.width, coverage.data(),
                        internal::BlendFromContext(transparent && is.has_alpha));
  return 0;
}

}  // namespace platform
