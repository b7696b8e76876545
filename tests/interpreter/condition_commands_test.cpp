// The number and string conditions: which case each selects, in the general form of a
// map event and, for numbers, prepared in a common event.
#include "data/escaped_text.h"
#include "data/random.h"
#include "interpreter_fixture.h"

namespace {

using test_support::NormalVariable;
using test_support::ScriptBuilder;

// The flag sits above the four comparison bits, so it can be ORed onto any comparison from 0 to
// 15: 2 | 0x10 is comparison 2 with a literal right side.
constexpr int32_t kLiteral = 0x10;
constexpr int32_t StringVariable(int32_t n) { return 3'000'000 + n; }

// Probes: normal variable 10 + case number counts the runs of each case; 10 the other case.
constexpr int32_t kOtherProbe = 10;

// Branch builds one command whose cases each leave a mark in their own probe variable, and RanCase
// reads the marks back after a run. The marks stay in the variables, so a test that runs more than
// one script calls ResetState in between.
class ConditionCommandsTest : public test_support::InterpreterTest {
 protected:
  // The condition with cases 1..cases, an other case and the branch end.
  static ScriptBuilder Branch(std::vector<int32_t> condition, int32_t cases, std::vector<std::string> strings = {}) {
    ScriptBuilder b;
    b.Add(std::move(condition), 0, std::move(strings));
    for (int32_t k = 1; k <= cases; ++k) b.Case(k).AddOne(kOtherProbe + k, 1);
    b.OtherCase().AddOne(kOtherProbe, 1);
    b.BranchEnd();
    return b;
  }
  // The case that ran: 0 the other case; -1 none.
  int32_t RanCase(int32_t cases) {
    // A probe counts only at exactly 1, so a case that ran twice is reported as not run. If
    // several cases ran, the highest number is returned.
    int32_t ran = -1;
    for (int32_t k = 0; k <= cases; ++k) {
      if (Var(kOtherProbe + k) == 1) ran = k;
    }
    return ran;
  }
  int32_t RunAsMapEvent(const ScriptBuilder& b, int32_t cases) {
    // The method hides the base one of the same name, so the base has to be named to reach it.
    InterpreterTest::RunAsMapEvent(b.Build());
    return RanCase(cases);
  }
  int32_t RunPrepared(const ScriptBuilder& b, int32_t cases) {
    InterpreterTest::RunPrepared(b.Build());
    return RanCase(cases);
  }
};

TEST_F(ConditionCommandsTest, NumberComparisonsSelectTheSameCaseInBothForms) {
  struct Case {
    int32_t left, right, comparison;
    bool holds;
  };
  // Comparisons 0 to 5 are >, >=, ==, <=, < and !=. Comparison 6 holds when every bit of the right
  // side is set in the left: 6 & 4 is 4 and holds, 6 & 5 is 4 and fails, and a right side of 0
  // holds for both left values tried. 7 and 15 fail even on equal numbers.
  const Case cases[] = {
      {5, 4, 0, true},  {4, 4, 0, false}, {4, 4, 1, true},  {3, 4, 1, false}, {4, 4, 2, true},
      {4, 5, 2, false}, {4, 4, 3, true},  {5, 4, 3, false}, {3, 4, 4, true},  {4, 4, 4, false},
      {3, 4, 5, true},  {4, 4, 5, false}, {6, 0, 6, true},  {0, 0, 6, true},  {6, 4, 6, true},
      {6, 5, 6, false}, {4, 4, 7, false}, {4, 4, 15, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.left << " cmp " << c.comparison << " " << c.right);
    const ScriptBuilder b = Branch({111, 1, NormalVariable(0), c.right, c.comparison | kLiteral}, 1);
    ResetState();
    // The left value is stored after the reset, which clears what the previous run left in the
    // variables.
    VariableStore.NumberSets[0][0] = c.left;
    EXPECT_EQ(RunAsMapEvent(b, 1), c.holds ? 1 : 0);
    ResetState();
    VariableStore.NumberSets[0][0] = c.left;
    EXPECT_EQ(RunPrepared(b, 1), c.holds ? 1 : 0);
  }
}

TEST_F(ConditionCommandsTest, TheFirstHoldingConditionWinsAndLaterOnesAreNotRead) {
  VariableStore.NumberSets[0][0] = 7;
  VariableStore.NumberSets[0][1] = 7;
  // 7 < 7 fails; var 0 == var 1 holds; the third would draw a random number.
  const ScriptBuilder b = Branch({111, 3, NormalVariable(0), 7, 4, NormalVariable(0), NormalVariable(1), 2,
                                  8'000'099, 0, 1},
                                 3);
  Random(kRandomSeed, 99);
  EXPECT_EQ(RunAsMapEvent(b, 3), 2);
  // A draw would have moved the generator on from its seed, so an unchanged state shows that the
  // third condition's operand was not evaluated.
  EXPECT_EQ(Random(kRandomState), 99u);
}

TEST_F(ConditionCommandsTest, RightOperandsBelowAMillionAreLiteralsWithoutTheFlag) {
  VariableStore.NumberSets[0][0] = 7;
  // The value equals the id of variable 0. With the flag, 2,000,000 == 2,000,000 holds; followed
  // as an id, the right side would be 7 and the condition would fail.
  VariableStore.NumberSets[0][1] = 2'000'000;
  // With the flag the id 2,000,000 is compared as a number, not as variable 0.
  const ScriptBuilder with_flag = Branch({111, 1, NormalVariable(1), NormalVariable(0), 2 | kLiteral}, 1);
  // Without the flag the same integer is followed as an id, so variable 0 is compared with itself,
  // 7 == 7. Taken as a literal it would be 7 against 2,000,000.
  const ScriptBuilder as_id = Branch({111, 1, NormalVariable(0), NormalVariable(0), 2}, 1);
  const ScriptBuilder small = Branch({111, 1, NormalVariable(0), 7, 2}, 1);
  EXPECT_EQ(RunAsMapEvent(with_flag, 1), 1);
  ResetState();
  VariableStore.NumberSets[0][0] = 7;
  EXPECT_EQ(RunAsMapEvent(as_id, 1), 1);
  ResetState();
  VariableStore.NumberSets[0][0] = 7;
  EXPECT_EQ(RunAsMapEvent(small, 1), 1);
}

TEST_F(ConditionCommandsTest, NoConditionOrNoneHoldingWritesZero) {
  const ScriptBuilder none = Branch({111, 0}, 1);
  EXPECT_EQ(RunAsMapEvent(none, 1), 0);
  ResetState();
  // Without an other case no case runs.
  ScriptBuilder no_other;
  // Variable 0 is 0 here, so 0 == 1 fails. The addition to variable 20 stands after the branch end
  // and shows that the script goes on past a branch in which nothing ran.
  no_other.Add({111, 1, NormalVariable(0), 1, 2 | kLiteral}).Case(1).AddOne(11, 1).BranchEnd().AddOne(20);
  RunAsMapEvent(no_other, 1);
  EXPECT_EQ(Var(11), 0);
  EXPECT_EQ(Var(20), 1);
}

TEST_F(ConditionCommandsTest, ConditionsLackingTheirArgumentsFail) {
  // Two conditions are asked for, the second lacks its comparison.
  const ScriptBuilder b = Branch({111, 2, NormalVariable(0), 1, 2 | kLiteral, NormalVariable(0), 0}, 2);
  // A condition cut short counts as not holding and does not stop the command, so the other case
  // still runs.
  EXPECT_EQ(RunAsMapEvent(b, 2), 0);
  // String conditions: no integer for the condition, no right text, no right id.
  for (auto ints : {std::vector<int32_t>{112, 1}, std::vector<int32_t>{112, 1, StringVariable(0)},
                    std::vector<int32_t>{112, 1, StringVariable(0) | (1 << 24)}}) {
    ResetState();
    // Branch passes no strings here. A missing text differs from an empty one, which
    // StringComparisons shows to equal an empty string variable.
    EXPECT_EQ(RunAsMapEvent(Branch(ints, 1), 1), 0);
  }
}

TEST_F(ConditionCommandsTest, StringComparisons) {
  struct Case {
    const char* name;
    std::string left, right;
    // Unsigned because the value is shifted up by 28 bits, and from 8 on it reaches the top bit.
    uint32_t comparison;
    bool holds;
  };
  const Case cases[] = {
      {"equal", "abc", "abc", 0, true},
      {"case differs", "abc", "ABC", 0, false},
      {"differ", "abc", "abd", 1, true},
      {"same do not differ", "abc", "abc", 1, false},
      {"contains", "xxabcxx", "abc", 2, true},
      {"does not contain", "xxabxcx", "abc", 2, false},
      {"begins with", "abcxx", "abc", 3, true},
      {"contains but does not begin with", "xabc", "abc", 3, false},
      {"empty right is not contained", "abc", "", 2, false},
      {"empty right does not begin", "abc", "", 3, false},
      {"empty equals empty", "", "", 0, true},
      {"empty right equals no text", "abc", "", 0, false},
      {"an escape sequence on the left is compared as stored", EncodeEscape(EscapeCode::Colour, 3) + "abc", "abc", 3,
       false},
      {"and searched after its sequence", EncodeEscape(EscapeCode::Colour, 3) + "abc", "abc", 2, true},
      {"comparison 4 never holds", "abc", "abc", 4, false},
      {"comparison 15 never holds", "abc", "abc", 15, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Right side as the command's text, then as string variable 1.
    for (bool right_variable : {false, true}) {
      ResetState();
      VariableStore.SetString(StringVariable(0), c.left);
      VariableStore.SetString(StringVariable(1), c.right);
      // One integer packs the whole left side: the id in the low 24 bits, bit 24 for a right side
      // taken from a variable, and the comparison in the top four bits. Comparison 2 on string
      // variable 0 gives 3,000,000 + 536,870,912 = 539,870,912.
      const uint32_t w = static_cast<uint32_t>(StringVariable(0)) | (c.comparison << 28) |
                         (right_variable ? 1u << 24 : 0u);
      // The right id and the right text are both passed in each run, so only bit 24 differs
      // between the two forms.
      const ScriptBuilder b = Branch({112, 1, static_cast<int32_t>(w), StringVariable(1)}, 1, {c.right});
      EXPECT_EQ(RunAsMapEvent(b, 1), c.holds ? 1 : 0) << right_variable;
    }
  }
}

TEST_F(ConditionCommandsTest, StringConditionsSelectTheFirstHoldingCase) {
  VariableStore.SetString(StringVariable(0), "hero");
  // With bit 24 and the comparison bits all zero, the bare id already means "equals the command's
  // text".
  const int32_t equal = StringVariable(0);
  const ScriptBuilder b = Branch({112, 3, equal, equal, equal}, 3, {"villain", "hero", "hero"});
  EXPECT_EQ(RunAsMapEvent(b, 3), 2);
}

}  // namespace
