#pragma once
// Shared set-up of the screen-state and system-state tests: a small screen, a fresh
// drawing state and the start-up values put back after each test.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "base/start_up_values.h"
#include "base/text_encoding.h"
#include "data/game_settings.h"
#include "platform/graphics.h"
#include "platform/graphics_testing.h"
#include "platform/system.h"

namespace shell_test {

inline constexpr int kWidth = 64;
inline constexpr int kHeight = 48;

class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::SetScreenMode(kWidth, kHeight);
    platform::testing::ResetGraphics();
    ScreenWidth = kWidth;
    ScreenHeight = kHeight;
    ScreenScale = 1;
    TileSize = 32;
    FrameFactor = 1;
    FrameModeSetting = 0;
    CodePageIndex = 1;  // a started game may have left another code page behind
    data_version_ = Game_Settings::GetValue(kSettingValueDataVersion);
  }
  void TearDown() override {
    platform::testing::ResetGraphics();
    platform::SetScreenMode(640, 480);
    ScreenWidth = 640;
    ScreenHeight = 480;
    ScreenScale = 1;
    TileSize = 32;
    FrameFactor = 1;
    FrameModeSetting = 0;
    CodePageIndex = 1;
    Game_Settings::SetValue(kSettingValueDataVersion, data_version_);
  }

  static void FillBackScreen(int red, int green, int blue) {
    platform::SetDrawTarget(platform::kBackScreen);
    platform::SetBlendMode(platform::kBlendNone, 255);
    platform::SetDrawBrightness(255, 255, 255);
    platform::DrawBox(0, 0, kWidth, kHeight, platform::ColorOf(red, green, blue), true);
  }
  static uint32_t BackPixel(int x, int y) {
    return platform::testing::ReadBackScreenPixels()[static_cast<size_t>(y) * kWidth + x];
  }
  static bool ImageAlive(int handle) {
    int w = 0, h = 0;
    return platform::GetImageSize(handle, &w, &h) == 0;
  }

 private:
  int16_t data_version_ = 0;
};

}  // namespace shell_test
