#pragma once
// The arithmetic of the screen filters' colour and blur steps: what one pass hands
// to the platform's image filters for the parameters of its fade.

#include <cstdint>

inline constexpr int32_t kHueRelative = 0;
inline constexpr int32_t kHueAbsolute = 1;
// A running blur fade never asks for more than this.
inline constexpr int32_t kMaxFadingBlurStrength = 1600;

struct ColourStep {
  bool apply = false;
  int32_t hue = 0;
  int32_t saturation = 0;
  int32_t brightness = 0;
};

struct BlurStep {
  bool apply = false;
  int32_t sample_width = 8;
  int32_t strength = 0;
};

// Relative hues land in -180..180, absolute ones in 0..360; another mode keeps the hue.
int32_t NormaliseHue(int32_t mode, int32_t hue);

// mode M, final H, S, B, start H0, S0, B0, frames left and total.
ColourStep ComputeColourStep(int32_t mode, int32_t hue, int32_t saturation, int32_t brightness,
                             int32_t hue_start, int32_t saturation_start, int32_t brightness_start,
                             int32_t left, int32_t total);

// Final level, start level, frames left and total.
BlurStep ComputeBlurStep(int32_t level, int32_t level_start, int32_t left, int32_t total);
