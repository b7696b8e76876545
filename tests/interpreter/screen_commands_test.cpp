// The screen, map and timing commands the dispatcher carries out itself.
#include <gtest/gtest.h>

#include "data/game_settings.h"
#include "data/japanese_messages.h"
#include "interpreter/event_call_stack.h"
#include "interpreter/main_interpreter.h"
#include "interpreter/screen_commands_testing.h"
#include "interpreter_fixture.h"
#include "map/game_tileset.h"

namespace test_support {
namespace {

// Runs the screen, map and timing commands from small scripts and checks what they write to the
// shared screen, map and system state. A probe command after the tested one sets a variable, which
// shows whether and on which frame the script got past it. Cases that need the interpreter's own
// fields, or several frames, start an interpreter themselves; the others run as a map event.
constexpr int32_t kProbe = 1;

class ScreenCommandsTest : public InterpreterTest {
 protected:
  void TearDown() override {
    // The hook holds references to a test's local variables and must not outlive it.
    SetEndGameForTest(nullptr);
    SystemState = Game_SystemState();
    RenewMainInterpreter(MainInterpreter);
    Game_Settings::SetValue(kSettingValueDataVersion, 0);
    Game_Settings::Utf8Flag = -1;
    InterpreterTest::TearDown();
  }

  // Frames until the probe after `list` runs, updating once per frame.
  static int32_t FramesUntilProbe(ScriptBuilder script) {
    Game_EventInterpreter interpreter;
    Start(interpreter, script.Probe(kProbe).Build());
    // Frames count from 1, so 1 means no wait at all. The limit makes a script that never reaches
    // its probe return -1 instead of hanging the test. The probe variable must be 0 on entry.
    for (int32_t frame = 1; frame <= 100; ++frame) {
      interpreter.Update();
      if (Var(kProbe) != 0) return frame;
    }
    return -1;
  }

