// Key configuration: binding with swaps, reading back, names of keys and pad buttons,
// and the reports of codes out of range in test play.

#include "state/key_configuration.h"

#include <gtest/gtest.h>

#include <string>

#include "base/error_report.h"
#include "base/test_play_mode.h"
#include "catalogue/localize.h"
#include "interpreter/main_interpreter.h"
#include "state/game_system_state.h"
#include "state/key_names.h"

namespace {

// The bindings under test live in globals that outlast a test, so the fixture resets them before
// and after each one. Tests can then count on the starting values: 144, 145, 146 for the keyboard
// and 16, 32, 64 for the pad.
class KeyConfigurationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SystemState = Game_SystemState();
    RenewMainInterpreter(MainInterpreter);
    TestPlayMode = 0;
    saved_language_ = LanguageIndex.load();
    // Drains reports left by an earlier test, so that the counts taken later start from nothing.
    TakeReportedErrorsForTest();
  }
  void TearDown() override {
    TestPlayMode = 0;
    LanguageIndex = saved_language_;
    SystemState = Game_SystemState();
    RenewMainInterpreter(MainInterpreter);
  }
  // A null state stands for the live SystemState. The order is decide, cancel, sub.
  static std::vector<int> Keyboard() {
    return {GetKeyConfig(0, 1, nullptr), GetKeyConfig(1, 1, nullptr), GetKeyConfig(2, 1, nullptr)};
  }
  // Read as raw masks, because GetKeyConfig answers 0 for a mask it cannot turn back into a code.
  static std::vector<int> Pad() { return {SystemState.PadDecide, SystemState.PadCancel, SystemState.PadSub}; }
  int saved_language_ = 1;
};

// Cases start from 144, 145, 146. Binding 146 to decide hands decide's old 144 to sub, giving 146,
// 145, 144; a code that no button holds, such as 130, replaces one binding and moves nothing else.
struct SwapCase {
  int code, button;
  std::vector<int> expected;  // decide, cancel, sub
};

class KeySwapTest : public KeyConfigurationTest, public ::testing::WithParamInterface<SwapCase> {};

// The three bindings stay distinct: the button that held the code takes the target's.
TEST_P(KeySwapTest, BindingSwapsWithTheButtonThatHeldTheCode) {
  SetKeyConfig(GetParam().code, GetParam().button, 1, nullptr);
  EXPECT_EQ(Keyboard(), GetParam().expected);
}

// 100 and 355 are the two ends of the accepted range; 144 on button 0 rebinds a code to the button
// that already has it.
const SwapCase kSwapCases[] = {
    {146, 0, {146, 145, 144}}, {144, 1, {145, 144, 146}}, {144, 2, {146, 145, 144}},
    {145, 2, {144, 146, 145}}, {130, 1, {144, 130, 146}}, {144, 0, {144, 145, 146}},
    {100, 0, {100, 145, 146}}, {355, 2, {144, 145, 355}},
};

// Test names must be unique and made of letters, digits and underscores, so a code and button pair
// may appear once only and a negative code would not fit.
INSTANTIATE_TEST_SUITE_P(Table, KeySwapTest, ::testing::ValuesIn(kSwapCases), [](const auto& info) {
  return "Code" + std::to_string(info.param.code) + "ToButton" + std::to_string(info.param.button);
});

TEST_F(KeyConfigurationTest, PadCodesBecomeMasks) {
  // 318 stores the same mask as 307, which is 0x10 shifted left by 6, so the lower code is read
  // back.
  SetKeyConfig(318, 1, 0, nullptr);
  EXPECT_EQ(SystemState.PadCancel, 0x400);
  EXPECT_EQ(GetKeyConfig(1, 0, nullptr), 307);
  // The mask is 0x10 shifted left by 15. It is stored, yet it reads back as 0 and has no name.
  SetKeyConfig(316, 1, 0, nullptr);
  EXPECT_EQ(SystemState.PadCancel, 0x80000);
  EXPECT_EQ(GetKeyConfig(1, 0, nullptr), 0);
  EXPECT_EQ(GetKeyConfigName(1, 0), "");
  SetKeyConfig(320, 2, 0, nullptr);
  EXPECT_EQ(SystemState.PadSub, 0x400000);
  // Cancel let go of 0x20 at the first bind of this test, so decide just takes it and the other
  // two keep their masks.
  SetKeyConfig(302, 0, 0, nullptr);  // held by cancel at the start: swapped
  EXPECT_EQ(Pad(), (std::vector<int>{0x20, 0x80000, 0x400000}));
}

TEST_F(KeyConfigurationTest, GivenStateIsChangedInsteadOfTheLiveOne) {
  Game_SystemState snapshot;
  SetKeyConfig(310, 0, 0, &snapshot);
  SetKeyConfig(130, 2, 1, &snapshot);
  EXPECT_EQ(snapshot.PadDecide, 0x2000);
  EXPECT_EQ(GetKeyConfig(0, 0, &snapshot), 310);
  EXPECT_EQ(GetKeyConfig(2, 1, &snapshot), 130);
  EXPECT_EQ(Pad(), (std::vector<int>{16, 32, 64}));
  EXPECT_EQ(Keyboard(), (std::vector<int>{144, 145, 146}));
}

