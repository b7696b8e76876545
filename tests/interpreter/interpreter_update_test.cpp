// The per-frame update: waits, children, the command budget, the picking and ending of
// events.
#include <functional>

#include "catalogue/format_text.h"
#include "catalogue/localize.h"
#include "interpreter_fixture.h"

namespace {

using test_support::NormalVariable;
using test_support::ScriptBuilder;

// Checks what Update does with a script in one frame: hold it, let it go on, run a called child
// first, or stop it when the command budget is spent. StartProbe loads a script that adds 1 to
// variable 0, so that variable tells whether a frame let the script through. AddEvent fills the
// global map for the tests that pick events, end them and look up characters. Much of the state is
// global, so the tests over waits, frame steps and ended events call ResetState at each turn, lest
// one case hold or change the next.
class InterpreterUpdateTest : public test_support::InterpreterTest {
 protected:
  // A map event's script whose first line is a probe of variable 0.
  void StartProbe(Game_EventInterpreter& interpreter) {
    ScriptBuilder b;
    b.Probe(0);
    Start(interpreter, b.Build());
  }
  // The reference points into the vector Map.Events, so adding another event can invalidate it
  // unless room was reserved beforehand.
  static Game_Event& AddEvent(int32_t id) {
    Game_Event& event = Map.Events.emplace_back();
    event.Id = id;
    // Its one page counts as applied, so a refresh keeps what the test sets.
    event.ActivePageIndex = 0;
    return event;
  }
};

// Two updates show that the wait does not run out by itself; the third, after `off`, must reach
// the probe in that same frame.
TEST_F(InterpreterUpdateTest, EachWaitHoldsUntilItsCauseEnds) {
  struct Case {
    const char* name;
    // `on` sets up the wait and `off` ends its cause, in the interpreter or in the global state.
    // For routes and scrolling, `off` leaves the interpreter's own wait fields alone, since
    // clearing those is Update's work.
    std::function<void(Game_EventInterpreter&)> on, off;
  };
  const Case cases[] = {
      {"download", [](auto& i) { i.DownloadWait = 1; }, [](auto& i) { i.DownloadWait = 0; }},
      {"message", [](auto& i) { i.MessageWait = 1; }, [](auto& i) { i.MessageWait = 0; }},
      {"transition the scripts wait for",
       [](auto&) {
         Screen.TransitionRunning = 1;
         // `off` clears only TransitionRunning, so this flag stays 1 and the case also shows that
         // it holds nothing once the transition is over.
         Screen.TransitionWait = 1;
       },
       [](auto&) { Screen.TransitionRunning = 0; }},
      {"transition through black",
       [](auto&) {
         Screen.TransitionRunning = 1;
         // Here `off` leaves TransitionRunning at 1: a transition that is neither waited for nor
         // passing through black does not stop scripts.
         Screen.TransitionBlackout = 1;
       },
       [](auto&) { Screen.TransitionBlackout = 0; }},
      {"route of the hero",
       [](auto& i) {
         i.OwnCommands.insert(i.OwnCommands.begin(), Command({201, -2}));
         i.CurrentCommandLine = 0;
         i.CurrentLine = 1;
         i.RouteWaitTarget = -2;
         Player.ForcedRoute = 1;
       },
       [](auto&) { Player.ForcedRoute = 0; }},
      {"route of party member 1",
       [](auto& i) {
         i.OwnCommands.insert(i.OwnCommands.begin(), Command({201, -4}));
         i.CurrentCommandLine = 0;
         i.CurrentLine = 1;
         i.RouteWaitTarget = -4;
         // Targets count down from -3 for party member 0, so -4 is Party[1].
         Player.Party[1].ForcedRoute = 1;
       },
       [](auto&) { Player.Party[1].ForcedRoute = 0; }},
      {"all routes",
       [](auto& i) {
         i.RouteWaitAll = 1;
         // The moving event is not the interpreter's own, which shows that the wait covers other
         // characters' routes too.
         AddEvent(4).ForcedRoute = 1;
       },
       [](auto&) { Map.Events[0].ForcedRoute = 0; }},
      {"scroll",
       [](auto& i) {
         i.ScrollWait = 1;
         Map.ScrollRemainY = 8;
       },
       [](auto&) { Map.ScrollRemainY = 0; }},
      {"key", [](auto& i) { i.KeyWait = 1; }, [](auto& i) { i.KeyWait = 0; }},
      {"key counter", [](auto& i) { i.KeyWaitCounter = 2; }, [](auto& i) { i.KeyWaitCounter = 0; }},
      {"back to the title", [](auto&) { Screen.SceneState = 0; }, [](auto&) { Screen.SceneState = 1; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetState();
    Game_EventInterpreter interpreter;
    StartProbe(interpreter);
    c.on(interpreter);
    interpreter.Update();
    interpreter.Update();
    EXPECT_EQ(Var(0), 0);
    c.off(interpreter);
    interpreter.Update();
    EXPECT_EQ(Var(0), 1);
    // These three are the interpreter's own wait fields. They must be back at rest once the cause
    // has ended, or a later route or scroll would hold a script that never asked to wait for it.
    EXPECT_EQ(interpreter.RouteWaitTarget, Game_EventInterpreter::kNoRouteWaitTarget);
    EXPECT_EQ(interpreter.RouteWaitAll, 0);
    EXPECT_EQ(interpreter.ScrollWait, 0);
  }
}

TEST_F(InterpreterUpdateTest, WaitFramesCountDownByTheFrameStep) {
  // With step 1 the count goes 3, 2, 1, 0 and holds three frames. With step 2 it is used up in the
  // second frame, since 3 - 2 leaves 1 and the next step passes zero.
  for (auto [factor, waiting_frames] : {std::pair{1, 3}, std::pair{2, 2}}) {
    ResetState();
    FrameFactor = factor;
    Game_EventInterpreter interpreter;
    StartProbe(interpreter);
    interpreter.WaitFrames = 3;
    int frames = 0;
    // The bound of 10 keeps a wait that never ends from hanging the test.
    while (Var(0) == 0 && frames < 10) {
      interpreter.Update();
      ++frames;
    }
    // The last update is the one that runs the probe, so it is not a waiting frame.
    EXPECT_EQ(frames - 1, waiting_frames) << "frame step " << factor;
  }
}

// No event 77 is on the map, so there is no route whose end could release the script; the wait
// must drop by itself.
TEST_F(InterpreterUpdateTest, RouteWaitOnACharacterThatIsNotThereEndsAtOnce) {
  Game_EventInterpreter interpreter;
  StartProbe(interpreter);
  interpreter.OwnCommands.insert(interpreter.OwnCommands.begin(), Command({201, 77}));
  interpreter.CurrentLine = 1;
  interpreter.RouteWaitTarget = 77;
  interpreter.Update();
  EXPECT_EQ(Var(0), 1);
  EXPECT_EQ(interpreter.RouteWaitTarget, Game_EventInterpreter::kNoRouteWaitTarget);
}

TEST_F(InterpreterUpdateTest, AFinishedChildReturnsItsValueAndTheCallerGoesOnInTheSameFrame) {
  CommonEventTable.resize(3);
  VariableStore.CommonSelfNumbers.assign(3, std::vector<int32_t>(100, 0));
  VariableStore.CommonSelfStrings.assign(3, std::vector<std::string>(5));
  VariableStore.CommonSelfStrings[2][0] = "hi";
  struct Case {
    int32_t source, target;
  };
  // A source is 15'000'000 plus 100 times the common event plus the self variable. 15'000'204 is
  // self variable 4 of event 2, a number; 15'000'205 is self variable 5, which is read from that
  // event's string 0. The targets are normal variable 7 and string variable 1.
  for (const Case& c : {Case{15'000'204, NormalVariable(7)}, Case{15'000'205, 3'000'001}}) {
    Game_EventInterpreter caller;
    ScriptBuilder b;
    b.Probe(1);
    Start(caller, b.Build());
    caller.ReturnTarget = c.target;
    caller.ReturnSource = c.source;
    Game_EventInterpreter& child = caller.Children.Append();
    child.Parent = &caller;
    ScriptBuilder called;
    // The called list leaves 42 in self variable 4 of common event 2, which the first case hands
    // back to the caller.
    called.Add({210000, 15'000'204, 42, 0}).Operands(
        {Game_EventOperand::CommonSelf(2, 4, 1), Game_EventOperand::OwnInteger(2), Game_EventOperand::OwnInteger(3)});
    child.OwnCommands = called.Build();
    child.StartList(Game_CommandListRef::Own(), 0, 2);
    // One update does it all: the child runs to its end, the result is stored, the child is
    // removed and the caller's probe runs.
    caller.Update();
    EXPECT_TRUE(caller.Children.empty());
    // Cleared after use, so that a later child without a return value stores nothing.
    EXPECT_EQ(caller.ReturnTarget, 0);
    EXPECT_EQ(caller.ReturnSource, 0);
  }
  EXPECT_EQ(Var(7), 42);
  ASSERT_GE(VariableStore.Strings.size(), 2u);
  EXPECT_EQ(VariableStore.Strings[1], "hi");
  // Two callers with one update each, so each probe ran exactly once.
  EXPECT_EQ(Var(1), 2);
}

TEST_F(InterpreterUpdateTest, ARunningChildHoldsItsCaller) {
  Game_EventInterpreter caller;
  StartProbe(caller);
  Game_EventInterpreter& child = caller.Children.Append();
  child.Parent = &caller;
  ScriptBuilder b;
  b.Probe(2);
  child.OwnCommands = b.Build();
  child.StartList(Game_CommandListRef::Own(), 0, -1);
  // The child rests in the first frame and keeps its caller from running. In the second it
  // finishes, and the caller follows in the same frame, so variables 2 and 0 both become 1.
  child.WaitFrames = 1;
  caller.Update();
  EXPECT_EQ(Vars(3), (std::vector<int32_t>{0, 0, 0}));
  caller.Update();
  EXPECT_EQ(Vars(3), (std::vector<int32_t>{1, 0, 1}));
}

TEST_F(InterpreterUpdateTest, TheBudgetIsReportedOnceAndTheInterpreterRestsThreeFrames) {
  ScriptBuilder b;
  b.Loop().Probe(0, 1).LoopEnd();
  Game_EventInterpreter interpreter;
  Start(interpreter, b.Build());
  Screen.RunningInterpreter = nullptr;
  const std::string budget = Localize("1フレームあたりの処理が500万回を越えました！ 無限ループに入った疑いがあります");
  for (int frame_step : {1, 2}) {
    SCOPED_TRACE(frame_step);
    FrameFactor = frame_step;
    // Elapsed times are 16 and 20 ms at step 1, 32 and 37 ms at step 2. The limit for the extra
    // line about frame time is 17 ms per step, so the first time of each pair stays below it and
    // the second goes over.
    for (int64_t elapsed_ms : {16 * frame_step, 17 * frame_step + 3}) {
      // Starts 1000 commands short of the budget, so the endless loop reaches it quickly.
      Screen.CommandCounter = Game_EventInterpreter::kCommandBudget - 1000;
      // The counter runs in microseconds; setting the stored time back makes the frame look as
      // long as the case needs.
      Screen.UpdateTimes[0] = platform::GetNowHiPerformanceCount() - elapsed_ms * 1000;
      // Drops the rest left by the turn before, which would keep the loop from running.
      interpreter.WaitFrames = 0;
      interpreter.Update();
      const std::vector<ReportedError> reports = TakeReportedErrorsForTest();
      ASSERT_EQ(reports.size(), 1u);
      EXPECT_EQ(reports[0].first, budget);
      const std::string frame_time =
          elapsed_ms >= 17 * frame_step
              ? FormatText(Localize("1フレームの処理時間が %d msになっています、1フレームの処理はなるべく%dms以下にしてください"),
                           elapsed_ms, 16 * frame_step)
              : std::string();
      EXPECT_EQ(reports[0].second, frame_time);
      EXPECT_EQ(reports[0].third, FormatEventLocation());
      EXPECT_EQ(Screen.CommandCounter, 0);
      // The frame of the report already counts as rest: 2 is left at step 1 and 1 at step 2.
      EXPECT_EQ(interpreter.WaitFrames, 3 - frame_step);
    }
  }
  // At frame step 1 the report's frame is the first of three frames of rest; the loop
  // runs again in the fourth.
  FrameFactor = 1;
  interpreter.WaitFrames = 2;
  const int32_t before = Var(0);
  for (int frame = 0; frame < 2; ++frame) {
    Screen.CommandCounter = 0;
    interpreter.Update();
  }
  EXPECT_EQ(Var(0), before);
  EXPECT_TRUE(TakeReportedErrorsForTest().empty());
  // Ten commands short: the loop gets far enough to raise variable 0 before the budget ends it
  // again.
  Screen.CommandCounter = Game_EventInterpreter::kCommandBudget - 10;
  interpreter.Update();
  EXPECT_GT(Var(0), before);
  EXPECT_EQ(TakeReportedErrorsForTest().size(), 1u);
}

TEST_F(InterpreterUpdateTest, ADatabaseMissIsReportedWithTheLineAfterItsCommand) {
  ScriptBuilder b;
  b.Add({1002}).Probe(0);
  Game_EventInterpreter interpreter;
  Start(interpreter, b.Build());
  interpreter.CommonEventId = 4;
  // Raised by hand in place of a real failed read; Update has to report it, clear it and still run
  // the script to its probe.
  DatabaseErrorFlag = 1;
  interpreter.Update();
  const std::vector<ReportedError> reports = TakeReportedErrorsForTest();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].first, FormatText(Localize("Ev%d Common%d Line%d DBの存在しない部分を読みに行こうとしました"), 0, 4, 0));
  EXPECT_EQ(reports[0].second, "");
  EXPECT_EQ(reports[0].third, "");
  EXPECT_EQ(DatabaseErrorFlag, 0);
  EXPECT_EQ(Var(0), 1);
}

TEST_F(InterpreterUpdateTest, NothingRunsInAFrameThatLoadedASave) {
  Game_EventInterpreter interpreter;
  StartProbe(interpreter);
  SaveLoadedByEvent = 1;
  interpreter.Update();
  EXPECT_EQ(Var(0), 0);
  // No command was even counted, so the frame ended before the script was touched.
  EXPECT_EQ(Screen.CommandCounter, 0);
}

TEST_F(InterpreterUpdateTest, TheMainInterpreterPicksReservedThenRequestedThenAutomaticEvents) {
  CommonEventTable.resize(4);
  for (int32_t n = 0; n < 4; ++n) CommonEventTable[n].Number = n;
  // The low hex digit is the start type, 1 automatic and 2 parallel; the high one is the
  // comparison, 0 for greater and 2 for equal.
  CommonEventTable[1].StartByte = 0x21;  // automatic, variable 5 == 1
  CommonEventTable[1].ConditionVariable = NormalVariable(5);
  CommonEventTable[1].ConditionValue = 1;
  CommonEventTable[2].StartByte = 0x01;  // automatic, variable 5 > 0
  CommonEventTable[2].ConditionVariable = NormalVariable(5);
  CommonEventTable[2].ConditionValue = 0;
  CommonEventTable[3].StartByte = 0x22;  // parallel: never copied
  Game_EventInterpreter main;
  // Has to come after the table is filled, because Reset takes its copies of the automatic common
  // events from it. Events 1 and 2 qualify.
  main.Reset(1);
  ASSERT_EQ(main.AutoStartCopies.size(), 2u);

  // Room for all four events up front, since the references taken below must stay valid while more
  // are added.
  Map.Events.reserve(4);
  Game_Event& idle = AddEvent(3);
  Game_Event& erasing = AddEvent(4);
  erasing.StartRequest = 1;
  // An event with erase time left is passed over although it asks to start and stands earlier in
  // the list; its request remains.
  erasing.EraseDuration = 20;
  Game_Event& by_key = AddEvent(5);
  by_key.StartRequest = 1;
  by_key.RunningCommands = {Command({103}), Command({-1})};
  Game_Event& automatic = AddEvent(6);
  automatic.StartRequest = 1;
  automatic.StartType = 1;
  (void)idle;

  // A reservation outside the table is dropped; the first requesting event that is not
  // being erased starts, faces the hero and loses its request.
  Screen.ReservedCommonEvent = 9;
  Map.RefreshFlag = 1;
  // Same column, with the event at Y 4 and the hero at Y 0. Y grows downwards, so the event has to
  // turn up, from 4 to 8.
  Player.X = 10;
  by_key.X = 10;
  by_key.Y = 4;
  by_key.Direction = 4;
  main.PickNextEvent();
  EXPECT_EQ(Map.RefreshFlag, 0);
  EXPECT_EQ(Screen.ReservedCommonEvent, -1);
  EXPECT_EQ(main.CommandList, Game_CommandListRef::Own());
  EXPECT_EQ(main.MapEventId, 5);
  EXPECT_EQ(main.CommonEventId, -1);
  EXPECT_EQ(main.MapNumber, 1);
  EXPECT_EQ(main.OwnCommands.size(), 2u);
  EXPECT_EQ(by_key.StartRequest, 0);
  EXPECT_EQ(by_key.TurnedTowardHero, 1);
  EXPECT_EQ(by_key.DirectionBeforeStart, 4);
  EXPECT_EQ(by_key.Direction, 8);  // it stands below the hero
  EXPECT_EQ(erasing.StartRequest, 1);

  // A reservation comes first and keeps the map event id; an automatic event keeps
  // its request.
  main.MapEventId = 5;
  Screen.ReservedCommonEvent = 3;
  main.PickNextEvent();
  EXPECT_EQ(main.CommonEventId, 3);
  EXPECT_EQ(main.MapEventId, 5);
  EXPECT_EQ(Screen.ReservedCommonEvent, -1);
  // Frees the interpreter for another pick. Event 5 has spent its request and event 4 is being
  // erased, so event 6 is next.
  main.ClearRunState();
  main.PickNextEvent();
  EXPECT_EQ(main.MapEventId, 6);
  EXPECT_EQ(automatic.StartRequest, 1);

  // Automatic common events, in table order, when their condition holds.
  Map.Events.clear();
  // At 1 both conditions hold and the earlier table entry wins; at 2 only "greater than 0" holds;
  // at 0 neither does and nothing is picked.
  for (auto [value, expected] : {std::pair{1, 1}, std::pair{2, 2}, std::pair{0, -1}}) {
    main.ClearRunState();
    VariableStore.NumberSets[0][5] = value;
    main.PickNextEvent();
    EXPECT_EQ(main.CommonEventId, expected) << value;
    EXPECT_EQ(main.CommandList.IsSet(), expected != -1);
  }
}

// Only a top-level interpreter at depth 0 with no reset pending lets go of its map event. It
// clears the turned mark and forgets the id, and turns the event back only if a direction was
// remembered and the event's direction is not fixed.
TEST_F(InterpreterUpdateTest, EndingAnEventPutsBackTheDirectionOfAnEventThatFacedTheHero) {
  struct Case {
    const char* name;
    uint8_t top_level;
    int32_t depth;
    int32_t before;
    uint8_t fixed;
    uint8_t reset_pending;
    int32_t map_event_id;
    int16_t direction;
    uint8_t turned;
    // If the event is not on the map the id is kept, as the last case shows with 9.
    int32_t id_after;
  };
  const Case cases[] = {
      {"main interpreter", 1, 0, 8, 0, 0, 5, 8, 0, -1},
      {"not top-level", 0, 0, 8, 0, 0, 5, 2, 1, 5},
      {"called, depth 1", 1, 1, 8, 0, 0, 5, 2, 1, 5},
      {"no direction remembered", 1, 0, 0, 0, 0, 5, 2, 0, -1},
      {"direction fixed", 1, 0, 8, 1, 0, 5, 2, 0, -1},
      {"reset pending", 1, 0, 8, 0, 1, 5, 2, 1, 5},
      {"no such event", 1, 0, 8, 0, 0, 9, 2, 1, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetState();
    Game_Event& event = AddEvent(5);
    event.Direction = 2;
    event.TurnedTowardHero = 1;
    // The event now looks down (2); `before` is what it faced before it turned to the hero, with 0
    // meaning nothing remembered.
    event.DirectionBeforeStart = c.before;
    event.DirectionFixed = c.fixed;
    Screen.ResetPending = c.reset_pending;
    Game_EventInterpreter interpreter;
    StartProbe(interpreter);
    interpreter.TopLevel = c.top_level;
    interpreter.Depth = c.depth;
    interpreter.MapEventId = c.map_event_id;
    // An open loop with turns left: its records must be gone however the event ends, or the next
    // list would start with them.
    interpreter.LoopIndents = {0};
    interpreter.LoopCounters = {3};
    interpreter.EndEvent();
    EXPECT_FALSE(interpreter.CommandList.IsSet());
    EXPECT_EQ(interpreter.CurrentLine, -1);
    EXPECT_TRUE(interpreter.LoopIndents.empty());
    EXPECT_TRUE(interpreter.LoopCounters.empty());
    EXPECT_EQ(event.Direction, c.direction);
    EXPECT_EQ(event.TurnedTowardHero, c.turned);
    EXPECT_EQ(interpreter.MapEventId, c.id_after);
  }
}

TEST_F(InterpreterUpdateTest, CharactersByTargetValue) {
  AddEvent(0);
  AddEvent(7);
  VariableStore.NumberSets[0][3] = 7;
  Game_EventInterpreter interpreter;
  StartProbe(interpreter);
  interpreter.MapEventId = 7;
  EXPECT_EQ(interpreter.ResolveCharacter(-2), &Player);
  EXPECT_EQ(interpreter.ResolveCharacter(-3), &Player.Party[0]);
  // Party members run from -3 to -7, the index being -3 minus the value: -7 gives 4, and -8 is
  // past the last.
  EXPECT_EQ(interpreter.ResolveCharacter(-7), &Player.Party[4]);
  EXPECT_EQ(interpreter.ResolveCharacter(-8), nullptr);
  // A huge negative value must fail the range check too, not turn into an index.
  EXPECT_EQ(interpreter.ResolveCharacter(INT32_MIN + 1), nullptr);
  // -1 means the interpreter's own map event. It is found by id, so id 7 gives the second entry.
  EXPECT_EQ(interpreter.ResolveCharacter(-1), &Map.Events[1]);
  EXPECT_EQ(interpreter.ResolveCharacter(0), &Map.Events[0]);
  // A variable number is resolved first: variable 3 holds 7, hence event 7.
  EXPECT_EQ(interpreter.ResolveCharacter(NormalVariable(3)), &Map.Events[1]);
  EXPECT_EQ(interpreter.ResolveCharacter(8), nullptr);
  interpreter.MapEventId = -1;
  EXPECT_EQ(interpreter.ResolveCharacter(-1), nullptr);
  interpreter.MapEventId = 3;
  // An own event that is not on the map gives null, just as having none does.
  EXPECT_EQ(interpreter.ResolveCharacter(-1), nullptr);
}

}  // namespace
