/*
 * Picks the screen for a game's size, snapping to the supported list first when asked and only
 * then scaling, and turns a frame rate into a whole-number step.
 */
#include "base/screen_size.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int32_t kSmallScreenWidth = 320;
constexpr int32_t kSmallScreenHeight = 240;
constexpr int32_t kSmallScreenScale = 2;

ScreenSizeChoice Scaled(int32_t width, int32_t height) {
  ScreenSizeChoice choice;
  choice.scale = width == kSmallScreenWidth && height == kSmallScreenHeight ? kSmallScreenScale : 1;
  choice.width = width * choice.scale;
  choice.height = height * choice.scale;
  return choice;
}

SupportedScreenSize NearestSupportedSize(int32_t width, int32_t height) {
  SupportedScreenSize best = kSupportedScreenSizes[0];
  int64_t best_distance = INT64_MAX;
  for (const SupportedScreenSize& size : kSupportedScreenSizes) {
    int64_t distance = std::llabs(int64_t{size.width} - width) + std::llabs(int64_t{size.height} - height);
    // Strictly less keeps the earlier entry on a tie: 851 x 480 is 3 away from both 848 x 480 and
    // 854 x 480 and gets 848.
    if (distance < best_distance) {
      best = size;
      best_distance = distance;
    }
  }
  return best;
}

}  // namespace

ScreenSizeChoice ChooseScreenSize(int32_t game_width, int32_t game_height, bool snap) {
  if (!snap) return Scaled(game_width, game_height);
  SupportedScreenSize size = NearestSupportedSize(game_width, game_height);
  return Scaled(size.width, size.height);
}

int32_t FrameFactorFor(int8_t frames_per_second) {
  int32_t rate = std::max<int32_t>(frames_per_second, 1);
  // The division drops the remainder, so 25 gives 2 and 40 gives 1.
  return std::max<int32_t>(60 / rate, 1);
}
