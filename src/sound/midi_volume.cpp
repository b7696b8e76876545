/*
 * Both fades work in system volume, subtract 110, scale by 1.27 and truncate, and Adjust then
 * bends the result for the data version.
 */
#include "sound/midi_volume.h"

#include <algorithm>

#include "sound/sound_levels.h"

namespace midi_volume {
namespace {

constexpr double kScale = 1.27;
constexpr int32_t kOffset = 110;
constexpr int32_t kFullRange = 127;

}  // namespace

// T is at least 1: fade frames are never below 0, so the total is never below 1.
int32_t FadeOut(int32_t left, int32_t total, int32_t fade_out_from, int32_t data_version) {
  const double t = std::max(total, 1);
  // From volume 100, a finished fade gives -12.7 - 127, truncated to -139; Adjust turns that into
  // -69 for older data and -125 for newer.
  const double v = (fade_out_from - kOffset) * kScale - (t - left) * kFullRange / t;
  return Adjust(static_cast<int32_t>(v), data_version);
}

int32_t FadeIn(int32_t left, int32_t total, int32_t volume, int32_t fade_in_from, int32_t data_version) {
  const int32_t t = std::max(total, 1);
  // The division is done in integers, so the remainder is dropped before the sum: 100 x 1 / 31
  // counts as 3.
  const double rest = static_cast<double>(int64_t{fade_in_from} * left / t);
  const double v = ((t - left) / static_cast<double>(t) * volume + rest - kOffset) * kScale;
  return Adjust(static_cast<int32_t>(v), data_version);
}

int32_t Adjust(int32_t value, int32_t data_version) {
  if (data_version <= sound_levels::kLouderScaleDataVersion) return value <= 0 ? value / 2 : value;
  return value < -kOffset ? value - (value + kOffset) / 2 : value;
}

}  // namespace midi_volume
