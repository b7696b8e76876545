// Gaussian blur: two passes of one weighted row of samples, with the pixels beyond the
// edge taken as the edge pixel.

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/image_filters.h"
#include "platform/internal/filter_internal.h"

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

// One pass over `count` lines of `length` pixels; `step` walks along a line and
// `line_step` from one line to the next.
void BlurLines(uint32_t* pixels, int length, int count, size_t step, size_t line_step,
               const std::vector<int>& kernel) {
  int radius = static_cast<int>(kernel.size() / 2);
  std::vector<uint32_t> line(length);
  for (int n = 0; n < count; ++n) {
    uint32_t* base = pixels + n * line_step;
    for (int i = 0; i < length; ++i) line[i] = base[i * step];
    for (int i = 0; i < length; ++i) {
      uint64_t acc[4] = {32768, 32768, 32768, 32768};
      for (int k = -radius; k <= radius; ++k) {
        uint32_t p = line[std::clamp(i + k, 0, length - 1)];
        uint64_t w = static_cast<uint64_t>(kernel[k + radius]);
        acc[0] += w * (p >> 24);
        acc[1] += w * ((p >> 16) & 0xFF);
        acc[2] += w * ((p >> 8) & 0xFF);
        acc[3] += w * (p & 0xFF);
      }
      uint32_t a = static_cast<uint32_t>(std::min<uint64_t>(acc[0] >> 16, 255));
      auto c = [a](uint64_t v) { return static_cast<uint32_t>(std::min<uint64_t>(v >> 16, a)); };
      base[i * step] = (a << 24) | (c(acc[1]) << 16) | (c(acc[2]) << 8) | c(acc[3]);
    }
  }
}

}  // namespace

int FilterGaussianBlur(int image, int sample_width, int strength) {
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
