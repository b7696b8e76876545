// The string command's text operations through the interpreter, the variable store and
// the text expansion: each operation from each source, what the target and the source
// variable hold afterwards, and number targets.
#include <climits>
#include <string>

#include "data/escaped_text.h"
#include "interpreter_fixture.h"

namespace {

using test_support::NormalVariable;

constexpr int32_t StringVariable(int32_t n) { return 3'000'000 + n; }
constexpr int32_t kTarget = StringVariable(0);
constexpr int32_t kSource = StringVariable(1);
// Normal variable 5 names the source variable for the indirect source.
constexpr int32_t kSourcePointer = 5;

constexpr int32_t Flags(int32_t operation, int32_t source) {
  return ((operation & 0x0F) << 8) | (operation >= 16 ? 1 << 18 : 0) | source;
}

class StringOperationTest : public test_support::InterpreterTest {
 protected:
  static std::string Str(int32_t n) {
    return static_cast<size_t>(n) < VariableStore.Strings.size() ? VariableStore.Strings[n] : std::string();
  }
  static void Run(int32_t target, int32_t flags, int32_t source_id, std::vector<std::string> strings) {
    Game_EventCommand c = Command({122, target, flags, source_id});
    c.Strings = std::move(strings);
    RunAsMapEvent({c, Command({0})});
  }
};

const std::string kColour = EncodeEscape(EscapeCode::Colour, 3);

struct TextCase {
  const char* name;
  int32_t operation;
  std::string operand;      // the source variable's text (sources 1 and 2)
  std::string written;      // string 0 for source 0, when it differs from the operand
  std::string target;       // the target before
  std::string replacement;  // string 1
  std::string expected;     // the target after
  std::string rest;         // the source variable after (sources 1 and 2)
};

TEST_F(StringOperationTest, TextOperationsFromEverySource) {
  const std::string ab = "a" + kColour + "b";
  const TextCase cases[] = {
      {"assign", 0, "abc", "", "old", "", "abc", "abc"},
      {"append", 1, "z", "", "xy", "", "xyz", "z"},
      {"copy first line drops CR", 2, "a\r\nb", "", "old", "", "a", "a\r\nb"},
      {"cut first line", 3, "a\r\nb\nc", "", "old", "", "a", "b\nc"},
      {"cut the only line", 3, "abc", "", "old", "", "abc", ""},
      {"cut first character: a whole sequence", 4, kColour + "bc", "\\c[3]bc", "old", "", kColour, "bc"},
      {"cut first character: UTF-8", 4, "あい", "", "old", "", "あ", "い"},
      {"cut first character of nothing", 4, "", "", "old", "", "", ""},
      {"cut last character", 17, "abc", "", "old", "", "c", "ab"},
      {"cut last character: UTF-8", 17, "aあ", "", "old", "", "あ", "a"},
      {"cut last character: a sequence", 17, "a" + kColour, "a\\c[3]", "old", "", kColour, "a"},
      {"remove repeats from the start", 8, "ab", "", "aabb", "", "", "ab"},
      {"remove an empty pattern", 8, "", "", "aabb", "", "aabb", ""},
      {"replace resumes after the insert", 9, "a", "", "aa", "aa", "aaaa", "a"},
      {"replace an empty pattern", 9, "", "", "aa", "b", "aa", ""},
      {"text before", 10, "=", "", "key=value", "", "key", "="},
      {"text after", 11, "=", "", "key=value", "", "value", "="},
      {"text before: not found", 10, "#", "", "key=value", "", "<<NotFound>>", "#"},
      {"text after: not found", 11, "#", "", "key=value", "", "<<NotFound>>", "#"},
      {"remove control codes", 16, ab, "a\\c[3]b", "old", "", "ab", ab},
      {"code 12 assigns", 12, "abc", "", "old", "", "abc", "abc"},
      {"code 15 appends", 15, "z", "", "xy", "", "xyz", "z"},
      {"code 18 assigns", 18, "abc", "", "old", "", "abc", "abc"},
  };
  for (const TextCase& c : cases) {
    for (int32_t source : {0, 1, 2}) {
      SCOPED_TRACE(std::string(c.name) + ", source " + std::to_string(source));
      VariableStore.Strings.assign(2, "");
      VariableStore.Strings[0] = c.target;
      VariableStore.Strings[1] = c.operand;
      VariableStore.NumberSets[0][kSourcePointer] = kSource;
      const std::string literal = c.written.empty() ? c.operand : c.written;
      const int32_t source_id = source == 2 ? NormalVariable(kSourcePointer) : kSource;
      Run(kTarget, Flags(c.operation, source), source_id, {literal, c.replacement});
      EXPECT_EQ(Str(0), c.expected);
      EXPECT_EQ(Str(1), source == 0 ? c.operand : c.rest);
    }
  }
}

TEST_F(StringOperationTest, IndirectSourceAndTarget) {
  // Source 2 on a string variable reads it directly; its rest goes back there too.
  VariableStore.Strings.assign(3, "");
  VariableStore.Strings[2] = "xyz";
  Run(kTarget, Flags(4, 2), StringVariable(2), {});
  EXPECT_EQ(Str(0), "x");
  EXPECT_EQ(Str(2), "yz");

  // Bit 4: the target is the variable whose id normal variable 7 holds.
  VariableStore.NumberSets[0][7] = StringVariable(2);
  Run(NormalVariable(7), Flags(1, 0) | 1 << 4, 0, {"!"});
  EXPECT_EQ(Str(2), "yz!");
}

TEST_F(StringOperationTest, NumberTargetsTakeTheLeadingNumber) {
  struct Case {
    const char* text;
    int32_t expected;
  } cases[] = {
      {"12abc", 12},
      {"abc", 0},
      {"  -7x", -7},
      {"123456789012345678901234567890", INT_MAX},
      {"-123456789012345678901234567890", INT_MIN},
  };
  for (const Case& c : cases) {
    VariableStore.NumberSets[0][3] = 99;
    Run(NormalVariable(3), Flags(0, 0), 0, {c.text});
    EXPECT_EQ(Var(3), c.expected) << c.text;
  }
  // A number target's text reads as "<<ERROR>>" for an append, which stores 0.
  VariableStore.NumberSets[0][3] = 99;
  Run(NormalVariable(3), Flags(1, 0), 0, {"5"});
  EXPECT_EQ(Var(3), 0);
}

TEST_F(StringOperationTest, ValueCodesAreExpandedFromTheLiteral) {
  VariableStore.NumberSets[0][1] = 42;
  VariableStore.Strings.assign(1, "n=");
  Run(kTarget, Flags(1, 0), 0, {"\\v[1]"});
  EXPECT_EQ(Str(0), "n=42");
}

TEST_F(StringOperationTest, BytesThatStartNoCharacter) {
  // Cutting the first character reports and takes the whole operand.
  VariableStore.Strings.assign(2, "");
  VariableStore.Strings[1] = "\x80zz";
  Run(kTarget, Flags(4, 1), kSource, {});
  EXPECT_EQ(Str(0), "\x80zz");
  EXPECT_EQ(Str(1), "");
  const auto reports = TakeReportedErrorsForTest();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].first,
            Localize("【文字列操作】処理に失敗しました。ファイル読み込み時の文字コードが違う可能性があります(内部処理はUTF-8)"));

  // Cutting the last character steps over them one byte at a time.
  VariableStore.Strings[1] = "a\xFF\x80";
  Run(kTarget, Flags(17, 1), kSource, {});
  EXPECT_EQ(Str(0), "\x80");
  EXPECT_EQ(Str(1), "a\xFF");
  // A sequence whose length byte runs past the end is cut at the end.
  VariableStore.Strings[1] = std::string("\x01\x30", 2) + "a";
  Run(kTarget, Flags(4, 1), kSource, {});
  EXPECT_EQ(Str(0), std::string("\x01\x30", 2) + "a");
  EXPECT_EQ(Str(1), "");
}

}  // namespace
