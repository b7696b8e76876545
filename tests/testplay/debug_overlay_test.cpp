// The caption a drawn frame keeps: the title with key hints once the game runs.
#include "testplay/debug_overlay.h"

#include <gtest/gtest.h>

#include <string>

#include "catalogue/localize.h"
#include "data/game_settings.h"
#include "platform/system.h"
#include "platform/testing.h"
#include "shell/game_screen.h"
#include "shell/game_system_state.h"
#include "shell/shell_globals.h"

namespace {

class DebugOverlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Game_Settings::SetDefaults();
    Game_Settings::SetString(kSettingStringTitle, "Demo");
    Game_Settings::SetString(kSettingStringTitlePlus, "Ver.2");
    Screen = Game_Screen();
    ResetDebugOverlay();
    LanguageIndex = 0;
  }
  void TearDown() override {
    LanguageIndex = 1;
    SoftModeFlag = 0;
    Screen = Game_Screen();
    Game_Settings::SetDefaults();
    ResetDebugOverlay();
  }
};

TEST_F(DebugOverlayTest, PlainCaptionReplacesTheStartUpCaptionOnce) {
  platform::SetWindowCaption("start-up");
  Screen.InfoMode = kInfoModeRebuildPlain;
  DrawDebugOverlay();
  EXPECT_EQ(platform::WindowCaption(), "DemoVer.2 　　 F4:画面変更 / F8:情報変更");
  EXPECT_EQ(Screen.InfoMode, kInfoModePlain);
  // Rebuilt only when the mode changes, not in every frame.
  platform::SetWindowCaption("elsewhere");
  DrawDebugOverlay();
  EXPECT_EQ(platform::WindowCaption(), "elsewhere");
}

TEST_F(DebugOverlayTest, LockStateAndSoftwareModeShowWhenTheyApply) {
  const struct {
    int lock_allowed, lock, soft;
    const char* caption;
  } cases[] = {
      {1, 1, 0, "DemoVer.2 　　 F4:画面変更 / F8:情報変更 / F9:カーソルロック[ON]"},
      {1, 0, 0, "DemoVer.2 　　 F4:画面変更 / F8:情報変更 / F9:カーソルロック[OFF]"},
      {2, 1, 0, "DemoVer.2 　　 F4:画面変更 / F8:情報変更"},
      {0, 1, 1, "DemoVer.2 　【ソフトウェアモード】　 F4:画面変更 / F8:情報変更"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.caption);
    Screen.CursorLockAllowed = c.lock_allowed;
    Screen.CursorLock = c.lock;
    SoftModeFlag = c.soft;
    Screen.InfoMode = kInfoModeRebuildPlain;
    DrawDebugOverlay();
    EXPECT_EQ(platform::WindowCaption(), c.caption);
  }
}

TEST_F(DebugOverlayTest, DrawRateIsTheFramesDrawnInTheLastSecond) {
  platform::testing::SetClockMicroseconds(0);
  // 20 frames a second for two and a half seconds: each full second holds 20 draws.
  for (int i = 0; i < 50; ++i) {
    DrawDebugOverlay();
    platform::testing::AdvanceClockMicroseconds(50000);
  }
  EXPECT_EQ(SystemState.DrawFps, 20);
}

}  // namespace
