// Branches, loops, label jumps and their fast forms: each script runs through the
// dispatcher once; probes (normal variable n += 1) show which lines ran.
#include <functional>

#include "interpreter_fixture.h"

namespace {

using test_support::NormalVariable;
using test_support::ScriptBuilder;

constexpr int32_t kEndless = Game_EventInterpreter::kEndlessLoopCount;

struct FlowCase {
  const char* name;
  std::function<void(ScriptBuilder&)> script;
  std::vector<int32_t> vars;       // normal variables 0.. after the run
  int32_t end_line = -1;           // -1: the event ended
  size_t open_loops = 0;
  int32_t branch_state = 0;        // branch state of level 0 before the run
  int32_t start_line = 0;
  std::vector<int32_t> counters = {};  // checked when not empty
};

class EventFlowTest : public test_support::InterpreterTest {
 protected:
  void Run(const FlowCase& c) {
    SCOPED_TRACE(c.name);
    ScriptBuilder b;
    c.script(b);
    Game_EventInterpreter interpreter;
    Start(interpreter, b.Build());
    // Set after Start, so that a case can begin inside a branch or on a later line without running
    // the commands that lead there.
    interpreter.BranchState[0] = c.branch_state;
    interpreter.CurrentLine = c.start_line;
    EXPECT_EQ(interpreter.ExecuteCommands(), 1);
    // Compares as many variables as the case lists, so an empty list checks none.
    EXPECT_EQ(Vars(static_cast<int32_t>(c.vars.size())), c.vars);
    EXPECT_EQ(interpreter.CurrentLine, c.end_line);
    EXPECT_EQ(interpreter.CommandList.IsSet(), c.end_line != -1);
    // An open loop has one entry on each of these two stacks, so their heights have to agree.
    EXPECT_EQ(interpreter.LoopIndents.size(), c.open_loops);
    EXPECT_EQ(interpreter.LoopCounters.size(), c.open_loops);
    if (!c.counters.empty()) {
      EXPECT_EQ(interpreter.LoopCounters, c.counters);
    }
  }
};

// One condition "normal variable `variable` >= `value`" in its one-condition fast form,
// selecting the case at `case_line` or going on after `other_line`.
void AtLeast(ScriptBuilder& b, int32_t variable, int32_t value, int32_t case_line, int32_t other_line,
             int8_t indent) {
  b.Add({111001, 1, NormalVariable(variable), value, 0x11}, indent);
  // Target 6 is used when the condition holds and target 10 when it fails. OwnInteger(3) makes the
  // command compare with its own integer 3, which is `value`.
  std::vector<int32_t> jumps(12, 0);
  jumps[0] = 1;
  jumps[1] = 1;
  jumps[6] = case_line;
  jumps[10] = other_line;
  b.Jumps(jumps).Operands(
      {Game_EventOperand::NumberSet(0, variable, 2), Game_EventOperand::OwnInteger(3)});
}

TEST_F(EventFlowTest, LoopsBranchesAndLabels) {
  const FlowCase cases[] = {
      {"counted loop of 3", [](ScriptBuilder& b) { b.CountedLoop(3).Probe(0, 1).LoopEnd().Probe(1); }, {3, 1}},
      {"counted loop of 0", [](ScriptBuilder& b) { b.CountedLoop(0).Probe(0, 1).LoopEnd().Probe(1); }, {0, 1}},
      {"counted loop of -2", [](ScriptBuilder& b) { b.CountedLoop(-2).Probe(0, 1).LoopEnd().Probe(1); }, {0, 1}},
      {"counted loop counts a variable",
       [](ScriptBuilder& b) {
         b.FastArithmetic(210000, 5, 2, 2).Add({179, NormalVariable(5)}).Probe(0, 1).LoopEnd();
       },
       {4}},
      {"break leaves an endless loop",
       [](ScriptBuilder& b) { b.Loop().Probe(0, 1).Break(1).Probe(2, 1).LoopEnd().Probe(1); }, {1, 1, 0}},
      {"continue repeats until the count is spent",
       [](ScriptBuilder& b) { b.CountedLoop(3).Probe(0, 1).Continue(1).Probe(2, 1).LoopEnd().Probe(1); },
       {3, 1, 0}},
      {"nested loops",
       [](ScriptBuilder& b) { b.CountedLoop(2).CountedLoop(3, 1).Probe(0, 2).LoopEnd(1).Probe(2, 1).LoopEnd(); },
       {6, 0, 2}},
      {"break outside any loop does nothing", [](ScriptBuilder& b) { b.Break().Probe(0); }, {1}},
      {"only the first matching case runs",
       [](ScriptBuilder& b) {
         // Both cases carry number 1 and the branch state is 1, so the first match has to use up
         // the state, or the second would run as well.
         b.Case(1).Probe(0, 1).Case(1).Probe(1, 1).OtherCase().Probe(2, 1).BranchEnd().Probe(3);
       },
       {1, 0, 0, 1},
       -1,
       0,
       1},
      {"the other case runs when none matched",
       [](ScriptBuilder& b) {
         b.Case(1).Probe(0, 1).Case(2).Probe(1, 1).OtherCase().Probe(2, 1).BranchEnd().Probe(3);
       },
       {0, 0, 1, 1}},
      {"choice cases",
       [](ScriptBuilder& b) {
         b.Add({402, 2}).Probe(0, 1).Add({402, 3}).Probe(1, 1).Add({421, 4}).Probe(2, 1).BranchEnd();
       },
       {0, 1, 0},
       -1,
       0,
       3},
      {"label jump out of two loops",
       [](ScriptBuilder& b) {
         // The jump leaves two loops without passing their ends, so it has to take both off the
         // stacks itself. Otherwise a later loop end would act on a loop that was already left.
         b.Loop().Loop(1).JumpToLabel("out", 2).Probe(0, 2).LoopEnd(1).LoopEnd().Label("out").Add({1002});
       },
       {0},
       7,
       0},
      {"label jump back into a loop",
       [](ScriptBuilder& b) { b.Loop().Label("in", 1).Add({1002}, 1).LoopEnd().JumpToLabel("in"); },
       {},
       2,
       1,
       0,
       4,
       {kEndless}},
      {"a missing label goes on", [](ScriptBuilder& b) { b.JumpToLabel("nowhere").Probe(0); }, {1}},
      {"prepared label jump applies its loop steps",
       [](ScriptBuilder& b) {
         // The list has no loop command: the one open loop at the end, with the endless count,
         // comes from the steps stored in the jump itself.
         b.JumpToLabel("x").Jumps({1, 2, 3, 0, kEndless, 1, 0, -1, -1}).Probe(0).Label("x").Add({1002});
       },
       {0},
       3,
       1,
       0,
       0,
       {kEndless}},
      {"prepared comment run",
       [](ScriptBuilder& b) { b.Add({103000}).Jumps({2}).Probe(0).Comment().Probe(1); }, {0, 1}},
      {"prepared break",
       [](ScriptBuilder& b) { b.Loop().Add({171000}, 1).Jumps({3}).Probe(0, 1).LoopEnd().Probe(1); }, {0, 1}},
      {"prepared continue",
       [](ScriptBuilder& b) {
         // A continue needs two targets: the loop command at 0 while turns are left, and the loop
         // end at 4 once the count is spent.
         b.CountedLoop(3).Probe(0, 1).Add({176000}, 1).Jumps({0, 4}).Probe(2, 1).LoopEnd().Probe(1);
       },
       {3, 1, 0}},
      {"prepared empty loop",
       [](ScriptBuilder& b) { b.Add({179000, 0}).Jumps({2}).Probe(0, 1).Add({498001}).Jumps({0}).Probe(1); },
       {0, 1}},
      {"prepared counted loop end",
       [](ScriptBuilder& b) { b.CountedLoop(2).Probe(0, 1).Add({498001}).Jumps({0}).Probe(1); }, {2, 1}},
      {"prepared endless loop left by a prepared branch",
       [](ScriptBuilder& b) {
         b.Loop().Probe(0, 1);
         AtLeast(b, 0, 3, 3, 5, 1);
         b.Case(1, 1).Jumps({2, 5}).Add({171000}, 2).Jumps({6}).BranchEnd(1);
         b.Add({498000}).Jumps({0}).Probe(1);
       },
       {3, 1}},
      {"prepared other case entered",
       [](ScriptBuilder& b) { b.Add({420000, 0}).Jumps({1, 2}).Probe(0, 1).BranchEnd().Probe(1); }, {1, 1}},
      {"prepared other case skipped",
       [](ScriptBuilder& b) { b.Add({420000, 0}).Jumps({1, 2}).Probe(0, 1).BranchEnd().Probe(1); },
       {0, 1},
       -1,
       0,
       -100},
      {"yield stops on its line", [](ScriptBuilder& b) { b.Probe(0).Add({1002}).Probe(1); }, {1, 0}, 1, 0},
  };
  for (const FlowCase& c : cases) {
    ResetState();
    Run(c);
  }
}

TEST_F(EventFlowTest, BrokenListsNeverLeaveTheList) {
  const FlowCase cases[] = {
      {"jump past the end", [](ScriptBuilder& b) { b.Add({103000}).Jumps({100}).Probe(0); }, {0}},
      {"jump before the start", [](ScriptBuilder& b) { b.Add({498000}).Jumps({-5}).Probe(0); }, {0}},
      {"jump to the largest line", [](ScriptBuilder& b) { b.Add({179000}).Jumps({INT32_MAX}).Probe(0); }, {0}},
      {"case going to the smallest line", [](ScriptBuilder& b) { b.Case(1).Jumps({2, INT32_MIN}).Probe(0); }, {0}},
      {"fast form without jump targets", [](ScriptBuilder& b) { b.Add({171000}).Probe(0); }, {0}},
      {"start line outside the list", [](ScriptBuilder& b) { b.Probe(0); }, {0}, -1, 0, 0, 50},
      {"walk back stops at line 0",
       [](ScriptBuilder& b) { b.CountedLoop(2, 5).Probe(0, 6).Add({498}, 7).Probe(1); }, {2, 1}},
      {"loop ends and continues on empty stacks", [](ScriptBuilder& b) { b.LoopEnd().Continue().Probe(0); }, {1}},
      {"prepared steps on empty stacks",
       [](ScriptBuilder& b) { b.Add({498001}).Jumps({5}).Add({176000}).Jumps({0, 2}).Probe(0).Probe(1); },
       {0, 1}},
      {"negative indents write and match nothing",
       [](ScriptBuilder& b) { b.Add({401, 0}, -1).Probe(0, 0).Add({499}, -1).Probe(1, -1); }, {0, 1}},
      {"no later command at the case's indent",
       [](ScriptBuilder& b) { b.Case(5, 1).Probe(0, 2); }, {0}},
      {"label jump without strings",
       [](ScriptBuilder& b) { b.Add({213}).Probe(0).Add({212}).Probe(1); }, {0, 1}},
      {"prepared label jump with fewer pairs than steps",
       [](ScriptBuilder& b) { b.Add({213}).Jumps({1, 2, 1000, 0, 0, 4}).Probe(0).Add({1002}).Add({1002}); },
       {0},
       3,
       1},
      {"counted loop without its count", [](ScriptBuilder& b) { b.Add({179}).Probe(0, 1).LoopEnd().Probe(1); },
       {0, 1}},
      {"command without integers", [](ScriptBuilder& b) { b.Add({}).Probe(0); }, {1}},
  };
  for (const FlowCase& c : cases) {
    ResetState();
    Run(c);
  }
}

TEST_F(EventFlowTest, EveryUnlistedCodeCostsOneStep) {
  ScriptBuilder b;
  // Nine codes, each passed over at the cost of one step. With the probe that makes 10, so the end
  // that Build adds is not counted.
  for (int32_t code : {0, 103, 212, 1000, 1001, 99999, 250100, 210039, 111007}) b.Add({code});
  b.Probe(0);
  Game_EventInterpreter interpreter;
  Start(interpreter, b.Build());
  EXPECT_EQ(interpreter.ExecuteCommands(), 1);
  EXPECT_EQ(Var(0), 1);
  EXPECT_EQ(Screen.CommandCounter, 10);
  EXPECT_FALSE(interpreter.CommandList.IsSet());
}

TEST_F(EventFlowTest, TheBudgetEndsTheCallAndAPendingResetStopsIt) {
  ScriptBuilder b;
  b.Loop().Probe(0, 1).LoopEnd();
  Game_EventInterpreter interpreter;
  Start(interpreter, b.Build());
  Screen.CommandCounter = Game_EventInterpreter::kCommandBudget - 31;
  EXPECT_EQ(interpreter.ExecuteCommands(), 1);
  EXPECT_EQ(Screen.CommandCounter, Game_EventInterpreter::kCommandBudget);
  EXPECT_EQ(Var(0), 15);  // 31 steps: the loop command, then 15 turns of probe and loop end
  // A spent budget ends the call, not the event: the list stays set, so a later call can go on
  // with it.
  EXPECT_TRUE(interpreter.CommandList.IsSet());

  // The counter is put back to 0, so that the pending reset and not the spent budget is what stops
  // this call before its first command.
  Screen.CommandCounter = 0;
  Screen.ResetPending = 1;
  EXPECT_EQ(interpreter.ExecuteCommands(), 1);
  EXPECT_EQ(Screen.CommandCounter, 0);
}

TEST_F(EventFlowTest, ACommonEventListIsTakenFromTheTableEachDispatch) {
  ScriptBuilder b;
  b.Probe(0).Add({1002}).Probe(1);
  CommonEventTable.resize(3);
  CommonEventTable[2].Commands = b.Build();
  Game_EventInterpreter interpreter;
  interpreter.StartList(Game_CommandListRef::CommonEvent(2), -1, 2);
  EXPECT_EQ(interpreter.ExecuteCommands(), 1);
  // A reload replaces the table; the interpreter follows it by number.
  CommonEventTable.assign(3, Game_CommonEvent());
  ScriptBuilder reloaded;
  reloaded.Probe(5).Probe(6).Probe(7);
  CommonEventTable[2].Commands = reloaded.Build();
  ++interpreter.CurrentLine;
  interpreter.ExecuteCommands();
  EXPECT_EQ(Vars(8), (std::vector<int32_t>{1, 0, 0, 0, 0, 0, 0, 1}));
  // A table that no longer holds it ends the event.
  interpreter.StartList(Game_CommandListRef::CommonEvent(2), -1, 2);
  CommonEventTable.resize(1);
  EXPECT_EQ(interpreter.ExecuteCommands(), 1);
  EXPECT_FALSE(interpreter.CommandList.IsSet());
}

}  // namespace