  static Game_Event& AddEvent(int32_t id, size_t pages) {
    Game_MapEventData definition;
    definition.Id = id;
    definition.Pages.resize(pages);
    Map.Events.emplace_back(1, definition);
    Game_Event& event = Map.Events.back();
    // An event whose command list is empty cannot be started, so each event gets a comment command
    // by default.
    event.RunningCommands = ScriptBuilder().Comment().Build();
    return event;
  }
};

TEST_F(ScreenCommandsTest, WaitCountsSixtyHertzFrameUnits) {
  struct Case {
    int32_t frame_factor, frames, probe_frame;
  };
  // The probe runs on the frame after the wait. Seven units last seven frames at factor 1, so the
  // probe is on frame 8. At factor 2 each frame counts for two, seven units take four frames, and
  // the probe is on frame 5. Zero and negative waits pass at once.
  const Case cases[] = {{1, -5, 1}, {1, 0, 1}, {1, 7, 8}, {2, 7, 5}, {2, -5, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "F " << c.frame_factor << ", " << c.frames << " frames");
    ResetState();
    FrameFactor = c.frame_factor;
    EXPECT_EQ(FramesUntilProbe(ScriptBuilder().Add({180, c.frames})), c.probe_frame);
  }
}

TEST_F(ScreenCommandsTest, WaitReadsItsVariableOnce) {
  // A random number read twice could wait for a negative draw's second value.
  VariableStore.NumberSets[0][5] = 9;
  RunAsMapEvent(ScriptBuilder().Add({180, NormalVariable(5)}).Build());
  Game_EventInterpreter interpreter;
  // The number 8000009 draws a random value from 0 to 9, so only the bounds can be checked.
  Start(interpreter, ScriptBuilder().Add({180, 8000009}).Build());
  interpreter.ExecuteCommands();
  EXPECT_GE(interpreter.WaitFrames, 0);
  EXPECT_LE(interpreter.WaitFrames, 9);
}

TEST_F(ScreenCommandsTest, ReserveACommonEvent) {
  CommonEventTable.assign(13, Game_CommonEvent());
  struct Case {
    int32_t running, number, reserved;
  };
  // Numbers around 600100 are relative to the running common event: 600090 in event 3 means 3 - 10
  // = -7 and becomes 0, and 600200 means 103 and becomes 12, the last of the 13. Numbers from
  // 500000 are absolute and are not clamped.
  const Case cases[] = {
      {12, 600100, 12},        // the running common event itself
      {3, 600090, 0},          // before the first: clamped
      {3, 600200, 12},         // past the last: clamped
      {3, 500007, 7},          {3, 599999, 99999},  // past the table: dropped when it is picked
      {3, NormalVariable(6), 12},  // holds INT32_MAX
  };
  VariableStore.NumberSets[0][6] = INT32_MAX;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    Screen.ReservedCommonEvent = -1;
    Game_EventInterpreter interpreter;
    interpreter.OwnCommands = ScriptBuilder().Add({211, c.number}).Build();
    // The running event's number is passed here because the relative numbers are counted from it.
    interpreter.StartList(Game_CommandListRef::Own(), -1, c.running);
    interpreter.ExecuteCommands();
    EXPECT_EQ(Screen.ReservedCommonEvent, c.reserved);
  }
}

TEST_F(ScreenCommandsTest, ReserveAMapEventOnlyWhenItCanStart) {
  AddEvent(7, 3);
  Game_Event& erased = AddEvent(8, 3);
  erased.EraseDuration = 10;
  Game_Event& empty = AddEvent(9, 3);
  empty.RunningCommands.clear();
  struct Case {
    int32_t id, page;
    uint8_t requested;
  };
  // Three pages make 0 to 2 valid. Event 8 is being erased, event 9 has no commands and event 6
  // does not exist, so only event 7 with page 2 is requested.
  const Case cases[] = {{7, 9, 0}, {7, 3, 0}, {7, 2, 1}, {8, 0, 0}, {9, 0, 0}, {6, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "event " << c.id << " page " << c.page);
    for (Game_Event& event : Map.Events) event.StartRequest = 0;
    RunAsMapEvent(ScriptBuilder().Add({211, c.id, c.page}).Build());
    Game_Event* event = Map.EventById(c.id);
    if (event != nullptr) {
      EXPECT_EQ(event->StartRequest, c.requested);
    }
  }
  // A small number means a map event and leaves the common event reservation alone.
  EXPECT_EQ(Screen.ReservedCommonEvent, -1);
}

TEST_F(ScreenCommandsTest, TileFlags) {
  Map.Flags.assign(64, 0);
  // The saved flags differ from the working ones, so the restore at the end of the test is
  // visible.
  Map.SavedFlags.assign(64, 5);
  // From 1,000,000 on the number names a variable that holds the index itself.
  const int32_t index_variable = NormalVariable(10);
  struct Case {
    const char* name;
    int32_t data_version, utf8, tile_mode, number, variable, index;
  };
  // In the older layout, indexes from 16 on are moved up by 16, so 16 lands on 32, and 48 lands on
  // 64, just past the table. Only newer data in UTF-8 uses the index unmoved. Tile mode 1 adds one
  // instead: 3 becomes 4, and the unknown chip's position 0 becomes 1.
  const Case cases[] = {
      {"chip 8, the base image's first tile", 0, 0, 0, 8, 0, 32},
      {"chip -11, autotile 8", 0, 0, 0, -11, 0, 8},
      {"index 3", 0, 0, 0, index_variable, 3, 3},
      {"index 16 skips the older layout's gap", 0, 0, 0, index_variable, 16, 32},
      {"index 16, newer data in code-page text", 230, 0, 0, index_variable, 16, 32},
      {"index 16, newer data in UTF-8", 230, 1, 0, index_variable, 16, 16},
      {"tile mode 1", 0, 0, 1, index_variable, 3, 4},
      {"past the table", 0, 0, 0, index_variable, 48, -1},
      {"below the table", 0, 0, 0, index_variable, -1, -1},
      {"no such chip: reported, position 0", 0, 0, 1, -5, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Map.Flags.assign(64, 0);
    Screen.TilemapRefresh = 0;
    Game_Settings::SetValue(kSettingValueDataVersion, static_cast<int16_t>(c.data_version));
    Game_Settings::Utf8Flag = c.utf8;
    SystemState.CustomTileImages = c.tile_mode;
    VariableStore.NumberSets[0][10] = c.variable;
    RunAsMapEvent(ScriptBuilder().Add({240, c.number, 0x4F}).Build());
    // The whole table is compared, so a write to a second entry would be caught as well. An index
    // of -1 expects no change.
    std::vector<int32_t> want(64, 0);
    if (c.index >= 0) want[static_cast<size_t>(c.index)] = 0x4F;
    EXPECT_EQ(Map.Flags, want);
    // The refresh is requested even when the index falls outside the table and nothing is written.
    EXPECT_EQ(Screen.TilemapRefresh, 1);
  }
  // This number copies all the saved flags back over the working ones.
  RunAsMapEvent(ScriptBuilder().Add({240, -1000000, 0x4F}).Build());
  EXPECT_EQ(Map.Flags, std::vector<int32_t>(64, 5));
}

TEST_F(ScreenCommandsTest, SwitchTheTileset) {
  Map.TileSets.assign(2, Game_Tileset());
  Map.TileSets[1].ImageNames[0] = "base.png";
  Map.TileSets[1].ImageNames[31] = "auto31.png";
  Map.TileSets[1].Flags.assign(40, 0x10);
  Map.TileSets[1].Tags.assign(40, 4);
  // One number below and one past the two tilesets; both are ignored and request no refresh.
  for (int32_t t : {-1, 2}) {
    RunAsMapEvent(ScriptBuilder().Add({241, t}).Build());
    EXPECT_EQ(Screen.TilemapRefresh, 0);
  }
  SystemState.CustomTileImages = 1;
  Screen.TilemapRedraw = 0;
  RunAsMapEvent(ScriptBuilder().Add({241, 1}).Build());
  EXPECT_EQ(Map.Tileset.ImageNames[0], "base.png");
  EXPECT_EQ(Map.ImageNames[31], "auto31.png");
  EXPECT_EQ(Map.Flags, Map.TileSets[1].Flags);
  // The saved flags change too, so a later restore returns to the new tileset's flags and not to
  // the old ones.
  EXPECT_EQ(Map.SavedFlags, Map.TileSets[1].Flags);
  EXPECT_EQ(Map.Tags, Map.TileSets[1].Tags);
  EXPECT_EQ(Screen.TilemapRefresh, 1);
  EXPECT_EQ(Screen.SpritesRefresh, 1);
  EXPECT_EQ(Screen.TilemapRedraw, 1);
}

TEST_F(ScreenCommandsTest, ShakeTheScreen) {
  // The lowest hex digit is the power and the next the speed, both as powers of two: 3 gives 8 and
  // 2 gives 4. The third digit is the mode, 0 for vertical and 1 for horizontal. The duration is
  // the given frames plus one, so 29 becomes 30.
  RunAsMapEvent(ScriptBuilder().Add({280, 0x023, 29}).Build());
  EXPECT_EQ(Map.ShakeY.Power, 8);
  EXPECT_EQ(Map.ShakeY.Speed, 4);
  EXPECT_EQ(Map.ShakeY.Direction, 1);
  EXPECT_EQ(Map.ShakeY.Duration, 30);
  EXPECT_EQ(Map.ShakeX.Duration, 0);
  RunAsMapEvent(ScriptBuilder().Add({280, 0x1F0, INT32_MAX - 1}).Build());  // 999,999 and up is a variable
  RunAsMapEvent(ScriptBuilder().Add({280, 0x1F0, 999999}).Build());
  EXPECT_EQ(Map.ShakeX.Power, 1);
  EXPECT_EQ(Map.ShakeX.Speed, 1 << 15);
  EXPECT_EQ(Map.ShakeX.Duration, 1000000);
  VariableStore.NumberSets[0][3] = INT32_MAX;
  RunAsMapEvent(ScriptBuilder().Add({280, 0x100, NormalVariable(3)}).Build());
  // Adding one would overflow here, so the duration stays at the largest value.
  EXPECT_EQ(Map.ShakeX.Duration, INT32_MAX);
  RunAsMapEvent(ScriptBuilder().Add({280, 0x355, 10}).Build());  // mode 3 does nothing
  EXPECT_EQ(Map.ShakeY.Duration, 30);
  // Mode 2 stops the shake in both directions, whatever the power and speed digits say.
  RunAsMapEvent(ScriptBuilder().Add({280, 0x2A3, 10}).Build());
  EXPECT_EQ(Map.ShakeX.Duration, 0);
  EXPECT_EQ(Map.ShakeY.Duration, 0);
}

TEST_F(ScreenCommandsTest, TransitionSettingAndHold) {
  // The low 16 bits are the frame count and bit 16 is the wait flag.
  RunAsMapEvent(ScriptBuilder().Add({160, -1, (1 << 16) | 0x10025}).Build());
  EXPECT_EQ(SystemState.TransitionNumber, -1);
  EXPECT_EQ(SystemState.TransitionFrames, 0x25);
  EXPECT_EQ(SystemState.TransitionFlag, 1);
  EXPECT_EQ(Screen.TransitionDuration, 0x25);
  EXPECT_EQ(Screen.TransitionWait, 1);
  VariableStore.NumberSets[0][4] = 90;
  // A further integer replaces the frame count in the option word, so 90 wins over 0x25.
  RunAsMapEvent(ScriptBuilder().Add({160, -1, 0x25, NormalVariable(4)}).Build());
  EXPECT_EQ(SystemState.TransitionFrames, 90);
  EXPECT_EQ(SystemState.TransitionFlag, 0);

  Screen.MakeTransitionBuffers();
  // The hold waits for an open message window. The script stays on the command until the window
  // closes, and only then is the screen held and the probe reached.
  Screen.WindowOpen = 1;
  Game_EventInterpreter interpreter;
  Start(interpreter, ScriptBuilder().Add({161}).Probe(kProbe).Build());
  interpreter.Update();
  EXPECT_EQ(Screen.ScreenHeld, 0);
  EXPECT_EQ(Var(kProbe), 0);
  Screen.WindowOpen = 0;
  interpreter.Update();
  EXPECT_EQ(Screen.ScreenHeld, 1);
  EXPECT_EQ(Var(kProbe), 1);
}

TEST_F(ScreenCommandsTest, TitleAndEndOfTheGame) {
  RunAsMapEvent(ScriptBuilder().Add({174}).Probe(kProbe).Build());
  EXPECT_EQ(Screen.SceneState, 0);
  EXPECT_EQ(Screen.TitleReturnKind, 2);
  EXPECT_EQ(Var(kProbe), 0);

  // Starts from a running scene, so the hook can tell that the state was already set to -1 when it
  // was called.
  Screen.SceneState = 1;
  int ends = 0;
  SetEndGameForTest([&] {
    ++ends;
    EXPECT_EQ(Screen.SceneState, -1);
  });
  RunAsMapEvent(ScriptBuilder().Add({175}).Probe(kProbe).Build());
  EXPECT_EQ(ends, 1);
  // Like the return to the title, ending the game stops the script before its next command.
  EXPECT_EQ(Var(kProbe), 0);
}

TEST_F(ScreenCommandsTest, FreezeAndUnfreezeTheMap) {
  Screen.MakeTransitionBuffers();
  platform::SetDrawTarget(platform::kBackScreen);
  // Paints the back screen in a known colour, which the freeze must copy into the still image.
  platform::DrawBox(0, 0, 640, 480, 0xFFC80A0A, true);
  RunAsMapEvent(ScriptBuilder().Add({177}).Build());
  EXPECT_EQ(SystemState.MapVisible, 0);
  const std::vector<uint32_t> still = platform::testing::ReadImagePixels(Screen.StillScreen);
  ASSERT_EQ(still.size(), 640u * 480u);
  // Takes the centre pixel, row 240 and column 320, and masks off the alpha byte, which is not
  // part of the check.
  EXPECT_EQ(still[240 * 640 + 320] & 0xFFFFFF, 0xC80A0Au);
  RunAsMapEvent(ScriptBuilder().Add({178}).Build());
  EXPECT_EQ(SystemState.MapVisible, 1);
}

TEST_F(ScreenCommandsTest, SmallFlagCommands) {
  RunAsMapEvent(ScriptBuilder().Add({230}).Build());
  EXPECT_EQ(SystemState.MovesDuringEvents, 1);
  RunAsMapEvent(ScriptBuilder().Add({231}).Build());
  EXPECT_EQ(SystemState.MovesDuringEvents, 0);
  Game_EventInterpreter interpreter;
  Start(interpreter, ScriptBuilder().Add({202}).Build());
  interpreter.ExecuteCommands();
  EXPECT_EQ(interpreter.RouteWaitAll, 1);
}

TEST_F(ScreenCommandsTest, RemovedSpeechIsReportedAndSkipped) {
  // The reports are compared as Japanese text, so the messages must be in that language while the
  // script runs.
  JapaneseMessages japanese;
  RunAsMapEvent(ScriptBuilder().Add({141}).Probe(kProbe).Build());
  const std::vector<ReportedError> reports = TakeReportedErrorsForTest();
  ASSERT_EQ(reports.size(), 1u);
  // Searching backwards from position 0 only matches at the start, so this checks the beginning
  // and leaves the rest of the line open.
  EXPECT_EQ(reports[0].first.rfind("【合成音声】＜エラー＞", 0), 0u);
  EXPECT_EQ(reports[0].second, "この処理は実行されません。");
  EXPECT_EQ(reports[0].third.rfind("処理地点:【マップEv 0 ", 0), 0u);
  EXPECT_EQ(Var(kProbe), 1);
}

TEST_F(ScreenCommandsTest, CallerChainOfTheRunningScript) {
  Game_EventInterpreter outer;
  outer.CommonEventId = 4;
  outer.MapEventId = -1;
  Game_EventInterpreter& inner = outer.Children.Append();
  // The chain is followed through the parent pointers, which the test links by hand.
  inner.Parent = &outer;
  inner.CommonEventId = 9;
  inner.MapEventId = -1;
  Screen.RunningInterpreter = &inner;
  // Reading this string number builds the caller chain of the running interpreter, with the
  // outermost script first, so 4 comes before 9.
  const std::string chain = VariableStore.GetString(9900055);
  EXPECT_EQ(chain, BuildCallStackText(&inner, false));
  EXPECT_LT(chain.find("4"), chain.find("9"));
  // The pointer refers to a local interpreter and must be cleared before that goes out of scope.
  Screen.RunningInterpreter = nullptr;
}

}  // namespace
}  // namespace test_support
