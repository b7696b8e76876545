/*
 * Stateless integer and floating-point helpers; the integer interpolation and colour paths widen
 * to 64 bits first and narrow through SaturatingInt last.
 */
#include "pictures/picture_motion.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace picture_motion {

double ShownValue(double target, double start, int32_t remaining, int32_t duration) {
  if (remaining <= 0) return target;
  return target + (start - target) * remaining / std::max(1, duration);
}

int32_t ShownValue(int32_t target, int32_t start, int32_t remaining, int32_t duration) {
  if (remaining <= 0) return target;
  // Division drops the step's fraction, so the result leans toward the target: start 0, target 10,
  // 1 of 3 frames left gives -3, hence 7.
  const int64_t step = (int64_t{start} - target) * remaining / std::max(1, duration);
  return SaturatingInt(int64_t{target} + step);
}

int32_t SaturatingInt(double value) {
  // Clamping would let NaN through, and casting it to an integer is undefined.
  if (std::isnan(value)) return 0;
  constexpr double kLow = std::numeric_limits<int32_t>::min();
  constexpr double kHigh = std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(std::clamp(std::trunc(value), kLow, kHigh));
}

int32_t SaturatingInt(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

int32_t ColourTerm(int32_t percent, int32_t full) {
  // 50 % at full 255 gives -12750 / 100 = -127.
  return SaturatingInt((int64_t{percent} - 100) * full / 100);
}

std::array<int32_t, 3> ColourTerms(int32_t packed) {
  // 6579300 unpacks to 100, 100, 100, so all three terms are 0.
  return {ColourTerm(packed / 65536), ColourTerm(packed % 65536 / 256), ColourTerm(packed % 256)};
}

}  // namespace picture_motion
