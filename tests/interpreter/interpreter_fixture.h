#pragma once
// A clean game state for interpreter tests: a map scene that runs, 100 normal
// variables, a report kit on which the player acknowledges every error at once, and
// helpers to run a built list.

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "base/error_report.h"
#include "base/event_location.h"
#include "base/start_up_values.h"
#include "catalogue/localize.h"
#include "data/database.h"
#include "interpreter/common_events.h"
#include "interpreter/game_event_interpreter.h"
#include "interpreter/game_variable_store.h"
#include "map/game_map.h"
#include "map/game_player.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/graphics.h"
#include "platform/graphics_testing.h"
#include "platform/input_testing.h"
#include "platform/testing.h"
#include "state/game_input.h"
#include "state/game_screen.h"
#include "state/game_system_state.h"
#include "support/acknowledging_report_kit.h"
#include "support/script_builder.h"
#include "support/temp_folder.h"

namespace test_support {

class InterpreterTest : public ::testing::Test {
 protected:
  static constexpr int kVariables = 100;

  void SetUp() override {
    old_folder_ = platform::GetCurrentFolder();
    ASSERT_TRUE(platform::SetCurrentFolder(folder_.path()));
    platform::SetScreenMode(640, 480);
    platform::testing::ResetGraphics();
    platform::testing::ResetInput();
    SetErrorReportKitForTest(&kit_);
    ResetState();
    TakeReportedErrorsForTest();
  }
  void TearDown() override {
    SetErrorReportKitForTest(nullptr);
    ResetState();
    Screen.SceneState = 0;
    platform::testing::ResetInput();
    platform::testing::ResetGraphics();
    platform::SetCurrentFolder(old_folder_);
  }

  static void ResetState() {
    Screen = Game_Screen();
    Screen.SceneState = 1;
    Map = Game_Map();
    Map.CurrentMapNumber = 1;
    Player = Game_Player();
    CommonEventTable.assign(1, Game_CommonEvent());
    VariableStore = Game_VariableStore();
    VariableStore.NumberSets[0].assign(kVariables, 0);
    SystemState.StringInputState = 0;
    SaveLoadedByEvent = 0;
    DatabaseErrorFlag = 0;
    FrameFactor = 1;
    RunningMapEventId = RunningCommonEventId = RunningLineNumber = 0;
  }

  static int32_t Var(int32_t n) { return VariableStore.NumberSets[0][n]; }
  static std::vector<int32_t> Vars(int32_t count) {
    return std::vector<int32_t>(VariableStore.NumberSets[0].begin(), VariableStore.NumberSets[0].begin() + count);
  }

  static Game_EventCommand Command(std::vector<int32_t> ints) {
    Game_EventCommand c;
    c.Ints = std::move(ints);
    return c;
  }

  // Runs `list` once as map event 0's script: every command in its ordinary form.
  static void RunAsMapEvent(std::vector<Game_EventCommand> list) {
    Game_EventInterpreter interpreter;
    Start(interpreter, std::move(list));
    interpreter.ExecuteCommands();
  }
  // Runs `list` once as common event 0, prepared as every common event is.
  static void RunPrepared(std::vector<Game_EventCommand> list) {
    CommonEventTable.assign(1, Game_CommonEvent());
    CommonEventTable[0].Commands = std::move(list);
    PrepareCommonEventJumps();
    Game_EventInterpreter interpreter;
    interpreter.StartList(Game_CommandListRef::CommonEvent(0), -1, 0);
    interpreter.ExecuteCommands();
  }

  // Map events of these ids on the current map, each with a one-page definition (also
  // in the map data, where lookups by definition find it) and a script of its own.
  static void AddMapEvents(std::initializer_list<int32_t> ids) {
    for (int32_t id : ids) {
      Game_MapEventData definition;
      definition.Id = id;
      definition.Pages.resize(1);
      Map.Data.Events.push_back(definition);
      Map.Events.emplace_back(Map.CurrentMapNumber, definition);
      Map.Events.back().RunningCommands = ScriptBuilder().Comment().Build();
    }
  }

  // Starts `list` in `interpreter` as map event 0's script.
  static void Start(Game_EventInterpreter& interpreter, std::vector<Game_EventCommand> list) {
    interpreter.OwnCommands = std::move(list);
    interpreter.StartList(Game_CommandListRef::Own(), 0, -1);
  }

  TempFolder folder_;
  std::string old_folder_;
  AcknowledgingReportKit kit_;
};

}  // namespace test_support
