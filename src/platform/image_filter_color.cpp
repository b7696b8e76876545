// The colour filters that map each channel on its own: invert and levels.

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "platform/image_filters.h"
#include "platform/internal/filter_internal.h"
#include "platform/internal/graphics_internal.h"
#include "platform/presentation.h"

namespace platform {
namespace internal {

bool FilterAreaOf(int handle, FilterArea* out) {
  if (handle == kBackScreen) {
    FrameView frame = BackBuffer();
    if (!frame.pixels) return false;
    *out = {frame.pixels, frame.width, frame.height, frame.stride};
    return true;
  }
  Image* image = FindImage(handle);
  if (!image) return false;
  Rect area = image->Area();
  if (area.Empty()) return false;
  Surface& s = image->surface();
  out->pixels = s.pixels.data() + static_cast<size_t>(area.y) * s.width + area.x;
  out->width = area.w;
  out->height = area.h;
  out->stride = s.width;
  return true;
}

uint32_t Unpremultiply(uint32_t p) {
  uint32_t a = p >> 24;
  if (a == 255 || a == 0) return p;
  auto un = [a](uint32_t c) { return std::min<uint32_t>(255, (c * 255 + a / 2) / a); };
  return (a << 24) | (un((p >> 16) & 0xFF) << 16) | (un((p >> 8) & 0xFF) << 8) | un(p & 0xFF);
}

uint32_t Premultiply(uint32_t p) {
  uint32_t a = p >> 24;
  if (a == 255) return p;
  auto mul = [a](uint32_t c) { return (c * a + 127) / 255; };
  return (a << 24) | (mul((p >> 16) & 0xFF) << 16) | (mul((p >> 8) & 0xFF) << 8) | mul(p & 0xFF);
}

namespace {

// Runs f on the straight colour of every visible pixel, keeping its alpha. Opaque
// pixels are their own straight colour; the others need divisions, so their results
// are kept by pixel value.
template <class F>
int ForEachColour(int handle, F f) {
  FilterArea area;
  if (!FilterAreaOf(handle, &area)) return -1;
  // Results by pixel value, one slot per hash; alpha 0 marks an empty slot, and such
  // pixels are never looked up.
  constexpr size_t kSlots = 4096;
  std::vector<uint32_t> seen(kSlots, 0), result(kSlots, 0);
  for (int y = 0; y < area.height; ++y) {
    uint32_t* row = area.pixels + static_cast<size_t>(y) * area.stride;
    for (int x = 0; x < area.width; ++x) {
      uint32_t p = row[x];
      if ((p >> 24) == 0) continue;
      if ((p >> 24) == 0xFF) {
        int rgb[3] = {static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF),
                      static_cast<int>(p & 0xFF)};
        f(rgb);
        row[x] = 0xFF000000u | (static_cast<uint32_t>(rgb[0]) << 16) | (static_cast<uint32_t>(rgb[1]) << 8) |
                 static_cast<uint32_t>(rgb[2]);
        continue;
      }
      size_t slot = ((p * 2654435761u) >> 20) & (kSlots - 1);
      if (seen[slot] == p) {
        row[x] = result[slot];
        continue;
      }
      seen[slot] = p;
      uint32_t s = Unpremultiply(p);
      int rgb[3] = {static_cast<int>((s >> 16) & 0xFF), static_cast<int>((s >> 8) & 0xFF),
                    static_cast<int>(s & 0xFF)};
      f(rgb);
      row[x] = result[slot] =
          Premultiply((s & 0xFF000000u) | (static_cast<uint32_t>(rgb[0]) << 16) |
                      (static_cast<uint32_t>(rgb[1]) << 8) | static_cast<uint32_t>(rgb[2]));
    }
  }
  return 0;
}

}  // namespace
}  // namespace internal

int FilterInvert(int image) {
  return internal::ForEachColour(image, [](int rgb[3]) {
    for (int i = 0; i < 3; ++i) rgb[i] = 255 - rgb[i];
  });
}

int FilterLevel(int image, int min, int max, int gamma, int out_min, int out_max) {
  min = std::clamp(min, 0, 255), max = std::clamp(max, 0, 255);
  out_min = std::clamp(out_min, 0, 255), out_max = std::clamp(out_max, 0, 255);
  double exponent = 100.0 / std::max(gamma, 1);
  std::array<int, 256> table;
  for (int v = 0; v < 256; ++v) {
    // Equal input levels make a step at that level rather than a division by zero.
    double t = max > min ? std::clamp((v - min) / double(max - min), 0.0, 1.0) : (v >= max ? 1.0 : 0.0);
    t = std::pow(t, exponent);
    table[v] = static_cast<int>(std::lround(out_min + t * (out_max - out_min)));
  }
  return internal::ForEachColour(image, [&](int rgb[3]) {
    for (int i = 0; i < 3; ++i) rgb[i] = table[rgb[i]];
  });
}

}  // namespace platform
