// The common-event pre-pass: what each rule makes of small common events, what it
// leaves ordinary, that a second run changes nothing, test play, and that prepared
// lists end with the same variables as the same lists run ordinary in a map event.
#include "base/test_play_mode.h"
#include "data/database_name_maps.h"
#include "interpreter_fixture.h"
#include "platform/system.h"

namespace {

using test_support::NormalVariable;
using test_support::ScriptBuilder;
using Op = Game_EventOperand;

// In a condition's third integer the comparison sits in the low four bits and this bit beside it,
// so 2 | kLiteral is 0x12: still an equals test, with the right side meant as a plain number.
constexpr int32_t kLiteral = 0x10;
// The count expected when a label jump lands inside a loop that has no count of its own; it stands
// where a counted loop would have its number of passes.
constexpr int32_t kEndless = 2'000'000'000;

// The operand for normal variable n. id_integer is the index in the command's Ints where the
// variable's id stands, counting the code as 0: in {111, 1, 2'000'000, 5, 0} the id is at 2, hence
// Cell(0, 2).
Op Cell(int32_t n, int32_t id_integer) { return Op::NumberSet(0, n, id_integer); }

class CommonEventPrepassTest : public test_support::InterpreterTest {
 protected:
  // The tests change process-wide state, so it is put back here. The name maps are built from the
  // databases and must be rebuilt after both are restored, or a later test could still find names
  // such as "Items".
  void TearDown() override {
    TestPlayMode = 0;
    UserDatabase = saved_user_;
    ChangeableDatabase = saved_changeable_;
    BuildDatabaseNameMaps();
    InterpreterTest::TearDown();
  }

  // Prepares the commands as common event 0 (as added: no end command unless asked).
  static const std::vector<Game_EventCommand>& Prepare(const ScriptBuilder& b, bool ended = false) {
    // Replaces the whole table, and the pre-pass then rewrites the commands in place. The returned
    // reference points into that table, so it is good only until the next call; copy the list to
    // compare it with a later one.
    CommonEventTable.assign(1, Game_CommonEvent());
    CommonEventTable[0].Commands = ended ? b.Build() : b.Commands();
    PrepareCommonEventJumps();
    return CommonEventTable[0].Commands;
  }
  // The pre-pass marks a fast form by overwriting the first integer, so this one value tells
  // whether a command is ordinary (111) or fast (111000).
  static int32_t CodeOf(const Game_EventCommand& c) { return c.Ints[0]; }

