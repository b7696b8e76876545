/*
 * Computes what one pass hands the filters from a fade's final and start values and its frames
 * left. Both steps treat left == total as a case without interpolation; otherwise they move
 * linearly from the start value (left near total) to the final value (left at 0). A step returned
 * early keeps apply false, and its other fields are then only defaults.
 */
#include "state/screen_filter_steps.h"

#include <algorithm>
#include <limits>

namespace {

// Values come from save files, so products are taken wide enough for any int32
// operands and brought back into range.
using Wide = __int128;

int32_t Saturate(Wide value) {
  constexpr Wide kLow = std::numeric_limits<int32_t>::min();
  constexpr Wide kHigh = std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(value < kLow ? kLow : (value > kHigh ? kHigh : value));
}

int32_t Faded(int32_t final_value, int32_t start_value, int32_t left, int32_t divisor) {
  Wide span = static_cast<Wide>(start_value) - final_value;
  // Multiplying before dividing keeps the fraction: from 100 to 0 with 3 of 10 frames left gives 0
  // + 100 * 3 / 10 = 30.
  return Saturate(final_value + span * left / divisor);
}

}  // namespace

int32_t NormaliseHue(int32_t mode, int32_t hue) {
  int64_t h = hue;
  if (mode == kHueRelative) {
    // One division finds the number of turns: -541 gives 1 + 360 / 360 = 2, so 179.
    if (h < -180) h += 360 * (1 + (-181 - h) / 360);
    if (h > 180) h -= 360 * (1 + (h - 181) / 360);
  } else if (mode == kHueAbsolute) {
    if (h < 0) h += 360 * (1 + (-1 - h) / 360);
    if (h > 360) h -= 360 * (1 + (h - 361) / 360);
  }
  return static_cast<int32_t>(h);
}

ColourStep ComputeColourStep(int32_t mode, int32_t hue, int32_t saturation, int32_t brightness,
                             int32_t hue_start, int32_t saturation_start, int32_t brightness_start,
                             int32_t left, int32_t total) {
  ColourStep step;
  if (left == total) {
    // With equal counts above 0 a non-absolute mode applies nothing; at 0 or below it applies the
    // final values unless all three are 0.
    bool settled = left <= 0 && (hue != 0 || saturation != 0 || brightness != 0);
    if (mode != kHueAbsolute && !settled) return step;
    step.hue = hue;
    step.saturation = saturation;
    step.brightness = brightness;
  } else {
    int32_t divisor = total >= 1 ? total : 1;
    step.hue = Faded(hue, hue_start, left, divisor);
    step.saturation = Faded(saturation, saturation_start, left, divisor);
    step.brightness = Faded(brightness, brightness_start, left, divisor);
  }
  step.apply = true;
  step.hue = NormaliseHue(mode, step.hue);
  return step;
}

BlurStep ComputeBlurStep(int32_t level, int32_t level_start, int32_t left, int32_t total) {
  BlurStep step;
  if (left == total) {
    if (left > 0 || level == 0) return step;
    step.strength = Saturate(static_cast<Wide>(level) * 100);
    step.sample_width = level > 8 ? 16 : 8;
  } else {
    Wide span = static_cast<Wide>(level_start) - level;
    // Level 10 to 2 with 5 of 10 frames left: 200 + 8 * 5 * 100 / 10 = 600.
    Wide strength = static_cast<Wide>(level) * 100 + span * left * 100 / std::max(total, 1);
    step.strength = Saturate(strength < kMaxFadingBlurStrength ? strength : kMaxFadingBlurStrength);
    step.sample_width = step.strength > 800 ? 16 : 8;
  }
  step.apply = true;
  return step;
}
