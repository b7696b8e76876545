// The variable operation: its general form on every kind of operand and target, its
// text form for string targets, and the prepared forms a common event runs.
#include <climits>

#include "catalogue/format_text.h"
#include "data/random.h"
#include "interpreter_fixture.h"

namespace {

using test_support::NormalVariable;
using test_support::ScriptBuilder;

constexpr int32_t kLiterals = 0xC;  // both operands are the literals themselves
constexpr int32_t kNarrow = 1 << 0;
constexpr int32_t kReal = 1 << 1;
constexpr int32_t kLeftLiteral = 1 << 2;
constexpr int32_t kTargetIndirect = 1 << 4;
constexpr int32_t kLeftIndirect = 1 << 5;
constexpr int32_t kRightIndirect = 1 << 6;
constexpr int32_t kRange = 1 << 16;

constexpr int32_t Flags(int assignment, int calculation, int32_t extra = kLiterals) {
  return (assignment << 8) | (calculation << 12) | extra;
}

constexpr int32_t StringVariable(int32_t n) { return 3'000'000 + n; }

class VariableOperationTest : public test_support::InterpreterTest {
 protected:
  void TearDown() override {
    ChangeableDatabase = saved_changeable_;
    InterpreterTest::TearDown();
  }
  const Game_Database saved_changeable_ = ChangeableDatabase;
  void RunAsMapEvent(const ScriptBuilder& b) { InterpreterTest::RunAsMapEvent(b.Build()); }
  void RunPrepared(const ScriptBuilder& b) { InterpreterTest::RunPrepared(b.Build()); }
  static int32_t CodeAt(size_t line) { return CommonEventTable[0].Commands[line].Ints[0]; }
};

struct ArithmeticCase {
  const char* name;
  int32_t current, left, right, flags, expected;
};

TEST_F(VariableOperationTest, GeneralFormComputesInSixtyFourBitsAndClamps) {
  const ArithmeticCase cases[] = {
      {"sum clamps", 0, 1'500'000'000, 1'000'000'000, Flags(0, 0), 2'000'000'000},
      {"difference clamps", 0, -1'500'000'000, 1'000'000'000, Flags(0, 1), -2'000'000'000},
      {"product clamps", 0, 100'000, -100'000, Flags(0, 2), -2'000'000'000},
      {"quotient toward zero", 0, 7, -2, Flags(0, 3), -3},
      {"divide by 0 takes 1", 0, 7, 0, Flags(0, 3), 7},
      {"remainder keeps the left sign", 0, -7, 3, Flags(0, 4), -1},
      {"remainder by 0 is 0", 0, 7, 0, Flags(0, 4), 0},
      {"and", 0, 6, 5, Flags(0, 5), 4},
      {"calculation 7 gives 0", 9, 6, 5, Flags(0, 7), 0},
      {"calculation 15 gives 0", 9, 6, 5, Flags(1, 15), 9},
      {"+= clamps", 2'000'000'000, 5, 0, Flags(1, 0), 2'000'000'000},
      {"-= clamps", -1'999'999'999, 5, 0, Flags(2, 0), -2'000'000'000},
      {"*= clamps", 50'000, 50'000, 0, Flags(3, 0), 2'000'000'000},
      {"/= 0 takes 1", 9, 0, 0, Flags(4, 0), 9},
      {"mod= 0 takes 1", 9, 0, 0, Flags(5, 0), 0},
      {"mod= keeps the target's sign", -9, 4, 0, Flags(5, 0), -1},
      {"lower bound", 3, 5, 0, Flags(6, 0), 5},
      {"upper bound", 3, 5, 0, Flags(7, 0), 3},
      {"absolute value", 3, -5, 0, Flags(8, 0), 5},
      {"angle up", 0, 0, 1, Flags(9, 0), 900},
      {"angle right", 0, 1, 0, Flags(9, 0), 0},
      {"angle left", 0, -1, 0, Flags(9, 0), 1800},
      {"angle down", 0, 0, -1, Flags(9, 0), 2700},
      {"sine of 90 degrees", 0, 900, 0, Flags(10, 0), 1000},
      {"sine of 30 degrees truncates", 0, 300, 0, Flags(10, 0), 499},
      {"cosine of 0", 0, 0, 0, Flags(11, 0), 1000},
      {"cosine of 180 degrees", 0, 1800, 0, Flags(11, 0), -1000},
      {"assignment 12 stores nothing", 9, 5, 0, Flags(12, 0), 9},
      {"narrowed product", 0, 5, 1'000'000, Flags(0, 2, kLiterals | kNarrow), 999'999},
      {"narrowed negative", 0, -5, 1'000'000, Flags(0, 2, kLiterals | kNarrow), -999'999},
      {"INT_MIN / -1 wraps", 0, INT_MIN, -1, Flags(0, 3), INT_MIN},
      {"INT_MIN mod -1", 0, INT_MIN, -1, Flags(0, 4), 0},
      {"abs(INT_MIN) wraps", 0, INT_MIN, -1, Flags(8, 5), INT_MIN},
      {"real quotient truncates", 0, 7, 2, Flags(0, 3, kLiterals | kReal), 3},
      {"real += keeps the fraction until stored", 10, 7, 2, Flags(1, 3, kLiterals | kReal), 13},
      {"real *= of a fraction", 10, 7, 2, Flags(3, 3, kLiterals | kReal), 35},
      {"real /= of a fraction", 7, 1, 2, Flags(4, 3, kLiterals | kReal), 14},
      {"real divide by 0 takes 1", 0, 7, 0, Flags(0, 3, kLiterals | kReal), 7},
      {"real product clamps", 0, 100'000, 100'000, Flags(0, 2, kLiterals | kReal), 2'000'000'000},
      {"real mod= of a fraction below 1 takes 1", 7, 1, 2, Flags(5, 3, kLiterals | kReal), 0},
      {"real mod on integers", 0, 7, 4, Flags(0, 4, kLiterals | kReal), 3},
      {"real angle as integers", 0, 0, 1, Flags(9, 0, kLiterals | kReal), 900},
  };
  for (const ArithmeticCase& c : cases) {
    SCOPED_TRACE(c.name);
    ResetState();
    VariableStore.NumberSets[0][0] = c.current;
    ScriptBuilder b;
    b.Add({121, NormalVariable(0), c.left, c.right, c.flags});
    RunAsMapEvent(b);
    EXPECT_EQ(Var(0), c.expected);
  }
}

TEST_F(VariableOperationTest, RandomNumbersLieBetweenTheOperands) {
  for (auto [left, right] : {std::pair{10, 3}, std::pair{3, 10}, std::pair{INT_MIN, INT_MAX}}) {
    Random(kRandomSeed, 12345);
    const uint32_t draw = Random(kRandomDraw);
    Random(kRandomSeed, 12345);
    ScriptBuilder b;
    b.Add({121, NormalVariable(0), left, right, Flags(0, 6)});
    RunAsMapEvent(b);
    const int64_t low = std::min(left, right);
    const uint64_t span = static_cast<uint64_t>(int64_t{std::max(left, right)} - low) + 1;
    EXPECT_EQ(Var(0), static_cast<int32_t>(draw % span + low)) << left << " " << right;
  }
}

TEST_F(VariableOperationTest, OperandsAreLiteralsVariablesTextsOrIndirect) {
  VariableStore.NumberSets[0][1] = 20;
  VariableStore.NumberSets[0][2] = NormalVariable(3);
  VariableStore.NumberSets[0][3] = 17;
  VariableStore.NumberSets[0][4] = NormalVariable(6);
  VariableStore.SetString(StringVariable(0), " 42abc");
  ScriptBuilder b;
  b.Add({121, NormalVariable(10), 5, NormalVariable(1), Flags(0, 0, 0)});              // 5 + 20
  b.Add({121, NormalVariable(11), StringVariable(0), 1, Flags(0, 0, 0)});               // atoi + 1
  b.Add({121, NormalVariable(12), NormalVariable(2), 0, Flags(0, 0, kLeftIndirect)});    // *var2 + 0
  b.Add({121, NormalVariable(13), 1, NormalVariable(2), Flags(0, 1, kRightIndirect)});   // 1 - *var2
  b.Add({121, NormalVariable(4), 8, 0, Flags(0, 0, kTargetIndirect | kLeftLiteral)});    // *var4 = 8
  RunAsMapEvent(b);
  EXPECT_EQ(Var(10), 25);
  EXPECT_EQ(Var(11), 43);
  EXPECT_EQ(Var(12), 17);
  EXPECT_EQ(Var(13), -16);
  EXPECT_EQ(Var(6), 8);
  EXPECT_EQ(Var(4), NormalVariable(6));
  EXPECT_TRUE(TakeReportedErrorsForTest().empty());
}

TEST_F(VariableOperationTest, IndirectIdsBelowAMillionReportAndEndTheCommand) {
  struct Case {
    int32_t flags;
    const char* line;
  };
  const Case cases[] = {
      {kLeftIndirect, "変数操作エラー：右辺１に999999以下の場所を読み込もうとしました > %d"},
      {kRightIndirect, "変数操作エラー：右辺２に999999以下の場所を読み込もうとしました > %d"},
      {kTargetIndirect, "変数操作エラーD：999999以下の場所に格納しようとしました > %d"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ResetState();
    VariableStore.NumberSets[0][0] = 12;
    VariableStore.NumberSets[0][1] = 12;
    Map.RefreshFlag = 0;
    ScriptBuilder b;
    // A range: the error also ends the targets after the first.
    b.Add({121, NormalVariable(0), NormalVariable(1), NormalVariable(1), Flags(0, 0, c.flags | kRange), 2});
    RunAsMapEvent(b);
    const auto errors = TakeReportedErrorsForTest();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].first, FormatText(Localize(c.line), 12));
    EXPECT_FALSE(errors[0].second.empty());
    EXPECT_EQ(errors[0].third, "");
    EXPECT_EQ(Vars(3), (std::vector<int32_t>{12, 12, 0}));
    EXPECT_EQ(Map.RefreshFlag, 0);
  }
}

TEST_F(VariableOperationTest, TargetsAreRangesCellsAndFlagTheMapRefresh) {
  ChangeableDatabase.types.assign(3, Game_DatabaseType());
  ChangeableDatabase.types[2].field_codes = {2000, 1000};
  ChangeableDatabase.types[2].items.resize(4);
  for (auto& item : ChangeableDatabase.types[2].items) item.ints = {0};
  VariableStore.NumberSets[0][1] = 3;
  Map.RefreshFlag = 0;
  ScriptBuilder b;
  b.Add({121, NormalVariable(10), 7, 0, Flags(0, 0) | kRange, 4});
  // The changeable cell type 2, data (variable 1 = 3), field 1, for both targets of the range.
  b.Add({121, 1'100'000'000, 5, 0, Flags(1, 0) | kRange, 2, NormalVariable(1), 1});
  // A negative count is one target.
  b.Add({121, NormalVariable(20), 1, 0, Flags(0, 0) | kRange, -3});
  RunAsMapEvent(b);
  EXPECT_EQ(Vars(16), (std::vector<int32_t>{0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 7, 7, 7, 7, 7, 0}));
  // Range count 2 names 3 targets, each the same cell.
  EXPECT_EQ(ChangeableDatabase.types[2].items[3].ints[0], 15);
  EXPECT_EQ(Var(20), 1);
  EXPECT_EQ(Var(21), 0);
  EXPECT_EQ(Map.RefreshFlag, 1);
}

TEST_F(VariableOperationTest, RangesSkipStringSlotsAndEndAtTheLargestId) {
  CommonEventTable.assign(2, Game_CommonEvent());
  VariableStore = Game_VariableStore();
  VariableStore.NumberSets[0].assign(kVariables, 0);
  // Common event 1's self slots 3..7: 5..7 hold strings.
  ScriptBuilder b;
  b.Add({121, 15'000'103, 9, 0, Flags(0, 0) | kRange, 4});
  b.Add({121, INT_MAX - 1, 9, 0, Flags(0, 0) | kRange, 10});
  RunAsMapEvent(b);
  EXPECT_EQ(VariableStore.GetInt(15'000'103), 9);
  EXPECT_EQ(VariableStore.GetInt(15'000'104), 9);
  EXPECT_EQ(VariableStore.GetString(15'000'105), "");
  EXPECT_EQ(VariableStore.GetInt(15'000'107), 0);
  // Two ids below the end: both name no database; the first write reports and the
  // range ends there.
  EXPECT_EQ(TakeReportedErrorsForTest().size(), 1u);
}

// Found by fuzzing: a range from the system variables to nearly the largest id whose
// assignment code (15) writes nothing, so no write report ends it. It passes over the
// ids past the databases at once and the script goes on.
TEST_F(VariableOperationTest, ARangeThatWritesNothingPassesOverTheIdsPastTheDatabases) {
  CommonEventTable.assign(2, Game_CommonEvent());
  VariableStore = Game_VariableStore();
  VariableStore.NumberSets[0].assign(kVariables, 0);
  const int32_t first = 9'000'018;
  const int32_t before = VariableStore.GetInt(first);
  ScriptBuilder b;
  b.Add({121, first, 1'099'999'997, StringVariable(11), 0x0f0f0f0f, 0x6e66730f});
  b.Add({121, NormalVariable(0), 1, 0, Flags(1, 0)});
  RunAsMapEvent(b);
  EXPECT_TRUE(TakeReportedErrorsForTest().empty());
  EXPECT_EQ(Var(0), 1);
  EXPECT_EQ(VariableStore.GetInt(first), before);

  // Also found by fuzzing: a cell target that names a text cell, over the largest range.
  ChangeableDatabase.types.assign(1, Game_DatabaseType());
  ChangeableDatabase.types[0].field_codes = {2000};
  ChangeableDatabase.types[0].items.resize(1);
  ChangeableDatabase.types[0].SizeItemValues(ChangeableDatabase.types[0].items[0]);
  ScriptBuilder cell;
  cell.Add({121, 1'100'000'000, 5, 0, Flags(0, 0) | kRange, INT_MAX, 0, 0});
  cell.Add({121, NormalVariable(0), 1, 0, Flags(1, 0)});
  RunAsMapEvent(cell);
  EXPECT_EQ(Var(0), 2);

  // And a range over the literals, which name no variable: a thousand million of them.
  ScriptBuilder literals;
  literals.Add({121, -1'905'694'604, 5, 0, Flags(0, 0) | kRange, 1'000'000'018});
  literals.Add({121, NormalVariable(0), 1, 0, Flags(1, 0)});
  RunAsMapEvent(literals);
  EXPECT_EQ(Var(0), 3);
}

// A cell target that names a number cell writes it once for every k: each step's
// result is exact, however large the count.
TEST_F(VariableOperationTest, ARangeOverOneNumberCellWritesWhatEveryStepWouldWrite) {
  // The changeable type 2 (its cell (2, 0, 0) holds the type, so that its id, the
  // count, names it), data 3, field 0: 1,102,000,001 steps.
  constexpr int32_t kCountCell = 1'102'000'000;
  constexpr int32_t kCell = 1'102'000'300;
  constexpr int32_t kRightLiteral = 1 << 3;
  struct Case {
    const char* name;
    int32_t start, left, right, flags, expected;
  };
  const Case cases[] = {
      {"+= 1", 0, 1, 0, Flags(1, 0), 1'102'000'001},
      {"+= 2 to the limit", 0, 2, 0, Flags(1, 0), 2'000'000'000},
      {"-= 3, narrowed", 0, 3, 0, Flags(2, 0, kLiterals | kNarrow), -999'999},
      {"-= 1 from past the limit", INT_MAX, 1, 0, Flags(2, 0), 898'000'000},
      {"+= a real sum", 0, 1, 1, Flags(1, 0, kLiterals | kReal), 2'000'000'000},
      {"*= -1 swings", 5, -1, 0, Flags(3, 0), -5},
      {"/= 2", 1'000'000, 2, 0, Flags(4, 0), 0},
      {"= the cell + 1", 0, kCell, 1, Flags(0, 0, kRightLiteral), 1'102'000'001},
      {"= 1 + the cell, real", 7, 1, kCell, Flags(0, 0, kLeftLiteral | kReal), 1'102'000'008},
      {"lower bound of the cell + 4", 0, kCell, 4, Flags(6, 0, kRightLiteral), 2'000'000'000},
      {"absolute value of the cell - 3", 1'000'000'000, kCell, 3, Flags(8, 1, kRightLiteral), 1},
      {"= the cell - 1, another variable's sum", 0, kCell, NormalVariable(2), Flags(0, 1, 0), -1'102'000'001},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ChangeableDatabase.types.assign(3, Game_DatabaseType());
    ChangeableDatabase.types[2].field_codes = {1000};
    ChangeableDatabase.types[2].items.resize(4);
    for (auto& item : ChangeableDatabase.types[2].items) item.ints = {0};
    ChangeableDatabase.types[2].items[0].ints[0] = 2;
    ChangeableDatabase.types[2].items[3].ints[0] = c.start;
    VariableStore.NumberSets[0][2] = 1;
    ScriptBuilder b;
    b.Add({121, 1'100'000'000, c.left, c.right, c.flags | kRange, kCountCell, 3, 0});
    RunAsMapEvent(b);
    EXPECT_EQ(ChangeableDatabase.types[2].items[3].ints[0], c.expected);
    EXPECT_TRUE(TakeReportedErrorsForTest().empty());
  }

  // Found by fuzzing: a cell id that wraps onto a normal variable, two thousand million
  // times.
  ResetState();
  ScriptBuilder wrapped;
  wrapped.Add({121, 1'100'000'000, 1, 0, Flags(1, 0) | kRange, 2'000'000'000, 0, -1'097'999'995});
  RunAsMapEvent(wrapped);
  EXPECT_EQ(Var(5), 2'000'000'000);

  // And one onto an id that keeps nothing, the sine of what an indirect literal names.
  ScriptBuilder nothing;
  nothing.Add({121, 1'100'000'000, 1'920'230'765, 488'291, 4'303'791, 1'299'999'997, -1'426'063'353, 65'601});
  nothing.Add({121, NormalVariable(0), 1, 0, Flags(1, 0)});
  RunAsMapEvent(nothing);
  EXPECT_EQ(Var(0), 1);
}

// A read that reports once (an item of the user database that does not exist yet)
// lets the range go on: the first write creates the item and the others are written.
// The same report from a second read ends the range.
TEST_F(VariableOperationTest, ARangeGoesOnAfterOneReadReportAndEndsAtItsRepeat) {
  const Game_Database saved_user = UserDatabase;
  UserDatabase.types.assign(1, Game_DatabaseType());
  UserDatabase.types[0].field_codes = {1000, 1001, 1002};
  ScriptBuilder b;
  b.Add({121, 1'000'000'500, 4, 0, Flags(0, 0) | kRange, 2});
  RunAsMapEvent(b);
  EXPECT_EQ(TakeReportedErrorsForTest().size(), 1u);
  ASSERT_EQ(UserDatabase.types[0].items.size(), 6u);
  EXPECT_EQ(UserDatabase.types[0].items[5].ints, (std::vector<int32_t>{4, 4, 4}));

  // Old common self variables: every read makes the same report.
  ResetState();
  ScriptBuilder old;
  old.Add({121, 1'500'000, 4, 0, Flags(0, 0) | kRange, 50});
  RunAsMapEvent(old);
  EXPECT_EQ(TakeReportedErrorsForTest().size(), 2u);
  UserDatabase = saved_user;
}

TEST_F(VariableOperationTest, ARangeToTheLargestIdEndsAtItsFirstWriteReport) {
  const Game_Database saved_user = UserDatabase;
  UserDatabase.types.clear();
  struct Case {
    const char* name;
    int32_t first;
    std::string report;  // the report's line that names the failing id
  };
  const Case cases[] = {
      {"past the normal variables", NormalVariable(kVariables - 2),
       FormatText(Localize("エラー：以下の変数の保存領域が確保されていません、通常変数のサイズを%d個に増やしてください"),
                  kVariables + 1)},
      // Nearly a thousand million ids that hold nothing, then the databases' cells.
      {"over the ids that hold nothing", 16'000'000,
       FormatText(Localize("格納先 %d 代入値 %d  変数処理:エラー、代入できません"), 1'200'000'000, 5)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetState();
    // A changeable type with every item a cell id can name, so writes need not grow it.
    ChangeableDatabase.types.assign(2, Game_DatabaseType());
    ChangeableDatabase.types[1].field_codes = {2000, 1000};
    ChangeableDatabase.types[1].items.resize(10'000);
    for (auto& item : ChangeableDatabase.types[1].items) item.ints = {0};
    ScriptBuilder b;
    b.Add({121, c.first, 5, 0, Flags(0, 0) | kRange, INT_MAX});
    b.Add({121, NormalVariable(0), 1, 0, Flags(1, 0)});
    RunAsMapEvent(b);
    const auto reports = TakeReportedErrorsForTest();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_TRUE(reports[0].first == c.report || reports[0].second == c.report) << reports[0].first;
    // The ids before the failing one are written, and the script goes on.
    EXPECT_EQ(Var(kVariables - 1), c.first == NormalVariable(kVariables - 2) ? 5 : 0);
    EXPECT_EQ(Var(0), 1);
  }
  // The changeable type's number field was written on the way.
  EXPECT_EQ(ChangeableDatabase.types[1].items.size(), 10'000u);
  EXPECT_EQ(ChangeableDatabase.types[1].items[0].ints.at(0), 5);
  EXPECT_EQ(ChangeableDatabase.types[1].items[9'999].ints.at(0), 5);
  UserDatabase = saved_user;
}

TEST_F(VariableOperationTest, StringTargetsTakeTheOperandTexts) {
  VariableStore.SetString(StringVariable(1), "ab");
  VariableStore.SetString(StringVariable(2), "cd");
  VariableStore.SetString(StringVariable(3), "start:");
  ScriptBuilder b;
  b.Add({121, StringVariable(0), StringVariable(1), StringVariable(2), Flags(0, 0, 0)});
  b.Add({121, StringVariable(3), StringVariable(1), StringVariable(2), Flags(1, 0, 0)});
  b.Add({121, StringVariable(4), 0, StringVariable(2), Flags(0, 0, 0)});
  // A text reading "<<ERROR>>" (no map event 5 on the map) adds nothing.
  b.Add({121, StringVariable(5), StringVariable(1), 9'100'059, Flags(0, 0, 0)});
  RunAsMapEvent(b);
  EXPECT_EQ(VariableStore.GetString(StringVariable(0)), "abcd");
  EXPECT_EQ(VariableStore.GetString(StringVariable(3)), "start:abcd");
  EXPECT_EQ(VariableStore.GetString(StringVariable(4)), "cd");
  EXPECT_EQ(VariableStore.GetString(StringVariable(5)), "ab");
  EXPECT_TRUE(TakeReportedErrorsForTest().empty());
}

TEST_F(VariableOperationTest, StringTargetsRefuseANumberLeftOperand) {
  for (int32_t flags : {Flags(0, 0, kLeftLiteral), Flags(0, 0, 0)}) {
    VariableStore.SetString(StringVariable(0), "kept");
    ScriptBuilder b;
    b.Add({121, StringVariable(0), (flags & kLeftLiteral) ? 5 : NormalVariable(1), StringVariable(2), flags});
    RunAsMapEvent(b);
    const auto errors = TakeReportedErrorsForTest();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].first, Localize("エラー：[変数操作] 格納先の内容が文字列なのに数値を格納しようとしました"));
    EXPECT_EQ(errors[0].second, Localize("格納したい場合は、「右辺の左」にだけ、数値を格納して下さい"));
    EXPECT_FALSE(errors[0].third.empty());
    EXPECT_EQ(VariableStore.GetString(StringVariable(0)), "kept");
  }
}

TEST_F(VariableOperationTest, MissingArgumentsReadAsZero) {
  VariableStore.NumberSets[0][0] = 5;
  ScriptBuilder b;
  b.Add({121, NormalVariable(0)});  // = 0 + 0
  b.Add({121});                     // target 0: a literal, nothing stored
  RunAsMapEvent(b);
  EXPECT_EQ(Var(0), 0);
  EXPECT_TRUE(TakeReportedErrorsForTest().empty());
}

// The prepared forms wrap in 32 bits where the general form clamps, and differ as listed.
TEST_F(VariableOperationTest, PreparedFormsWrapAndKeepTheirOwnRules) {
  struct Case {
    const char* name;
    int32_t current, left, right, flags;
    int32_t general, prepared;
    int32_t code;  // what the pre-pass makes of the command
  };
  const Case cases[] = {
      {"quotient by 0", 0, 7, 0, Flags(0, 3, 0), 7, 7, 121},
      {"remainder by 0", 0, 7, 0, Flags(0, 4, 0), 0, 0, 121},
      {"INT_MIN / -1", 0, INT_MIN, -1, Flags(0, 3, 0), INT_MIN, INT_MIN, 121},
      {"/= 0 leaves the target", 9, 0, 0, Flags(4, 0, 0), 9, 9, 121},
      {"mod= 0", 9, 0, 0, Flags(5, 0, 0), 0, 0, 121},
      {"mod= 0 of two operands", 9, 2, 2, Flags(5, 1, 0), 0, 0, 121},
      {"abs(INT_MIN)", 0, INT_MIN, 0, Flags(8, 0, 0), 2'000'000'000, INT_MIN, 121},
      {"lower bound", 1, 5, 2, Flags(6, 1, 0), 3, 3, 121},
      {"upper bound", 5, 5, 2, Flags(7, 1, 0), 3, 3, 121},
      {"and", 0, 6, 5, Flags(0, 5, 0), 4, 4, 121},
      {"calculation 9", 9, 6, 5, Flags(0, 9, 0), 0, 0, 121},
      {"angle down", 0, 0, -1, Flags(9, 0, 0), 2700, 2699, 121},
      {"angle of one operand", 0, -5, 0, Flags(9, 0, 0), 1800, 1800, 121},
      {"sine", 0, 900, 0, Flags(10, 0, 0), 1000, 1000, 121},
      {"division by literals", 100, 3, 4, Flags(4, 0, 0), 14, 14, 210040},
      {"division by literals summing to 0", 100, 3, -3, Flags(4, 0, 0), 100, 100, 121},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptBuilder b;
    b.Add({121, NormalVariable(0), c.left, c.right, c.flags});
    ResetState();
    VariableStore.NumberSets[0][0] = c.current;
    RunAsMapEvent(b);
    EXPECT_EQ(Var(0), c.general);
    ResetState();
    VariableStore.NumberSets[0][0] = c.current;
    RunPrepared(b);
    EXPECT_EQ(CodeAt(0), c.code);
    EXPECT_EQ(Var(0), c.prepared);
  }
}

TEST_F(VariableOperationTest, PreparedFormsReadVariablesThroughTheirPlaces) {
  VariableStore.NumberSets[0][1] = 1'500'000'000;
  VariableStore.NumberSets[0][2] = 1'000'000'000;
  ScriptBuilder b;
  b.Add({121, NormalVariable(0), NormalVariable(1), NormalVariable(2), Flags(0, 0, 0)});
  b.Add({121, NormalVariable(3), NormalVariable(1), NormalVariable(2), Flags(6, 2, 0)});
  RunPrepared(b);
  EXPECT_EQ(CodeAt(0), 210000);
  EXPECT_EQ(CodeAt(1), 121);
  EXPECT_EQ(Var(0), -1'794'967'296);
  // max(0, 1.5e9 × 1e9 wrapped)
  EXPECT_EQ(Var(3), std::max(0, static_cast<int32_t>(1'500'000'000u * 1'000'000'000u)));
}

}  // namespace