 private:
  // Copied while the fixture is constructed, before the test body can touch the databases;
  // GoogleTest builds a new fixture for each test.
  const Game_Database saved_user_ = UserDatabase;
  const Game_Database saved_changeable_ = ChangeableDatabase;
};

TEST_F(CommonEventPrepassTest, AOneConditionBranchBecomesAFastForm) {
  ScriptBuilder b;
  b.Add({111, 1, 2'000'000, 5, 0}).Case(1).Comment(1).BranchEnd();
  const auto& list = Prepare(b, true);
  EXPECT_EQ(CodeOf(list[0]), 111000);
  EXPECT_EQ(list[0].JumpTargets, (std::vector<int32_t>{1, 1, 0, 0, 0, 0, 1, 0, 0, 0, 3, 0}));
  EXPECT_EQ(list[0].Operands, (std::vector<Op>{Cell(0, 2), Op::OwnInteger(3)}));
  // A case command is reached again when the case before it has finished. In a prepared branch its
  // targets start with 2 and lead straight to the branch end.
  EXPECT_EQ(list[1].JumpTargets, (std::vector<int32_t>{2, 3}));
  EXPECT_TRUE(list[3].JumpTargets.empty());
}

TEST_F(CommonEventPrepassTest, BranchesOfSeveralConditionsJumpToTheirCases) {
  ScriptBuilder b;
  // var 0 > var 1, or var 2 == 7: two cases, an other case, the end.
  b.Add({111, 2, NormalVariable(0), NormalVariable(1), 0, NormalVariable(2), 7, 2 | kLiteral});
  b.Case(1).Comment(1).Case(2).Comment(1).OtherCase().Comment(1).BranchEnd();
  const auto& list = Prepare(b);
  EXPECT_EQ(CodeOf(list[0]), 111);
  EXPECT_EQ(list[0].JumpTargets, (std::vector<int32_t>{1, 2, 0, 2, 0, 0, 1, 3, 0, 0, 5, 0}));
  EXPECT_EQ(list[0].Operands, (std::vector<Op>{Cell(0, 2), Cell(1, 3), Cell(2, 5), Op::OwnInteger(6)}));
  // All three case commands leave for the same branch end, so after one case has run none of the
  // others is visited.
  for (size_t line : {1, 3, 5}) EXPECT_EQ(list[line].JumpTargets, (std::vector<int32_t>{2, 7})) << line;
  EXPECT_EQ(CodeOf(list[5]), 420);
}

TEST_F(CommonEventPrepassTest, BranchesThatCannotBePreparedStayOrdinary) {
  struct Case {
    const char* name;
    std::function<void(ScriptBuilder&)> script;
    // False where no later command stands at the case's own indent, so that the case has no line
    // to go to.
    bool case_has_next = true;
  };
  const Case cases[] = {
      {"five conditions",
       [](ScriptBuilder& b) {
         // The prepared list has four places for comparisons and four for case lines, so a fifth
         // condition would not fit.
         b.Add({111, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}).Case(1).BranchEnd();
       }},
      {"no branch end", [](ScriptBuilder& b) { b.Add({111, 1, NormalVariable(0), 1, 2}).Case(1).Comment(1); },
       false},
      {"a condition without its case",
       [](ScriptBuilder& b) { b.Add({111, 2, NormalVariable(0), 1, 2, NormalVariable(0), 2, 2}).Case(1).BranchEnd(); }},
      {"a left operand of no fixed cell",
       [](ScriptBuilder& b) { b.Add({111, 1, 1'000'005, 1, 2}).Case(1).BranchEnd(); }},
      {"a changeable-database left operand",
       [](ScriptBuilder& b) { b.Add({111, 1, 1'100'000'000, 1, 2}).Case(1).BranchEnd(); }},
      {"a right variable of no fixed cell",
       [](ScriptBuilder& b) { b.Add({111, 1, NormalVariable(0), 9'000'001, 2}).Case(1).BranchEnd(); }},
      {"a variable beyond its set",
       [](ScriptBuilder& b) { b.Add({111, 1, NormalVariable(500), 1, 2}).Case(1).BranchEnd(); }},
      {"missing arguments", [](ScriptBuilder& b) { b.Add({111, 1, NormalVariable(0), 1}).Case(1).BranchEnd(); }},
      {"six cases",
       [](ScriptBuilder& b) {
         // A single valid condition, so it is the number of case commands alone that keeps this
         // branch ordinary.
         b.Add({111, 1, NormalVariable(0), 1, 2});
         for (int k = 1; k <= 6; ++k) b.Case(k);
         b.BranchEnd();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptBuilder b;
    c.script(b);
    const auto& list = Prepare(b);
    EXPECT_EQ(CodeOf(list[0]), 111);
    EXPECT_TRUE(list[0].JumpTargets.empty());
    EXPECT_TRUE(list[0].Operands.empty());
    // Its case commands then find the next case themselves.
    const std::vector<int32_t> to_next = {1, 2};
    EXPECT_EQ(list[1].JumpTargets, c.case_has_next ? to_next : std::vector<int32_t>{});
  }
}

TEST_F(CommonEventPrepassTest, AComparisonThatNeverHoldsKeepsTheOrdinaryCode) {
  ScriptBuilder b;
  b.Add({111, 1, NormalVariable(0), 1, 7}).Case(1).OtherCase().BranchEnd();
  const auto& list = Prepare(b);
  EXPECT_EQ(CodeOf(list[0]), 111);
  EXPECT_EQ(list[0].JumpTargets[0], 1);
  EXPECT_EQ(list[0].JumpTargets[10], 2);
}

TEST_F(CommonEventPrepassTest, CaseCommandsOfOrdinaryBranchesFindTheNextCase) {
  ScriptBuilder b;
  b.Add({112, 1, 3'000'000}, 0, {"x"}).Case(1).Comment(1).OtherCase().Comment(1).BranchEnd().OtherCase(0);
  const auto& list = Prepare(b);
  EXPECT_EQ(list[1].JumpTargets, (std::vector<int32_t>{1, 3}));
  EXPECT_EQ(CodeOf(list[3]), 420000);
  EXPECT_EQ(list[3].JumpTargets, (std::vector<int32_t>{1, 5}));
  // The last command at its indent has nowhere to go and stays ordinary.
  EXPECT_EQ(CodeOf(list[6]), 420);
  EXPECT_TRUE(list[6].JumpTargets.empty());
}

TEST_F(CommonEventPrepassTest, CommentRunsCollapse) {
  ScriptBuilder b;
  b.Comment().Comment().Comment().Add({121, NormalVariable(0), 1, 0, 0x100}).Comment();  // 0..4
  b.Add({121, NormalVariable(0), 1, 0, 0x100});                                          // 5
  b.Add({103}).Add({106}, 0, {"text"}).Add({107}).Add({106}, 0, {"MessageBox:hello"}).Comment();  // 6..10
  const auto& list = Prepare(b);
  EXPECT_EQ(CodeOf(list[0]), 103000);
  EXPECT_EQ(list[0].JumpTargets, (std::vector<int32_t>{2}));
  EXPECT_EQ(CodeOf(list[1]), 103);
  EXPECT_EQ(CodeOf(list[4]), 103);
  EXPECT_TRUE(list[4].JumpTargets.empty());
  // Outside test play a debug text joins the run and becomes a comment; a message box
  // ends the run and stays.
  EXPECT_EQ(CodeOf(list[6]), 103000);
  // The run reaches over three different codes: the comment at 6, the debug text at 7 and the 107
  // at 8. Of these the debug text is rewritten to 103, while the 107 keeps its code.
  EXPECT_EQ(list[6].JumpTargets, (std::vector<int32_t>{8}));
  EXPECT_EQ(CodeOf(list[7]), 103);
  EXPECT_EQ(CodeOf(list[8]), 107);
  EXPECT_EQ(CodeOf(list[9]), 106);
  EXPECT_EQ(CodeOf(list[10]), 103);
  EXPECT_TRUE(list[10].JumpTargets.empty());
}

TEST_F(CommonEventPrepassTest, InTestPlayDebugTextsSurvive) {
  TestPlayMode = 1;
  ScriptBuilder b;
  b.Comment().Add({106}, 0, {"text"}).Comment().Comment();
  const auto& list = Prepare(b);
  EXPECT_EQ(CodeOf(list[0]), 103);
  EXPECT_EQ(CodeOf(list[1]), 106);
  EXPECT_EQ(CodeOf(list[2]), 103000);
  EXPECT_EQ(list[2].JumpTargets, (std::vector<int32_t>{3}));
}

TEST_F(CommonEventPrepassTest, ValWatchInTestPlayTurnsThePrepassOff) {
  TestPlayMode = 1;
  CommonEventTable.assign(2, Game_CommonEvent());
  ScriptBuilder first;
  first.Comment().Comment().Add({121, NormalVariable(0), 1, 0, 0x100});
  ScriptBuilder second;
  // The watch stands in the second event while the commands that could be prepared are in the
  // first, which shows that one watch switches the pass off for the whole table.
  second.Add({106}, 0, {"ValWatch:2000000"});
  CommonEventTable[0].Commands = first.Build();
  CommonEventTable[1].Commands = second.Build();
  // Left from an earlier run: the watch undoes it too.
  CommonEventTable[0].Commands[2].Ints[0] = 210010;
  PrepareCommonEventJumps();
  for (const Game_CommonEvent& event : CommonEventTable) {
    for (const Game_EventCommand& c : event.Commands) {
      // The ordinary codes in these lists have at most three digits and the fast ones six, so this
      // bound catches any fast code that was left, including the 210010 written above.
      EXPECT_LT(CodeOf(c), 1000);
      EXPECT_TRUE(c.JumpTargets.empty());
    }
  }
  // The window caption is where the user is told that the speed-up is off.
  EXPECT_EQ(platform::WindowCaption(), Localize("* ValWatch機能が使われているためコモンイベント高速化「オフ」で起動します。"));
}

TEST_F(CommonEventPrepassTest, LoopsLearnTheirEnds) {
  ScriptBuilder b;
  b.Loop().Continue(1).Break(1).LoopEnd();      // 0..3
  b.CountedLoop(0).Continue(1).LoopEnd();       // 4..6
  b.CountedLoop(3).LoopEnd();                   // 7..8
  b.Continue().Break().Add({179, 0});           // 9..11: outside every loop
  const auto& list = Prepare(b);
  // Continue gets the start and end lines of its loop, break only the end, and a loop end only the
  // start. Code 498000 closes a loop without a count and 498001 a counted one. A count of literal
  // 0 becomes a jump to the loop end, while a count of 3 keeps its ordinary start.
  const std::vector<std::pair<int32_t, std::vector<int32_t>>> expected = {
      {170, {}},         {176000, {0, 3}}, {171000, {3}}, {498000, {0}}, {179000, {6}}, {176000, {4, 6}},
      {498001, {4}},     {179, {}},        {498001, {7}}, {176, {}},     {171, {}},      {179, {}},
  };
  // Must stop the test on a difference, since the loop below indexes both lists by the same line.
  ASSERT_EQ(list.size(), expected.size());
  for (size_t line = 0; line < list.size(); ++line) {
    EXPECT_EQ(CodeOf(list[line]), expected[line].first) << line;
    EXPECT_EQ(list[line].JumpTargets, expected[line].second) << line;
  }
}

TEST_F(CommonEventPrepassTest, LabelJumpsKnowTheirLineAndLoopSteps) {
  ScriptBuilder b;
  b.Loop().CountedLoop(2, 1).JumpToLabel("out", 2).LoopEnd(1).LoopEnd();  // 0..4
  b.Label("out").Loop().Label("in", 1).LoopEnd().JumpToLabel("in");      // 5..9
  b.JumpToLabel("missing").JumpToLabel("\\v[0]");                        // 10..11
  b.Label("\\v[0]");                                                      // 12
  const auto& list = Prepare(b);
  EXPECT_EQ(list[2].JumpTargets, (std::vector<int32_t>{1, 5, 2, -1, -1, -1, -1}));
  EXPECT_EQ(list[9].JumpTargets, (std::vector<int32_t>{1, 7, 1, 0, kEndless}));
  EXPECT_TRUE(list[10].JumpTargets.empty());
  EXPECT_TRUE(list[11].JumpTargets.empty());
}

TEST_F(CommonEventPrepassTest, VariableOperationsBecomeFastFormsWhenTheirOperandsAreCells) {
  CommonEventTable.assign(3, Game_CommonEvent());
  VariableStore = Game_VariableStore();
  // The cells have to exist before the pass runs, because a variable beyond the size of its set
  // leaves the command ordinary.
  VariableStore.NumberSets[0].assign(kVariables, 0);
  struct Case {
    const char* name;
    std::vector<int32_t> ints;
    int32_t code;
    std::vector<int32_t> jumps;
    std::vector<Op> operands;
  };
  const std::vector<int32_t> none;
  // A fast code is 210000 plus ten times the assignment (bits 8 to 11 of the flags) plus the
  // calculation (bits 12 to 15): 0x2300 gives 210032. Division is fast only for literals whose
  // result is not 0, so 3 + 4 passes while 3 + -3 and 3 - 3 keep code 121, as does a variable
  // divisor, which may become 0. Those three still get their operands. The leading 2 belongs to
  // the row whose second operand is literal 0.
  const Case cases[] = {
      {"add 1", {121, NormalVariable(0), 1, 0, 0x100}, 210010, {2, 1, 0, 0, 0, 0, 0, 0},
       {Cell(0, 1), Op::OwnInteger(2), Op::OwnInteger(3)}},
      {"add a variable and 1", {121, NormalVariable(0), NormalVariable(1), 1, 0x100}, 210010,
       {1, 1, 0, 0, 0, 0, 0, 0}, {Cell(0, 1), Cell(1, 2), Op::OwnInteger(3)}},
      {"multiply into own self numbers", {121, 1'600'003, 15'000'204, 2, 0x2300}, 210032,
       {1, 3, 2, 0, 0, 0, 0, 0}, {Op::CommonSelf(0, 3, 1), Op::CommonSelf(2, 4, 2), Op::OwnInteger(3)}},
      {"divide by literals", {121, NormalVariable(0), 3, 4, 0x400}, 210040, {1, 4, 0, 0, 0, 0, 0, 0},
       {Cell(0, 1), Op::OwnInteger(2), Op::OwnInteger(3)}},
      {"divide by literals summing to 0", {121, NormalVariable(0), 3, -3, 0x400}, 121,
       {1, 4, 0, 0, 0, 0, 0, 0}, {Cell(0, 1), Op::OwnInteger(2), Op::OwnInteger(3)}},
      {"subtract equal literals and divide", {121, NormalVariable(0), 3, 3, 0x1400}, 121,
       {1, 4, 1, 0, 0, 0, 0, 0}, {Cell(0, 1), Op::OwnInteger(2), Op::OwnInteger(3)}},
      {"divide by a variable", {121, NormalVariable(0), NormalVariable(1), 1, 0x400}, 121,
       {1, 4, 0, 0, 0, 0, 0, 0}, {Cell(0, 1), Cell(1, 2), Op::OwnInteger(3)}},
      {"a random number", {121, NormalVariable(0), 1, 6, 0x6000}, 121, {1, 0, 6, 0, 0, 0, 0, 0},
       {Cell(0, 1), Op::OwnInteger(2), Op::OwnInteger(3)}},
      {"narrowed", {121, NormalVariable(0), 1, 0, 0x101}, 121, none, {}},
      {"literal flag", {121, NormalVariable(0), 1, 0, 0x104}, 121, none, {}},
      {"range", {121, NormalVariable(0), 1, 0, 0x10100, 2}, 121, none, {}},
      {"changeable cell target", {121, 1'100'000'000, 1, 0, 0x100, 0, 0, 0}, 121, none, {}},
      {"string target", {121, 3'000'000, 1, 0, 0x100}, 121, none, {}},
      {"string operand", {121, NormalVariable(0), 3'000'000, 0, 0x100}, 121, none, {}},
      {"database operand", {121, NormalVariable(0), 1'300'000'000, 0, 0x100}, 121, none, {}},
      {"map self target", {121, 1'000'001, 1, 0, 0x100}, 121, none, {}},
      {"own self string slot", {121, 1'600'005, 1, 0, 0x100}, 121, none, {}},
      {"missing flags", {121, NormalVariable(0), 1, 0}, 121, none, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptBuilder b;
    b.Add(c.ints);
    const auto& list = Prepare(b);
    EXPECT_EQ(CodeOf(list[0]), c.code);
    EXPECT_EQ(list[0].JumpTargets, c.jumps);
    EXPECT_EQ(list[0].Operands, c.operands);
  }
}

TEST_F(CommonEventPrepassTest, DatabaseOperationsGetNumbersForNamesAndAFastForm) {
  UserDatabase.kind = Game_Database::kUser;
  UserDatabase.types.assign(2, Game_DatabaseType());
  UserDatabase.definitions.clear();
  UserDatabase.definitions.resize(2);
  UserDatabase.definitions[1].type_name = "Items";
  UserDatabase.definitions[1].data_names = {"Sword", "Shield"};
  UserDatabase.definitions[1].field_names = {"Name", "Price"};
  // The operation below reads "Price", field 1, whose code 1000 is also the one the last test uses
  // for a field kept in the items' ints.
  UserDatabase.types[1].field_codes = {2000, 1000};
  UserDatabase.types[1].items.resize(2);
  // Has to follow the filling of the definitions, since the maps are derived from the names in
  // them.
  BuildDatabaseNameMaps();

  const int32_t user = 2 << 8;
  // One bit each for the type, the item and the field: a set bit means that the number is to be
  // found from the string at index 1, 2 or 3.
  const int32_t by_name = (1 << 16) | (1 << 17) | (1 << 18);
  ScriptBuilder b;
  b.Add({250, 0, 0, 0, user | by_name, NormalVariable(5)}, 0, {"", "Items", "Shield", "Price"});
  b.Add({250, 0, -3, 0, user | (1 << 16) | 1, NormalVariable(5)}, 0, {"", "Items"});
  b.Add({250, 0, 0, 0, user | (1 << 16) | (1 << 12), NormalVariable(5)}, 0, {"", "Nothing"});
  const auto& list = Prepare(b);
  // "Items" is type 1, "Shield" item 1 and "Price" field 1. With the numbers filled in, the three
  // name bits are cleared, and only the database bits remain in the flags.
  EXPECT_EQ(list[0].Ints, (std::vector<int32_t>{250100, 1, 1, 1, user, NormalVariable(5)}));
  EXPECT_EQ(list[0].JumpTargets, (std::vector<int32_t>{1, 0, 0, 0, 1}));
  EXPECT_EQ(list[0].Operands, (std::vector<Op>{Op::Database(Game_Database::kUser), Op::OwnInteger(2),
                                               Cell(5, 5), Op::FieldDefault(Game_Database::kUser, 1, 1)}));
  // A number marker keeps the name flag; a calculation keeps the command ordinary,
  // yet its type number stays replaced.
  EXPECT_EQ(list[1].Ints, (std::vector<int32_t>{250, 1, -3, 0, user | (1 << 16) | 1, NormalVariable(5)}));
  EXPECT_TRUE(list[1].JumpTargets.empty());
  // An unknown name keeps everything.
  EXPECT_EQ(list[2].Ints, (std::vector<int32_t>{250, 0, 0, 0, user | (1 << 16) | (1 << 12), NormalVariable(5)}));
}

TEST_F(CommonEventPrepassTest, ASecondRunChangesNothing) {
  ScriptBuilder b;
  b.Comment().Comment().Loop().CountedLoop(0, 1).Continue(2).LoopEnd(1);
  b.Add({111, 1, NormalVariable(0), 3, 0x10}, 1).Case(1, 1).Break(2).OtherCase(1).Continue(2).BranchEnd(1);
  b.Add({121, NormalVariable(0), NormalVariable(0), 1, 0x100}, 1).Add({121, NormalVariable(1), 5, 0, 0x900}, 1);
  b.JumpToLabel("end", 1).LoopEnd().Label("end").Add({106}, 0, {"debug"});
  Prepare(b, true);
  // A copy, because the second run rewrites the same table; a reference would compare the list
  // with itself.
  const std::vector<Game_EventCommand> first = CommonEventTable[0].Commands;
  PrepareCommonEventJumps();
  const std::vector<Game_EventCommand>& second = CommonEventTable[0].Commands;
  ASSERT_EQ(first.size(), second.size());
  for (size_t line = 0; line < first.size(); ++line) {
    EXPECT_EQ(first[line].Ints, second[line].Ints) << line;
    EXPECT_EQ(first[line].JumpTargets, second[line].JumpTargets) << line;
    EXPECT_EQ(first[line].Operands, second[line].Operands) << line;
  }
}

// Each script runs ordinary as map event 0 and prepared as common event 0, from the
// same variables; both must leave the same variables behind.
TEST_F(CommonEventPrepassTest, PreparedScriptsEndWithTheSameVariables) {
  struct Case {
    const char* name;
    std::function<void(ScriptBuilder&)> script;
  };
  const Case cases[] = {
      {"counted loops and arithmetic",
       [](ScriptBuilder& b) {
         // Variable 0 starts at 1 and each pass adds its own value plus 3: 1, 5, 13, 29, 61, 125.
         // It is target and operand at once, so it must be read before it is written.
         b.CountedLoop(5).Add({121, NormalVariable(0), NormalVariable(0), 3, 0x100}, 1);
         b.Add({121, NormalVariable(1), NormalVariable(0), 2, 0x2300}, 1).LoopEnd();
         b.CountedLoop(0).AddOne(9, 1).LoopEnd();
       }},
      {"an endless loop left by a branch",
       [](ScriptBuilder& b) {
         b.Loop().AddOne(0, 1).Add({111, 1, NormalVariable(0), 10, 0x11}, 1).Case(1, 1).Break(2).BranchEnd(1);
         b.Comment(1).Comment(1).LoopEnd().AddOne(1);
       }},
      {"continue skips the rest of a counted loop",
       [](ScriptBuilder& b) {
         // Variable 0 runs from 2 to 7 over the six passes and is below 3 only on the first, so
         // the addition after the branch happens five times and takes variable 1 from 2 to 7.
         b.CountedLoop(6).AddOne(0, 1).Add({111, 1, NormalVariable(0), 3, 0x14}, 1).Case(1, 1).Continue(2);
         b.BranchEnd(1).AddOne(1, 1).LoopEnd();
       }},
      {"several conditions and the other case",
       [](ScriptBuilder& b) {
         b.CountedLoop(12).AddOne(0, 1);
         // Variable 0 takes the values 2 to 13. The value 6 meets both the second and the third
         // condition, so the two runs must also agree on which case wins.
         b.Add({111, 3, NormalVariable(0), 4, 0x14, NormalVariable(0), 8, 0x14, NormalVariable(0), 6, 0x12}, 1);
         b.Case(1, 1).AddOne(1, 2).Case(2, 1).AddOne(2, 2).Case(3, 1).AddOne(3, 2).OtherCase(1).AddOne(4, 2);
         b.BranchEnd(1).LoopEnd();
       }},
      {"a label out of two loops",
       [](ScriptBuilder& b) {
         // The jump leaves on the first pass, with both loops still open. The counted loop behind
         // the label uses indent 0 again and would go wrong if the outer loop's entry were left
         // there.
         b.Loop().CountedLoop(3, 1).AddOne(0, 2).JumpToLabel("out", 2).LoopEnd(1).LoopEnd();
         b.Label("out").AddOne(1).CountedLoop(2).AddOne(2, 1).LoopEnd();
       }},
      {"one operand forms",
       [](ScriptBuilder& b) {
         b.Add({121, NormalVariable(0), 17, 0, 0x0});
         for (int assignment = 1; assignment <= 11; ++assignment) {
           // Each assignment writes to a variable of its own, so a wrong form shows up in its own
           // place and does not spoil the next.
           b.Add({121, NormalVariable(assignment), NormalVariable(0), 0, assignment << 8});
         }
       }},
      {"two operand forms",
       [](ScriptBuilder& b) {
         b.Add({121, NormalVariable(0), 17, 0, 0x0});
         for (int calculation = 0; calculation <= 5; ++calculation) {
           b.Add({121, NormalVariable(1 + calculation), NormalVariable(0), -5, (calculation << 12) | 0x100});
         }
         b.Add({121, NormalVariable(7), 10, 3, 0x4500});
         b.Add({121, NormalVariable(8), 10, 3, 0x5500});
         b.Add({121, NormalVariable(9), 500, 0, 0xA100});
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptBuilder b;
    c.script(b);
    ResetState();
    // Distinct values other than 0 make swapped operands and skipped multiplications visible. The
    // same values are set again before the prepared run.
    for (int n = 0; n < 10; ++n) VariableStore.NumberSets[0][n] = n + 1;
    Game_EventInterpreter ordinary;
    // The pre-pass works on the common event table, so a list started as a map event keeps its
    // ordinary codes and supplies the reference result.
    Start(ordinary, b.Build());
    ordinary.ExecuteCommands();
    const std::vector<int32_t> expected = Vars(kVariables);

    ResetState();
    for (int n = 0; n < 10; ++n) VariableStore.NumberSets[0][n] = n + 1;
    Prepare(b, true);
    Game_EventInterpreter prepared;
    prepared.StartList(Game_CommandListRef::CommonEvent(0), -1, 0);
    prepared.ExecuteCommands();
    EXPECT_EQ(Vars(kVariables), expected);
    // Equal variables do not prove that breaks and label jumps closed their loops, so that is
    // checked separately.
    EXPECT_TRUE(prepared.LoopIndents.empty());
  }
}

// Prepared operands name places: storage that moves or goes is found again, or read
// through the store by id.
TEST_F(CommonEventPrepassTest, PreparedOperandsOutliveTheStorageTheyName) {
  CommonEventTable.assign(2, Game_CommonEvent());
  VariableStore = Game_VariableStore();
  // The variables and the database items are set up before the pass because it only prepares
  // operands whose cells exist at that time.
  VariableStore.NumberSets[0].assign(kVariables, 0);
  ChangeableDatabase.types.assign(1, Game_DatabaseType());
  ChangeableDatabase.types[0].field_codes = {1000};
  ChangeableDatabase.types[0].items.resize(3);
  for (auto& item : ChangeableDatabase.types[0].items) item.ints = {4};

  ScriptBuilder b;
  b.Add({121, NormalVariable(5), NormalVariable(5), 1, 0x0});  // var 5 = var 5 + 1
  // 15'000'102 is 15'000'000 + 1 * 100 + 2, so event 1, slot 2.
  b.Add({121, 15'000'102, 15'000'102, 2, 0x0});               // self 2 of event 1 = itself + 2
  // The last digits, 200, are item 2 * 100 + field 0, in type 0.
  b.Add({121, 1'100'000'200, NormalVariable(6), 0, 0x0});     // the cell of item 2 = var 6
  CommonEventTable[1].Commands = b.Build();
  PrepareCommonEventJumps();
  // Without the fast code in all three lines the rest would only exercise ordinary commands.
  for (size_t line = 0; line < 3; ++line) ASSERT_EQ(CommonEventTable[1].Commands[line].Ints[0], 210000);

  // A loaded save brings a larger store; the items shrink.
  Game_VariableStore loaded = VariableStore;
  loaded.NumberSets[0].assign(5000, 0);
  loaded.NumberSets[0][5] = 40;
  loaded.NumberSets[0][6] = 33;
  loaded.CommonSelfNumbers.resize(50, std::vector<int32_t>(100, 0));
  loaded.CommonSelfNumbers[1][2] = 7;
  // Emptying the store first drops the old vectors, so an operand that had kept an address instead
  // of a place would not reach the loaded values.
  VariableStore = Game_VariableStore();
  VariableStore = loaded;
  // Leaves item 0 alone, so the cell of item 2 that the third command names no longer exists.
  ChangeableDatabase.types[0].items.resize(1);

  Game_EventInterpreter interpreter;
  interpreter.StartList(Game_CommandListRef::CommonEvent(1), -1, 1);
  interpreter.ExecuteCommands();
  // 40 from the loaded store plus 1; an operand still tied to the old storage would have started
  // from 0. The self variable below goes from 7 to 9 in the same way.
  EXPECT_EQ(Var(5), 41);
  EXPECT_EQ(VariableStore.CommonSelfNumbers[1][2], 9);
  // The item is gone: the store writes the cell by its id, growing the type back.
  ASSERT_EQ(ChangeableDatabase.types[0].items.size(), 3u);
  EXPECT_EQ(ChangeableDatabase.GetInt(0, 2, 0), 33);
}

}  // namespace
