// Gaussian blur: two passes of one weighted row of samples, with the pixels beyond the
// edge taken as the edge pixel. A screen filter runs this every frame, so both passes
// work on whole rows of 16-bit channel lanes that the compiler turns into vector code:
// each row is weighed along into fixed-point channels, and each output row is then
// weighed from the weighed rows above and below it.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "platform/image_filters.h"
#include "platform/internal/filter_internal.h"
#include "platform/internal/vector_clones.h"

namespace platform {
namespace {

constexpr int kChannels = 4;
// Channels are held with 7 fraction bits, so that two of them still fit 16 bits
// when the two samples a symmetric weight shares are added before multiplying.
constexpr int kFractionBits = 7;
// Weights in 1/65536; a weight is multiplied in as the high half of a 16 x 16 bit
// product, so the largest one must stay below 65536.
constexpr int kWeightOne = 65536;
constexpr int kWeightMax = 65535;

// Weights in 1/65536, summing to 65536 (less one when a single weight would carry it
// all), symmetric around the middle.
std::vector<uint16_t> Kernel(int radius, double sigma) {
  std::vector<double> w(2 * radius + 1);
  double sum = 0;
  for (int i = -radius; i <= radius; ++i) sum += w[i + radius] = std::exp(-(i * i) / (2 * sigma * sigma));
  std::vector<int> k(w.size());
  int total = 0;
  for (size_t i = 0; i < w.size(); ++i) total += k[i] = static_cast<int>(std::lround(w[i] / sum * kWeightOne));
  k[radius] += kWeightOne - total;
  std::vector<uint16_t> kernel(k.size());
  for (size_t i = 0; i < k.size(); ++i) kernel[i] = static_cast<uint16_t>(std::clamp(k[i], 0, kWeightMax));
  return kernel;
}

inline uint16_t WeightedHigh(uint16_t sample, uint16_t weight) {
  return static_cast<uint16_t>((static_cast<uint32_t>(sample) * weight) >> 16);
}

// out[j] = the weighted sum of rows[k][j] over the taps; rows[k] and rows[taps-1-k]
// share a weight. Every term is truncated, so `start` adds back half a unit per term.
// Lanes go in blocks whose sums stay in vector registers through all the taps.
VECTOR_CLONES void WeighRows(const uint16_t* const* rows, const uint16_t* kernel, int taps, size_t lanes,
                             uint16_t* out) {
  constexpr size_t kBlock = 64;
  const int radius = taps / 2;
  const uint16_t start = static_cast<uint16_t>((radius + 1) / 2);
  const uint16_t centre = kernel[radius];
  size_t j = 0;
  for (; j + kBlock <= lanes; j += kBlock) {
    uint16_t sums[kBlock];
    const uint16_t* middle = rows[radius] + j;
    for (size_t i = 0; i < kBlock; ++i) sums[i] = static_cast<uint16_t>(start + WeightedHigh(middle[i], centre));
    for (int k = 0; k < radius; ++k) {
      const uint16_t* __restrict a = rows[k] + j;
      const uint16_t* __restrict b = rows[taps - 1 - k] + j;
      const uint16_t weight = kernel[k];
      for (size_t i = 0; i < kBlock; ++i) {
        sums[i] = static_cast<uint16_t>(sums[i] + WeightedHigh(static_cast<uint16_t>(a[i] + b[i]), weight));
      }
    }
    for (size_t i = 0; i < kBlock; ++i) out[j + i] = sums[i];
  }
  for (; j < lanes; ++j) {
    uint16_t sum = static_cast<uint16_t>(start + WeightedHigh(rows[radius][j], centre));
    for (int k = 0; k < radius; ++k) {
      sum = static_cast<uint16_t>(
          sum + WeightedHigh(static_cast<uint16_t>(rows[k][j] + rows[taps - 1 - k][j]), kernel[k]));
    }
    out[j] = sum;
  }
}

// Fixed-point channels back into premultiplied pixels.
VECTOR_CLONES void PackRow(const uint16_t* __restrict channels, int width, uint32_t* __restrict pixels) {
  constexpr uint16_t kHalf = 1 << (kFractionBits - 1);
  uint8_t* bytes = reinterpret_cast<uint8_t*>(pixels);
  const size_t lanes = static_cast<size_t>(width) * kChannels;
  // The weights sum to at most one, so no channel rounds above 255.
  for (size_t j = 0; j < lanes; ++j) bytes[j] = static_cast<uint8_t>((channels[j] + kHalf) >> kFractionBits);
  uint32_t all = 0xFF000000u;
  for (int x = 0; x < width; ++x) all &= pixels[x];
  if (all == 0xFF000000u) return;
  // Rounding may lift a colour a step above its alpha; premultiplied it may not be.
  for (int x = 0; x < width; ++x) {
    const uint32_t p = pixels[x], a = p >> 24;
    const uint32_t r = std::min((p >> 16) & 0xFF, a), g = std::min((p >> 8) & 0xFF, a), b = std::min(p & 0xFF, a);
    pixels[x] = (a << 24) | (r << 16) | (g << 8) | b;
  }
}

// One image row as fixed-point channels, with the edge pixels repeated `radius`
// times on each side.
VECTOR_CLONES void UnpackPaddedRow(const uint32_t* pixels, int width, int radius, uint16_t* out) {
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(pixels);
  uint16_t* inside = out + static_cast<size_t>(radius) * kChannels;
  const size_t lanes = static_cast<size_t>(width) * kChannels;
  for (size_t j = 0; j < lanes; ++j) inside[j] = static_cast<uint16_t>(bytes[j] << kFractionBits);
  const uint16_t* first = inside;
  const uint16_t* last = inside + lanes - kChannels;
  for (int i = 0; i < radius; ++i) {
    for (int c = 0; c < kChannels; ++c) {
      out[static_cast<size_t>(i) * kChannels + c] = first[c];
      inside[lanes + static_cast<size_t>(i) * kChannels + c] = last[c];
    }
  }
}

// The rows pass keeps only the rows the columns pass still needs: row y lives in slot
// y modulo the number of taps, and is overwritten only once no output row reaches it.
void Blur(const internal::FilterArea& area, const std::vector<uint16_t>& kernel) {
  const int taps = static_cast<int>(kernel.size());
  const int radius = taps / 2;
  const size_t lanes = static_cast<size_t>(area.width) * kChannels;
  std::vector<uint16_t> padded((static_cast<size_t>(area.width) + 2 * radius) * kChannels);
  std::vector<uint16_t> ring(lanes * taps), out(lanes);
  std::vector<const uint16_t*> rows(taps);
  auto slot = [&](int y) { return ring.data() + lanes * static_cast<size_t>(y % taps); };
  // Rows: each padded row's taps are the same buffer shifted by one pixel per tap.
  auto weigh_row = [&](int y) {
    UnpackPaddedRow(area.pixels + static_cast<size_t>(y) * area.stride, area.width, radius, padded.data());
    for (int k = 0; k < taps; ++k) rows[k] = padded.data() + static_cast<size_t>(k) * kChannels;
    WeighRows(rows.data(), kernel.data(), taps, lanes, slot(y));
  };
  int rows_done = 0;
  for (int y = 0; y < area.height; ++y) {
    for (const int needed = std::min(y + radius, area.height - 1); rows_done <= needed; ++rows_done) {
      weigh_row(rows_done);
    }
    // Columns: the taps of an output row are the weighed rows around it.
    for (int k = 0; k < taps; ++k) rows[k] = slot(std::clamp(y + k - radius, 0, area.height - 1));
    WeighRows(rows.data(), kernel.data(), taps, lanes, out.data());
    PackRow(out.data(), area.width, area.pixels + static_cast<size_t>(y) * area.stride);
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
  Blur(area, Kernel(radius, sigma));
  return 0;
}

}  // namespace platform
