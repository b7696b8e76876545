// Parallel common events: when a slot gets and loses its interpreter, how it restarts
// its common event each frame, and how slots share the frame's command budget.
#include "interpreter/game_parallel_common_event_slot.h"

#include "interpreter_fixture.h"

namespace {

using test_support::NormalVariable;
using test_support::ScriptBuilder;

class ParallelSlotTest : public test_support::InterpreterTest {
 protected:
  void SetUp() override {
    InterpreterTest::SetUp();
    ResizeCommonEventTable(4);
    VariableStore.GrowCommonSelfVariables(4);
    // 1 runs always, 2 while normal variable 5 is 1; each counts its runs.
    CommonEventTable[1].StartByte = 0x23;
    CommonEventTable[1].Commands = ScriptBuilder().AddOne(1).Build();
    CommonEventTable[2].StartByte = 0x22;
    CommonEventTable[2].ConditionVariable = NormalVariable(5);
    CommonEventTable[2].ConditionValue = 1;
    CommonEventTable[2].Commands = ScriptBuilder().AddOne(2).Build();
  }
  static Game_ParallelCommonEventSlot Slot(int32_t number) {
    Game_ParallelCommonEventSlot slot;
    slot.CommonEventNumber = number;
    slot.Refresh();
    return slot;
  }
};

TEST_F(ParallelSlotTest, RefreshGivesAnInterpreterOnlyWhileTheConditionHolds) {
  Game_ParallelCommonEventSlot always = Slot(1);
  ASSERT_NE(always.Interpreter, nullptr);
  const Game_EventInterpreter& fresh = *always.Interpreter;
  EXPECT_EQ(fresh.ParallelFlag, 1);
  EXPECT_EQ(fresh.TopLevel, 0);
  EXPECT_EQ(fresh.Depth, 0);
  EXPECT_FALSE(fresh.CommandList.IsSet());
  // A refresh while it holds keeps the same interpreter.
  always.Refresh();
  EXPECT_EQ(always.Interpreter.get(), &fresh);

  EXPECT_EQ(Slot(0).Interpreter, nullptr);
  EXPECT_EQ(Slot(9).Interpreter, nullptr);
  Game_ParallelCommonEventSlot conditional = Slot(2);
  EXPECT_EQ(conditional.Interpreter, nullptr);
  VariableStore.NumberSets[0][5] = 1;
  conditional.Refresh();
  ASSERT_NE(conditional.Interpreter, nullptr);

  // Once the condition fails, the run goes on, even mid-wait, until the next refresh.
  conditional.RunFrame();
  EXPECT_EQ(Var(2), 1);
  conditional.PrepareFrame()->WaitFrames = 10;
  VariableStore.NumberSets[0][5] = 0;
  conditional.RunFrame();
  ASSERT_NE(conditional.Interpreter, nullptr);
  EXPECT_GT(conditional.Interpreter->WaitFrames, 0);
  conditional.Refresh();
  EXPECT_EQ(conditional.Interpreter, nullptr);
  conditional.RunFrame();
  EXPECT_EQ(Var(2), 1);
}

TEST_F(ParallelSlotTest, AnEndedRunStartsAgainFromTheFirstLineNextFrame) {
  Map.CurrentMapNumber = 6;
  Game_ParallelCommonEventSlot slot = Slot(1);
  for (int frame = 1; frame <= 3; ++frame) {
    slot.RunFrame();
    EXPECT_EQ(Var(1), frame);
  }
  // Restarted as the common event itself, on the current map, with a clean state.
  slot.Interpreter->BranchState[3] = 4;
  Game_EventInterpreter* interpreter = slot.PrepareFrame();
  EXPECT_EQ(interpreter->CommandList, Game_CommandListRef::CommonEvent(1));
  EXPECT_EQ(interpreter->CommonEventId, 1);
  EXPECT_EQ(interpreter->MapEventId, -1);
  EXPECT_EQ(interpreter->MapNumber, 6);
  EXPECT_EQ(interpreter->CurrentLine, 0);
  EXPECT_EQ(interpreter->BranchState[3], 0);

  // A slot whose number the table no longer holds stays idle.
  slot.CommonEventNumber = 9;
  slot.Interpreter->ClearRunState();
  slot.RunFrame();
  EXPECT_FALSE(slot.Interpreter->CommandList.IsSet());
  EXPECT_EQ(Var(1), 3);
}

TEST_F(ParallelSlotTest, ASlotThatSpendsTheBudgetRestsAndTheNextStillRuns) {
  // Common event 3 never ends by itself.
  CommonEventTable[3].StartByte = 0x23;
  CommonEventTable[3].Commands = ScriptBuilder().Loop().AddOne(3, 1).LoopEnd().Build();
  Game_ParallelCommonEventSlot endless = Slot(3);
  Game_ParallelCommonEventSlot counter = Slot(1);
  Screen.CommandCounter = Game_EventInterpreter::kCommandBudget - 1000;
  endless.RunFrame();
  counter.RunFrame();
  EXPECT_EQ(Var(1), 1);
  EXPECT_GT(Var(3), 0);
  EXPECT_GT(endless.Interpreter->WaitFrames, 0);
  const auto reports = TakeReportedErrorsForTest();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].first, Localize("1フレームあたりの処理が500万回を越えました！ 無限ループに入った疑いがあります"));
  // It rests while the next slot runs on.
  const int32_t spent = Var(3);
  endless.RunFrame();
  counter.RunFrame();
  EXPECT_EQ(Var(3), spent);
  EXPECT_EQ(Var(1), 2);
}

TEST_F(ParallelSlotTest, CopiesAreDeep) {
  CommonEventTable[1].Commands = {Command({210, 500002}), Command({-1})};
  Game_ParallelCommonEventSlot slot = Slot(1);
  // The call is made; the child has not run yet.
  slot.PrepareFrame()->ExecuteCommands();
  ASSERT_EQ(slot.Interpreter->Children.size(), 1u);
  slot.Interpreter->Children[0].WaitFrames = 8;
  // Called scripts inherit the slot's parallel flag.
  EXPECT_EQ(slot.Interpreter->Children[0].ParallelFlag, 1);

  const Game_ParallelCommonEventSlot copy = slot;
  ASSERT_NE(copy.Interpreter, nullptr);
  EXPECT_NE(copy.Interpreter.get(), slot.Interpreter.get());
  ASSERT_EQ(copy.Interpreter->Children.size(), 1u);
  EXPECT_EQ(copy.Interpreter->Children[0].Parent, copy.Interpreter.get());
  EXPECT_EQ(copy.Interpreter->Children[0].WaitFrames, 8);
  slot.Interpreter.reset();
  EXPECT_EQ(copy.Interpreter->Children[0].CommonEventId, 2);
}

}  // namespace