TEST_F(KeyConfigurationTest, OutOfRangeChangesNothingAndReportsInTestPlayOnly) {
  // 99 and 356 lie just outside the keyboard range, 300 and 321 just outside the pad's; 144 is a
  // good keyboard code that the pad refuses.
  struct Case {
    int code;
    bool keyboard;
  } cases[] = {{99, true}, {356, true}, {-1, true}, {300, false}, {321, false}, {144, false}};
  for (bool test_play : {false, true}) {
    TestPlayMode = test_play;
    for (const Case& c : cases) {
      SetKeyConfig(c.code, 0, c.keyboard, nullptr);
      EXPECT_EQ(Keyboard(), (std::vector<int>{144, 145, 146}));
      EXPECT_EQ(Pad(), (std::vector<int>{16, 32, 64}));
      // Taking the reports also clears them, so each case counts its own alone.
      auto reports = TakeReportedErrorsForTest();
      ASSERT_EQ(reports.size(), test_play ? 1u : 0u) << c.code;
      if (!test_play) continue;
      EXPECT_EQ(reports[0].first,
                c.keyboard ? Localize("ERROR:キー設定(キーボード)で範囲外(100～355外)の値を与えました")
                           : Localize("ERROR:キー設定(パッド)で範囲外(301～308外)の値を与えました"));
      EXPECT_EQ(reports[0].second, "");
    }
  }
}

// Only the three buttons exist; another number neither stores nor swaps.
TEST_F(KeyConfigurationTest, UnknownButtonChangesNothing) {
  // Both codes are in range and already held, 144 by decide and 302 by cancel, so a swap made
  // before the button number is checked would show in the final comparison.
  for (int button : {-1, 3, 99}) {
    SetKeyConfig(144, button, 1, nullptr);
    SetKeyConfig(302, button, 0, nullptr);
    EXPECT_EQ(GetKeyConfig(button, 1, nullptr), 0);
    EXPECT_EQ(GetKeyConfigName(button, 1), "");
  }
  EXPECT_EQ(Keyboard(), (std::vector<int>{144, 145, 146}));
  EXPECT_EQ(Pad(), (std::vector<int>{16, 32, 64}));
}

TEST_F(KeyConfigurationTest, NamesOfTheBindingsInBothLanguages) {
  for (int language : {0, 1}) {
    LanguageIndex = language;
    EXPECT_EQ(GetKeyConfigName(0, 1), "Z");
    EXPECT_EQ(GetKeyConfigName(2, 0), language == 0 ? "ボタン3" : "Button 3");
    // A keyboard binding is the key's number plus 100, so this is key 42.
    SetKeyConfig(100 + 42, 1, 1, nullptr);
    EXPECT_EQ(GetKeyConfigName(1, 1), language == 0 ? "左Shift" : "Left Shift");
    SetKeyConfig(315, 0, 0, nullptr);
    EXPECT_EQ(GetKeyConfigName(0, 0), language == 0 ? "ボタン15" : "Button 15");
  }
}

// Bindings read from a damaged save can be any number.
TEST_F(KeyConfigurationTest, DamagedBindingsHaveNoName) {
  // The lowest int, where taking off the offset of 100 would overflow.
  SystemState.KeyDecide = -2147483647 - 1;
  SystemState.KeyCancel = 2147483647;
  // Two buttons at once, 0x10 and 0x20, which no single code stands for.
  SystemState.PadSub = 0x30;
  EXPECT_EQ(GetKeyConfigName(0, 1), "???");
  EXPECT_EQ(GetKeyConfigName(1, 1), "???");
  EXPECT_EQ(GetKeyConfigName(2, 0), "");
  EXPECT_EQ(GetKeyConfig(2, 0, nullptr), 0);
}

// GetKeyName takes the bare key number, not the binding code: 145 is "@" here, while a binding of
// 145 means key 45.
TEST_F(KeyConfigurationTest, KeyNames) {
  struct Case {
    int code;
    const char* japanese;
    const char* english;
  } cases[] = {{13, "???", "???"},
               {5, "4", "4"},
               {2, "1", "1"},
               {11, "0", "0"},
               {0, "???", "???"},
               {-1, "???", "???"},
               {256, "???", "???"},
               {1, "ESC", "ESC"},
               {43, "\\", "\\"},
               {145, "@", "@"},
               {211, "DEL", "DEL"},
               {212, "???", "???"},
               {200, "↑", "↑"},
               {29, "左Ctrl", "Left Ctrl"},
               {184, "右Alt", "Right Alt"},
               {39, ";", ";"},
               {146, ":", ":"},
               {57, "SPACE", "SPACE"},
               {156, "Num Enter", "Num Enter"}};
  for (int language : {0, 1}) {
    LanguageIndex = language;
    for (const Case& c : cases) {
      EXPECT_EQ(GetKeyName(c.code), language == 0 ? c.japanese : c.english) << c.code;
    }
  }
}

}  // namespace
