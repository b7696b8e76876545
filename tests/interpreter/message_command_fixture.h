#pragma once
// Scripts that talk to the player, run by a real interpreter against the real message
// and choice windows: the window tests' screen, fonts and images, a map scene that
// runs, 100 normal variables and a report kit on which the player acknowledges at once.

#include <gtest/gtest.h>

#include <vector>

#include "base/error_report.h"
#include "interpreter/common_events.h"
#include "interpreter/game_variable_store.h"
#include "map/game_map.h"
#include "support/acknowledging_report_kit.h"
#include "support/script_builder.h"
#include "text/window_fixture.h"

namespace test_support {

class MessageCommandTest : public text_test::WindowTest {
 protected:
  static constexpr int kVariables = 100;

  void SetUp() override {
    WindowTest::SetUp();
    SetErrorReportKitForTest(&kit_);
    Screen.SceneState = 1;
    Map = Game_Map();
    Map.CurrentMapNumber = 1;
    CommonEventTable.assign(1, Game_CommonEvent());
    VariableStore.NumberSets[0].assign(kVariables, 0);
    SaveLoadedByEvent = 0;
    message_.LoadCursorImage();
    choice_.LoadSkin();
    TakeReportedErrorsForTest();
  }
  void TearDown() override {
    SetErrorReportKitForTest(nullptr);
    Map = Game_Map();
    CommonEventTable.assign(1, Game_CommonEvent());
    VariableStore = Game_VariableStore();
    WindowTest::TearDown();
  }

  static int32_t Var(int32_t n) { return VariableStore.NumberSets[0][static_cast<size_t>(n)]; }

  // Starts `list` as map event 0's script.
  static void Start(Game_EventInterpreter& interpreter, std::vector<Game_EventCommand> list) {
    interpreter.OwnCommands = std::move(list);
    interpreter.StartList(Game_CommandListRef::Own(), 0, -1);
  }

  // One frame as the scene runs it: the script, then the choice and message windows.
  void Step(Game_EventInterpreter& interpreter) {
    interpreter.Update();
    Frame();
  }

  // Frames until the choice window takes input (at most `limit`).
  void StepUntilChoiceTakesInput(Game_EventInterpreter& interpreter, int limit = 200) {
    for (int i = 0; i < limit && Screen.ChoiceCursor == -1; ++i) {
      ClearInput();
      Step(interpreter);
    }
    ASSERT_NE(Screen.ChoiceCursor, -1);
    PlayedEffects();
  }

  AcknowledgingReportKit kit_;
};

}  // namespace test_support
