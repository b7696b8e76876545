#pragma once
// The function keys at work on a started headless kit: keys go through the input layer,
// effects are read from the window state, the clipboard, the screen and system state
// and the files of a temporary game folder. Lists opened in test play are driven by an
// input script.

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "base/shell_globals.h"
#include "base/start_up_values.h"
#include "base/test_play_mode.h"
#include "catalogue/localize.h"
#include "data/game_settings.h"
#include "pictures/game_picture_list.h"
#include "platform/files.h"
#include "platform/fonts_testing.h"
#include "platform/graphics_testing.h"
#include "platform/system.h"
#include "platform/testing.h"
#include "state/game_input.h"
#include "state/game_input_fixture.h"
#include "state/game_screen.h"
#include "support/input_script_writer.h"
#include "support/temp_folder.h"
#include "testplay/debug_window.h"
#include "testplay/function_keys.h"

namespace testplay_test {

namespace key {
inline constexpr int kZ = 44;  // decide
inline constexpr int kCtrl = 29;
inline constexpr int kShift = 42;
inline constexpr int kF2 = 60, kF3 = 61, kF4 = 62, kF5 = 63, kF7 = 65, kF8 = 66, kF9 = 67, kF11 = 87, kF12 = 88;
inline constexpr int kScrollLock = 70;
inline constexpr int kPrintScreen = 183;
inline constexpr int kPause = 197;
inline constexpr int kWindows = 219;
inline constexpr int kUp = 200, kDown = 208;
}  // namespace key

class FunctionKeyTest : public InputStepTest {
 protected:
  void SetUp() override {
    InputStepTest::SetUp();
    platform::testing::ResetGraphics();
    ResetShellGlobals();
    Game_Settings::SetDefaults();
    Screen = Game_Screen();
    Screen.SceneState = 1;
    FrameModeSetting = 0;
    SystemState.FrameMode = 0;
    TileSize = 32;
    GameFolder = folder_.path();
    PictureList.Clear(true);
    ResetFunctionKeys();
    platform::SetWindowMode(true);
    platform::SetWindowStyle(platform::WindowStyle::kFramed);
    platform::SetWindowSizeRate(1.0);
    platform::SetWindowSizeHook(
        [](platform::WindowSizeEvent e) { WindowMaximised = e == platform::WindowSizeEvent::kMaximized ? 1 : 0; });
  }
  void TearDown() override {
    platform::testing::SetInputScript("");
    platform::testing::SetExitAfterFrames(0);
    FrameModeSetting = 0;
    platform::testing::StopDrawLog();
    if (DebugWindowOpen == 1) DestroyDebugWindow();
    PictureList.Clear(true);
    platform::SetWindowSizeHook(nullptr);
    platform::SetWindowMode(true);
    platform::SetWindowStyle(platform::WindowStyle::kFramed);
    platform::SetWindowSizeRate(1.0);
    platform::testing::SetDisplays({});
    ResetShellGlobals();
    Game_Settings::SetDefaults();
    Screen = Game_Screen();
    platform::SetCurrentFolder(previous_folder_);
    InputStepTest::TearDown();
  }

  // One frame's function-key step with the keys newly down, then the keys let go.
  static void Press(std::initializer_list<int> codes) {
    Keys(codes, true);
    Step();
    HandleFunctionKeys();
    Keys(codes, false);
    Step();
  }

  // Input lines by frames from now, with every key let go first; the lists read them
  // while they wait. A list that the script cannot end ends the run instead of hanging.
  void Script(const std::vector<std::pair<int, std::string>>& lines) {
    ReleaseAll();
    Step();
    Step();
    test_support::UseInputScript(folder_, lines);
    platform::testing::SetExitAfterFrames(static_cast<int>(platform::testing::HarnessFrames()) + kScriptFrameLimit);
  }
  static constexpr int kScriptFrameLimit = 400;

  test_support::TempFolder folder_;
  std::string previous_folder_ = platform::GetCurrentFolder();
};

// The lists in test play on a 640 x 480 screen, their texts in Japanese.
class TestPlayListTest : public FunctionKeyTest {
 protected:
  void SetUp() override {
    FunctionKeyTest::SetUp();
    TestPlayMode = 1;
    language_ = LanguageIndex.load();
    LanguageIndex = 0;
    platform::SetScreenMode(640, 480);
  }
  void TearDown() override {
    platform::testing::StopTextLog();
    platform::testing::StopDrawLog();
    LanguageIndex = language_;
    TestPlayMode = 0;
    ScreenWidth = 640;
    ScreenHeight = 480;
    ScreenScale = 1;
    platform::SetScreenMode(640, 480);
    FunctionKeyTest::TearDown();
  }

  int language_ = 1;
};

}  // namespace testplay_test
