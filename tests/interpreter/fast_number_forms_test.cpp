// The fast forms of the variable operation and the one-condition number branch, run
// by the dispatcher itself on the cells their operands name.
#include "interpreter_fixture.h"

namespace {

using test_support::NormalVariable;
using test_support::ScriptBuilder;

// Every test builds a short list whose commands carry operands worked out beforehand, runs it
// through ExecuteCommands and then looks at the variables. An operand names a place and, as its
// last argument, the position of the command integer that holds the matching id or literal.
class FastNumberFormsTest : public test_support::InterpreterTest {
 protected:
  void RunList(ScriptBuilder& b) {
    Game_EventInterpreter interpreter;
    Start(interpreter, b.Build());
    interpreter.ExecuteCommands();
    // The interpreter is local to this call, so its branch state is copied out before it goes.
    last_branch_state_ = interpreter.BranchState[0];
  }
  int32_t last_branch_state_ = 0;
};

// target (normal variable 0) op= variable 1 calc variable 2
void AddArithmetic(ScriptBuilder& b, int32_t code) {
  // Integer 0 is the command code, so the target, left and right ids sit at positions 1, 2 and 3.
  b.Add({code, NormalVariable(0), NormalVariable(1), NormalVariable(2), 0})
      .Operands({Game_EventOperand::NumberSet(0, 0, 1), Game_EventOperand::NumberSet(0, 1, 2),
                 Game_EventOperand::NumberSet(0, 2, 3)});
}

TEST_F(FastNumberFormsTest, ArithmeticWrapsAtThirtyTwoBits) {
  struct Case {
    int32_t code, target, left, right, expected;
  };
  // The tens digit picks the assignment (0 =, 1 +=, 2 -=, 3 *=, 4 /=) and the last digit the
  // calculation (0 +, 1 -, 2 *). So 210031 is 7 * (5 - 3) = 14. Division truncates, -7 / 2 = -3; a
  // divisor of 0 keeps the target, and INT32_MIN / -1 wraps to INT32_MIN. The codes at the end
  // have no operation and leave the 7.
  const Case cases[] = {
      {210000, 7, 1'500'000'000, 1'000'000'000, -1'794'967'296},
      {210001, 7, 5, 8, -3},
      {210002, 7, 65536, 65536, 0},
      {210010, 7, 2, 3, 12},
      {210011, 7, 2, 3, 6},
      {210012, 7, 2, 3, 13},
      {210020, 7, 2, 3, 2},
      {210021, INT32_MIN, 1, 0, INT32_MAX},
      {210022, 7, 2, 3, 1},
      {210030, 7, 2, 3, 35},
      {210031, 7, 5, 3, 14},
      {210032, 7, 2, 3, 42},
      {210040, 100, 3, 4, 14},
      {210041, -7, 5, 3, -3},
      {210040, INT32_MIN, -2, 1, INT32_MIN},
      {210041, 9, 4, 4, 9},
      {210003, 7, 2, 3, 7},
      {210013, 7, 2, 3, 7},
      {210033, 7, 2, 3, 7},
      {210042, 7, 2, 3, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    ResetState();
    // The target gets its own value, since the compound forms read it before they write it.
    VariableStore.NumberSets[0][0] = c.target;
    VariableStore.NumberSets[0][1] = c.left;
    VariableStore.NumberSets[0][2] = c.right;
    ScriptBuilder b;
    AddArithmetic(b, c.code);
    RunList(b);
    EXPECT_EQ(Var(0), c.expected);
  }
}

// One list runs all five commands in order, and the second reads the database cell that the first
// has just written.
TEST_F(FastNumberFormsTest, OperandsReadTheirPlacesAndGoneCellsTheirIds) {
  ChangeableDatabase = Game_Database();
  ChangeableDatabase.types.resize(2);
  ChangeableDatabase.types[1].items.resize(3);
  // The last value, 11, is the cell that 1,101,000,202 names: type 1, data 2, item 2. The sum 30 +
  // 5 = 35 must replace it.
  ChangeableDatabase.types[1].items[2].ints = {0, 0, 11};
  VariableStore.CommonSelfNumbers.assign(3, std::vector<int32_t>(100, 0));
  // Id 15,000,204 is this cell: 15,000,000 + 2 * 100 + 4.
  VariableStore.CommonSelfNumbers[2][4] = 5;

  // database cell = own literal 30 + self number 4 of common event 2
  ScriptBuilder b;
  b.Add({210000, 1'101'000'202, 30, 15'000'204, 0})
      .Operands({Game_EventOperand::DatabaseCell(Game_Database::kChangeable, 1, 2, 2, 1),
                 Game_EventOperand::OwnInteger(2), Game_EventOperand::CommonSelf(2, 4, 3)});
  // normal variable 3 = the database cell, read back
  b.Add({210000, NormalVariable(3), 1'101'000'202, 0, 0})
      .Operands({Game_EventOperand::NumberSet(0, 3, 1),
                 Game_EventOperand::DatabaseCell(Game_Database::kChangeable, 1, 2, 2, 2),
                 Game_EventOperand::OwnInteger(3)});
  // An entry beyond its set reads through its id and is written through it (the store
  // refuses); a missing operand reads 0.
  b.Add({210000, NormalVariable(4), NormalVariable(500), 0, 0})
      .Operands({Game_EventOperand::NumberSet(0, 4, 1), Game_EventOperand::NumberSet(0, 500, 2)});
  // Variable 500 lies past the kVariables entries of the set, so a direct write would go outside
  // the vector.
  b.Add({210010, NormalVariable(500), 6, 0, 0})
      .Operands({Game_EventOperand::NumberSet(0, 500, 1), Game_EventOperand::OwnInteger(2),
                 Game_EventOperand::OwnInteger(3)});
  // A place whose id integer is missing as well reads 0 and writes nothing.
  b.Add({210000}).Operands({Game_EventOperand::NumberSet(7, 0, 9), Game_EventOperand::OwnInteger(9),
                            Game_EventOperand::DatabaseCell(9, 0, 0, 0, 9)});
  // A start value other than 0 shows that the 0 expected in variable 4 was really written there.
  VariableStore.NumberSets[0][4] = 99;
  RunList(b);
  EXPECT_EQ(ChangeableDatabase.types[1].items[2].ints[2], 35);
  EXPECT_EQ(Var(3), 35);
  EXPECT_EQ(Var(4), 0);
  // The refused write must not have grown the set to make room for entry 500.
  EXPECT_EQ(VariableStore.NumberSets[0].size(), static_cast<size_t>(kVariables));
  // The database is a global that this test filled, so it is emptied again for those that follow.
  ChangeableDatabase = Game_Database();
}

TEST_F(FastNumberFormsTest, OneConditionBranchJumpsIntoItsCaseOrPastIt) {
  struct Case {
    int32_t comparison, left, right;
    bool holds;
  };
  // Comparison 6 holds when left has all the bits of right: 6 & 4 is 4, so it holds; 6 & 5 is also
  // 4 and not 5, so it fails although bits are shared. With right 0 it holds for any left, such as
  // -7.
  const Case cases[] = {
      {0, 5, 3, true},  {0, 3, 5, false}, {1, 5, 5, true}, {1, 4, 5, false}, {2, 5, 5, true},
      {2, 5, 6, false}, {3, 5, 5, true},  {3, 6, 5, false}, {4, 4, 5, true}, {4, 5, 5, false},
      {5, 4, 5, true},  {5, 5, 5, false}, {6, 6, 4, true},  {6, 6, 5, false}, {6, -7, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.comparison << " " << c.left << " " << c.right);
    ResetState();
    VariableStore.NumberSets[0][10] = c.left;
    ScriptBuilder b;
    // Slot 6 is taken when the condition holds and slot 10 when it fails. Targets 1 and 3 are the
    // comments ahead of the two probes, the branch itself being command 0.
    std::vector<int32_t> jumps(12, 0);
    jumps[6] = 1;
    jumps[10] = 3;
    b.Add({111000 + c.comparison, 1, NormalVariable(10), c.right, 0x10 | c.comparison})
        .Jumps(jumps)
        .Operands({Game_EventOperand::NumberSet(0, 10, 2), Game_EventOperand::OwnInteger(3)});
    b.Comment().Probe(0).Comment().Probe(1);
    RunList(b);
    // A held condition runs both probes, since the list goes on after the case; a failed one skips
    // straight to the second.
    EXPECT_EQ(Var(0), c.holds ? 1 : 0);
    EXPECT_EQ(Var(1), 1);
    // The state is the same for both outcomes, so it does not tell whether the condition held.
    EXPECT_EQ(last_branch_state_, Game_EventInterpreter::kCaseEntered);
  }
}

}  // namespace
