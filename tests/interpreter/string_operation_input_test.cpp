// The string command's keyboard input: the field's length, its font, one input at a
// time, the prefix of an append, and what confirming and cancelling store.
#include <string>

#include "base/start_up_values.h"
#include "data/game_settings.h"
#include "interpreter_fixture.h"
#include "platform/fonts.h"
#include "platform/input.h"
#include "text/game_font_cache.h"

namespace {

constexpr int32_t kTarget = 3'000'000;
constexpr int32_t kKeyboard = 3;
constexpr int32_t kCancelAllowed = 1 << 12;
constexpr int32_t kStartWithTarget = 1 << 13;

class StringOperationInputTest : public test_support::InterpreterTest {
 protected:
  void SetUp() override {
    InterpreterTest::SetUp();
    saved_utf8_flag_ = Game_Settings::Utf8Flag;
    saved_version_ = Game_Settings::GetValue(kSettingValueDataVersion);
    UseGame(1, 300);
  }
  void TearDown() override {
    Game_Settings::Utf8Flag = saved_utf8_flag_;
    Game_Settings::SetValue(kSettingValueDataVersion, saved_version_);
    InterpreterTest::TearDown();
  }
  static void UseGame(int utf8_flag, int16_t data_version) {
    Game_Settings::Utf8Flag = utf8_flag;
    Game_Settings::SetValue(kSettingValueDataVersion, data_version);
  }
  static std::string Str() { return VariableStore.Strings.empty() ? std::string() : VariableStore.Strings[0]; }
  static void Start(Game_EventInterpreter& interpreter, int32_t flags, int32_t length) {
    InterpreterTest::Start(interpreter, {Command({122, kTarget, flags | kKeyboard, length}), Command({0})});
    interpreter.Update();
  }
  // Types the text and presses the key in the next frame.
  static void Type(Game_EventInterpreter& interpreter, const std::string& text, int key) {
    platform::testing::InjectText(text);
    platform::testing::InjectKey(key, true);
    platform::ProcessMessages();
    interpreter.Update();
    platform::testing::InjectKey(key, false);
    platform::ProcessMessages();
  }

  int saved_utf8_flag_ = -1;
  int16_t saved_version_ = 0;
};

TEST_F(StringOperationInputTest, LengthIsScaledForOldOrCodePageGamesAndClamped) {
  struct Case {
    int utf8_flag;
    int16_t data_version;
    int32_t asked, expected;
  } cases[] = {
      {1, 300, 2, 4},        {1, 300, 10, 10},     {1, 300, 10'000, 5'000},
      {1, 229, 10, 15},      {0, 300, 11, 16},     {0, 300, 4'000, 5'000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asked);
    UseGame(c.utf8_flag, c.data_version);
    Game_EventInterpreter interpreter;
    Start(interpreter, 0, c.asked);
    Type(interpreter, std::string(6000, 'a'), platform::kKeyEnter);
    EXPECT_EQ(Str(), std::string(static_cast<size_t>(c.expected), 'a'));
  }
}

TEST_F(StringOperationInputTest, TheFieldUsesTheGameTextFontAndTheImeIsOn) {
  SystemState.DefaultFontName = "IPAGothic";
  SystemState.SystemFontSize = 18;
  SystemState.FontThickness = 3;
  ScreenScale = 2;
  platform::SetImeEnabled(false);
  Game_EventInterpreter interpreter;
  Start(interpreter, 0, 10);
  EXPECT_EQ(platform::GetDefaultFontName(), "IPAGothic");
  EXPECT_EQ(platform::GetDefaultFontSize(), 36);
  EXPECT_EQ(platform::GetDefaultFontThickness(), 3);
  EXPECT_TRUE(platform::IsImeEnabled());
  ScreenScale = 1;
}

TEST_F(StringOperationInputTest, OneInputAtATimeAndWhatItStores) {
  VariableStore.Strings.assign(1, "pre");
  Game_EventInterpreter first;
  // An append keeps the target's text as the prefix; the target is empty meanwhile.
  Start(first, 1 << 8, 20);
  EXPECT_EQ(Str(), "");
  EXPECT_EQ(Screen.StringInputActive, 1);
  EXPECT_EQ(SystemState.StringInputState, 1);

  // A second input waits on its command until the first has ended.
  Game_EventInterpreter second;
  Start(second, kCancelAllowed, 20);
  EXPECT_EQ(second.CurrentLine, 0);
  EXPECT_EQ(second.TextInput.handle, 0);

  // A typed "\" is stored as the literal-backslash sequence.
  Type(first, "a\\b", platform::kKeyEnter);
  EXPECT_EQ(Str(), "prea\x01\x02\x01" "b");
  EXPECT_EQ(Screen.StringInputActive, 0);
  second.Update();
  EXPECT_NE(second.TextInput.handle, 0);
  EXPECT_EQ(Str(), "");

  // Cancelled, the target keeps the prefix alone: empty for an assign.
  Type(second, "zzz", platform::kKeyEscape);
  EXPECT_EQ(Str(), "");
  EXPECT_EQ(SystemState.StringInputState, -1);
}

TEST_F(StringOperationInputTest, CancellingNeedsBitTwelveAndBitThirteenFillsTheField) {
  // An append: the field starts with the target's text, which is also the prefix that
  // a cancel leaves.
  VariableStore.Strings.assign(1, "a\x01\x02\x01" "b");
  Game_EventInterpreter interpreter;
  Start(interpreter, kCancelAllowed | kStartWithTarget | 1 << 8, 20);
  EXPECT_EQ(platform::GetKeyInputString(interpreter.TextInput.handle), "a\\b");
  EXPECT_EQ(interpreter.TextInputOption, 0);
  Type(interpreter, "c", platform::kKeyEscape);
  EXPECT_EQ(Str(), "a\x01\x02\x01" "b");
  EXPECT_EQ(SystemState.StringInputState, -1);

  // Without bit 12 Esc does nothing; Enter takes the typed text.
  Start(interpreter, 0, 20);
  EXPECT_EQ(interpreter.TextInputOption, 1);
  Type(interpreter, "x", platform::kKeyEscape);
  EXPECT_NE(interpreter.TextInput.handle, 0);
  Type(interpreter, "y", platform::kKeyEnter);
  EXPECT_EQ(Str(), "xy");
}

}  // namespace
