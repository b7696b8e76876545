#pragma once
// A started kit with clean devices, the system state at its start values and the
// input record as the program starts it. Step() is one input step: message
// processing (when injected input arrives), then Game_Input::Update.

#include <gtest/gtest.h>

#include <initializer_list>

#include "base/error_report.h"
#include "base/start_up_values.h"
#include "interpreter/main_interpreter.h"
#include "platform/input.h"
#include "platform/input_testing.h"
#include "platform/system.h"
#include "platform/testing.h"
#include "state/game_input.h"
#include "state/game_input_replay.h"
#include "state/game_system_state.h"

class InputStepTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::testing::ResetHarness();
    platform::testing::ResetInput();
    ASSERT_EQ(platform::Start(), 0);
    SystemState = Game_SystemState();
    RenewMainInterpreter(MainInterpreter);
    ScreenWidth = 640;
    ScreenHeight = 480;
    ScreenScale = 1;
    FrameFactor = 1;
    ReplayPlaybackActive = 0;
    ReplayPlaybackEnded = 0;
    InputReplay = Game_InputReplay();
    Input = Game_Input();
    Game_Input::ResetControl();
    // The update remembers the last steps for the whole run: two empty active steps
    // leave nothing held in that memory and the window active in both.
    Step();
    Step();
    TakeReportedErrorsForTest();
  }
  void TearDown() override {
    ReplayPlaybackActive = 0;
    ReplayPlaybackEnded = 0;
    platform::testing::ResetInput();
    platform::testing::ResetHarness();
    platform::SetMouseVisible(true);
  }

  static void Step() {
    platform::ProcessMessages();
    Game_Input::Update();
  }
  static void Keys(std::initializer_list<int> codes, bool down) {
    for (int c : codes) platform::testing::InjectKey(c, down);
  }
  static void ReleaseAll() { platform::testing::ResetInput(); }
};
