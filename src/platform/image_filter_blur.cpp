// Gaussian blur: two passes of one weighted row of samples, with the pixels beyond the
// edge taken as the edge pixel.

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/image_filters.h"
#include "platform/internal/filter_internal.h"
#include "platform/internal/graphics_internal.h"

namespace platform {
namespace {

// Weights in 1/65536, summing to 65536.
std::vector<int> Kernel(int radius, double sigma) {
  std::vector<double> w(2 * radius + 1);
  double sum = 0;
  for (int i = -radius; i <= radius; ++i) sum += w[i + radius] = std::exp(-(i * i) / (2 * sigma * sigma));
  std::vector<int> k(w.size());
  int total = 0;
  for (size_t i = 0; i < w.size(); ++i) total += k[i] = static_cast<int>(std::lround(w[i] / sum * 65536));
  k[radius] += 65536 - total;
  return k;
}

// A pixel's four channels as two 64-bit words with 32 bits per channel, so one
// multiplication weighs two channels: blue and red, green and alpha.
inline uint64_t LowPair(uint32_t p) { return (p & 0xFFu) | (static_cast<uint64_t>(p & 0xFF0000u) << 16); }
inline uint64_t HighPair(uint32_t p) {
  return ((p >> 8) & 0xFFu) | (static_cast<uint64_t>((p >> 24) & 0xFFu) << 32);
}

// Weighted sums (in 1/65536) back into a pixel.
inline uint32_t Unpair(uint64_t lo, uint64_t hi) {
  uint32_t b = static_cast<uint32_t>(lo >> 16) & 0xFF, r = static_cast<uint32_t>(lo >> 48) & 0xFF;
  uint32_t g = static_cast<uint32_t>(hi >> 16) & 0xFF, a = static_cast<uint32_t>(hi >> 48) & 0xFF;
  // Rounding may lift a colour a step above its alpha; premultiplied it may not be.
  r = std::min(r, a), g = std::min(g, a), b = std::min(b, a);
  return (a << 24) | (r << 16) | (g << 8) | b;
}

// One pass over `count` lines of `length` pixels; `step` walks along a line and
// `line_step` from one line to the next. The line is copied with its edge pixels
// repeated `radius` times on each side, so the sums need no bounds checks.
void BlurLines(uint32_t* pixels, int length, int count, size_t step, size_t line_step,
               const std::vector<int>& kernel) {
  const int radius = static_cast<int>(kernel.size() / 2);
  const int taps = static_cast<int>(kernel.size());
  const size_t padded = static_cast<size_t>(length) + 2 * radius;
  std::vector<uint64_t> low(padded), high(padded);
  for (int n = 0; n < count; ++n) {
    uint32_t* base = pixels + n * line_step;
    for (size_t i = 0; i < padded; ++i) {
      int at = std::clamp(static_cast<int>(i) - radius, 0, length - 1);
      uint32_t p = base[at * step];
      low[i] = LowPair(p);
      high[i] = HighPair(p);
    }
    for (int i = 0; i < length; ++i) {
      // Weights sum to 65536 and channels are at most 255: each channel's sum stays
      // below 2^24 and never reaches its neighbour.
      uint64_t lo = 0x0000800000008000ull, hi = 0x0000800000008000ull;
      for (int k = 0; k < taps; ++k) {
        uint64_t w = static_cast<uint64_t>(kernel[k]);
        lo += low[i + k] * w;
        hi += high[i + k] * w;
      }
      base[i * step] = Unpair(lo, hi);
    }
  }
}

}  // namespace

int FilterGaussianBlur(int image, int sample_width, int strength) {
  internal::LogDraw("FilterGaussianBlur", {double(image), double(sample_width), double(strength)});
  internal::FilterArea area;
  if (!internal::FilterAreaOf(image, &area)) return -1;
  if (strength <= 0) return 0;
  double sigma = strength / 100.0;
  int radius = std::min(std::clamp(sample_width, 2, 32) / 2, static_cast<int>(std::ceil(3 * sigma)));
  radius = std::max(radius, 1);
  std::vector<int> kernel = Kernel(radius, sigma);
  BlurLines(area.pixels, area.width, area.height, 1, area.stride, kernel);
  BlurLines(area.pixels, area.height, area.width, area.stride, 1, kernel);
  return 0;
}

}  // namespace platform
