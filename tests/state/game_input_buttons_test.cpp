// Virtual buttons of the input step: which keys and pad buttons hold them, their
// edges, hold counters and repeats, script inputs, enables and the inactive window.

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "game_input_fixture.h"

namespace {

namespace pt = platform::testing;
// Keyboard scan codes, used as indexes into the key arrays. A binding in SystemState stores the
// code plus 100, so A is bound as 130.
constexpr int kZ = 44, kX = 45, kC = 46, kA = 30;

using ButtonsTest = InputStepTest;

// The press shows in the first step only, while the counter runs 1, 2, 3 and falls to 0 in the
// step that sees the key released.
TEST_F(ButtonsTest, DecideEdgeAndHoldCounterFollowTheKey) {
  Keys({kZ}, true);
  std::vector<int> pressed, hold;
  for (int i = 0; i < 3; ++i) {
    Step();
    pressed.push_back(Input.ButtonsPressed[kButtonDecide]);
    hold.push_back(Input.DecideHoldFrames);
  }
  Keys({kZ}, false);
  Step();
  hold.push_back(Input.DecideHoldFrames);
  EXPECT_EQ(pressed, (std::vector<int>{1, 0, 0}));
  EXPECT_EQ(hold, (std::vector<int>{1, 2, 3, 0}));
  EXPECT_EQ(Input.Buttons[kButtonDecide], 0);
}

struct RepeatCase {
  int delay, interval, frame_factor;
  std::vector<int> ticks;  // hold counts with DecideRepeat 1, up to 30
};

class RepeatTest : public InputStepTest, public ::testing::WithParamInterface<RepeatCase> {};

// The frame factor divides both values as integers. Delay 16 and interval 5 at factor 2 become 8
// and 2, hence ticks at 8, 10, 12 and so on. With delay and interval 0, every step is a tick.
TEST_P(RepeatTest, DecideRepeatsAtTheDelayThenEveryInterval) {
  const RepeatCase& c = GetParam();
  SystemState.KeyRepeatDelay = c.delay;
  SystemState.KeyRepeatInterval = c.interval;
  FrameFactor = c.frame_factor;
  Keys({kZ}, true);
  std::vector<int> ticks;
  for (int i = 0; i < 30; ++i) {
    Step();
    // The key is down from the first step, so the hold count equals the step number. With delay 16
    // the press itself, at count 1, is no tick.
    if (Input.DecideRepeat) ticks.push_back(Input.DecideHoldFrames);
  }
  EXPECT_EQ(ticks, c.ticks);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RepeatTest,
    ::testing::Values(RepeatCase{16, 5, 1, {16, 21, 26}},
                      RepeatCase{16, 5, 2, {8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30}},
                      // An interval of 1 at half rate stays 1, never 0.
                      RepeatCase{30, 1, 2, {15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30}},
                      RepeatCase{0, 0, 1, {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15,
                                           16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30}}),
    [](const auto& info) {
      const RepeatCase& c = info.param;
      // Test names must be unique and may hold only letters, digits and underscores, as in
      // Delay16Interval5Factor1.
      return "Delay" + std::to_string(c.delay) + "Interval" + std::to_string(c.interval) + "Factor" +
             std::to_string(c.frame_factor);
    });

// The button is an index into ButtonsReal. Keys 148 and 156 appear with both values of playback,
// because their button depends on it.
struct KeyCase {
  int key;
  bool playback;
  int button;  // -1: none
};

class ButtonKeyTest : public InputStepTest, public ::testing::WithParamInterface<KeyCase> {};

// ButtonsReal is what the player holds, in live steps and during playback alike.
TEST_P(ButtonKeyTest, KeyHoldsItsButton) {
  const KeyCase& c = GetParam();
  if (c.playback) {
    ReplayPlaybackActive = 1;
    InputReplay.Codes.assign(1, 200);
    InputReplay.Values.assign(1, 0);
  }
  Keys({c.key}, true);
  Step();
  // Checks all four buttons, so a key that also holds a second one fails. A case with button -1
  // equals no index and expects four zeros.
  for (int b = 0; b < 4; ++b) {
    EXPECT_EQ(Input.ButtonsReal[b], b == c.button ? 1 : 0) << "key " << c.key << " button " << b;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ButtonKeyTest,
    ::testing::Values(KeyCase{kZ, false, 0}, KeyCase{28, false, 0}, KeyCase{57, false, 0},
                      KeyCase{156, false, 0}, KeyCase{kX, false, 1}, KeyCase{1, false, 1},
                      KeyCase{14, false, 1}, KeyCase{82, false, 1}, KeyCase{210, false, 1},
                      KeyCase{148, false, -1}, KeyCase{kC, false, 2}, KeyCase{42, false, 2},
                      KeyCase{54, false, 2}, KeyCase{kA, false, -1},
                      // During playback Kanji cancels and keypad Enter does not decide.
                      KeyCase{kZ, true, 0}, KeyCase{28, true, 0}, KeyCase{156, true, -1},
                      KeyCase{148, true, 1}, KeyCase{kX, true, 1}, KeyCase{54, true, 2}),
    [](const auto& info) {
      // The suffix keeps names apart for keys listed twice: key 44 gives Key44Live and
      // Key44Playback.
      return "Key" + std::to_string(info.param.key) + (info.param.playback ? "Playback" : "Live");
    });

TEST_F(ButtonsTest, RebindingMovesTheButtonToTheNewKey) {
  SystemState.KeyDecide = 100 + kA;
  Keys({kZ}, true);
  Step();
  EXPECT_EQ(Input.ButtonsReal[kButtonDecide], 0);
  // Z stays down, since Keys changes only the keys it is given. The button therefore comes from A
  // alone.
  Keys({kA}, true);
  Step();
  EXPECT_EQ(Input.ButtonsReal[kButtonDecide], 1);
}

// A save from elsewhere can carry any number as a binding: it holds nothing and
// reads nothing outside the key array.
TEST_F(ButtonsTest, BindingOutsideTheKeyRangeHoldsNothing) {
  // The three usual keys are all held, so falling back to the default bindings would show up as a
  // held button.
  Keys({kZ, kX, kC}, true);
  // Valid bindings are 100 to 355, for keys 0 to 255; 99 and 356 lie just outside. The range has
  // to be tested before 100 is subtracted, because INT_MIN - 100 overflows.
  for (int32_t code : {99, 356, -1, INT_MIN, INT_MAX, 100 + 256}) {
    SystemState.KeyDecide = SystemState.KeyCancel = SystemState.KeySub = code;
    Step();
    EXPECT_EQ(Input.ButtonsReal[kButtonDecide], 0) << code;
    EXPECT_EQ(Input.ButtonsReal[kButtonCancel], 0) << code;
    EXPECT_EQ(Input.ButtonsReal[kButtonSub], 0) << code;
  }
}

TEST_F(ButtonsTest, ScriptButtonsLastOneStepAndPassTheEnables) {
  Input.InputEnabled[kControlDecide] = 0;
  Keys({kZ}, true);
  Step();
  EXPECT_EQ(Input.Buttons[kButtonDecide], 0);

  // A script button passes although the control is disabled and the held Z is blocked. The step
  // uses the request up, so the next one reads 0 again with Z still down.
  Input.ForceButton[kControlDecide] = 1;
  Step();
  EXPECT_EQ(Input.Buttons[kButtonDecide], 1);
  EXPECT_EQ(Input.ForceButton[kControlDecide], 0);
  Step();
  EXPECT_EQ(Input.Buttons[kButtonDecide], 0);
}

TEST_F(ButtonsTest, ScriptKeyCountsForOneStepWhileTheKeyIsDisabled) {
  Input.KeyEnabled[kZ] = 0;
  Keys({kZ}, true);
  Step();
  // KeyState is the masked view that the buttons use, while KeyStateRaw keeps showing the key that
  // is physically down.
  EXPECT_EQ(Input.KeyState[kZ], 0);
  EXPECT_EQ(Input.KeyStateRaw[kZ], 1);

  // Z is still disabled, so its state of 1 can come only from the script. Key 28 is Enter, which
  // has a flag of its own for being forced; both requests last one step.
  Input.ForceKey[kZ] = 1;
  Input.ForceKey[28] = 1;
  Step();
  EXPECT_EQ(Input.KeyState[kZ], 1);
  EXPECT_EQ(Input.Buttons[kButtonDecide], 1);
  EXPECT_EQ(Input.EnterForced, 1);
  Step();
  EXPECT_EQ(Input.KeyState[kZ], 0);
  EXPECT_EQ(Input.EnterForced, 0);
}

TEST_F(ButtonsTest, PadMasksTriggersAndTheFourthButton) {
  // The second argument gives the pad its extended record. Without it the triggers read -1, as the
  // next test shows.
  pt::InjectPadConnect(1, true);
  pt::InjectPadButton(1, 2, true);        // bit 0x20: cancel
  pt::InjectPadTrigger(1, false, 32767);  // left trigger: fourth button
  Step();
  EXPECT_EQ(Input.ButtonsReal[kButtonCancel], 1);
  EXPECT_EQ(Input.ButtonsReal[kButtonFourth], 1);
  // Full travel of 32767 is scaled to 255. A trigger at rest leaves its bit in PadButtons clear.
  EXPECT_EQ(Input.TriggerLeft, 255);
  EXPECT_NE(Input.PadButtons & kPadTriggerLeftBit, 0);
  EXPECT_EQ(Input.PadButtons & kPadTriggerRightBit, 0);

  // The pad stays connected with its button and trigger held, so the zeros come from the switch
  // alone. The trigger then reads -1, meaning no reading, and not 0.
  Input.PadEnabled = 0;
  Step();
  EXPECT_EQ(Input.PadButtons, 0);
  EXPECT_EQ(Input.ButtonsReal[kButtonFourth], 0);
  EXPECT_EQ(Input.TriggerLeft, -1);
}

TEST_F(ButtonsTest, PadWithoutExtendedRecordHasNoTriggers) {
  pt::InjectPadConnect(1, false);
  pt::InjectPadButton(1, 1, true);
  Step();
  EXPECT_EQ(Input.ButtonsReal[kButtonDecide], 1);
  EXPECT_EQ(Input.TriggerLeft, -1);
  EXPECT_EQ(Input.TriggerRight, -1);
  EXPECT_EQ(Input.ButtonsReal[kButtonFourth], 0);
}

TEST_F(ButtonsTest, InactiveWindowKeepsOnlyScriptKeysAndRawKeys) {
  pt::InjectPadConnect(1, true);
  pt::InjectPadButton(1, 1, true);
  Keys({kZ, 62 /* F4 */, 29 /* left Ctrl */, 219 /* Windows */}, true);
  Step();
  // Both flags must be on first, or the zeros expected after the window goes inactive would prove
  // nothing.
  ASSERT_EQ(Input.F4Held, 1);
  ASSERT_EQ(Input.CtrlHeld, 1);

  pt::SetWindowActive(false);
  Input.ForceKey[kX] = 1;
  Step();
  EXPECT_EQ(Input.KeyState[kZ], 0);
  EXPECT_EQ(Input.KeyState[kX], 1);
  EXPECT_EQ(Input.KeyStateRaw[kZ], 1);
  EXPECT_EQ(Input.F4Held, 0);
  EXPECT_EQ(Input.CtrlHeld, 0);
  EXPECT_EQ(Input.WindowsKeyHeld, 1);  // read unmasked
  EXPECT_EQ(Input.PadButtons, 0);
  EXPECT_EQ(Input.PovAngle, -1);
  EXPECT_EQ(Input.TriggerLeft, -1);
  // Z and pad button 1 would each hold decide; both are masked. The script's X is applied in spite
  // of the inactive window and still reaches its button.
  EXPECT_EQ(Input.ButtonsReal[kButtonDecide], 0);
  EXPECT_EQ(Input.ButtonsReal[kButtonCancel], 1);  // X, from the script
}

TEST_F(ButtonsTest, FunctionKeyFlags) {
  Keys({66 /* F8 */, 67 /* F9 */, 68 /* F10 */, 88 /* F12 */}, true);
  Step();
  EXPECT_EQ(Input.F8Pressed, 1);
  EXPECT_EQ(Input.F9Pressed, 1);
  EXPECT_EQ(Input.F10Held, 1);
  EXPECT_EQ(Input.F12Pressed, 1);
  EXPECT_EQ(Input.F11Held, 0);
  // All four keys stay down: Pressed lasts one step, Held as long as the key. Only F10 is let go
  // afterwards, and its Released flag likewise lasts one step.
  Step();
  EXPECT_EQ(Input.F8Pressed, 0);
  EXPECT_EQ(Input.F8Held, 1);
  Keys({68}, false);
  Step();
  EXPECT_EQ(Input.F10Held, 0);
  EXPECT_EQ(Input.F10Released, 1);
  Step();
  EXPECT_EQ(Input.F10Released, 0);
}

TEST_F(ButtonsTest, ModifierAndSpecialKeyEdges) {
  // Only the right-hand modifiers are down, so each of them alone must set the flag it shares with
  // the left one.
  Keys({157 /* right Ctrl */, 54 /* right Shift */, 184 /* right Alt */, 197 /* Pause */, 28, 1}, true);
  Step();
  EXPECT_EQ(Input.CtrlPressed, 1);
  EXPECT_EQ(Input.ShiftPressed, 1);
  EXPECT_EQ(Input.AltHeld, 1);
  EXPECT_EQ(Input.PrintScreenPressed, 1);
  EXPECT_EQ(Input.EnterPressed, 1);
  EXPECT_EQ(Input.EscapePressed, 1);
  Step();
  EXPECT_EQ(Input.CtrlHeld, 1);
  EXPECT_EQ(Input.CtrlPressed, 0);
  EXPECT_EQ(Input.EscapeHeld, 1);
  EXPECT_EQ(Input.EscapePressed, 0);
}

TEST_F(ButtonsTest, EndedPlaybackStepChangesNothing) {
  Keys({kZ}, true);
  Step();
  // The first step has left a held Z in Input. Now the keys change and a script button is waiting,
  // so a step that did any work would alter some field.
  ReplayPlaybackActive = 1;
  ReplayPlaybackEnded = 1;
  Keys({kZ}, false);
  Keys({kX}, true);
  Input.ForceButton[kControlCancel] = 1;
  // Byte for byte, so that no field can be missed.
  std::vector<uint8_t> before(sizeof Input);
  // Copied after ForceButton is set, so the comparison also requires that the waiting script
  // button is not used up.
  std::memcpy(before.data(), &Input, sizeof Input);
  Step();
  EXPECT_EQ(std::memcmp(before.data(), &Input, sizeof Input), 0);
}

TEST_F(ButtonsTest, ResetControlRestoresTheEnablesAndScriptInputs) {
  Input.KeyEnabled[5] = 0;
  Input.InputEnabled[kControlUp] = 0;
  Input.HeroInputEnabled[kControlDecide] = 0;
  // Each field is first moved off its reset value, so that a field the reset skips is noticed.
  Input.MouseEnabled = Input.PadEnabled = Input.PovUsable = 0;
  Input.ForceMouseX = 3;
  Input.ForceWheelValue = 4;
  Input.DecideHoldFrames = 9;
  Input.MouseButtons[0] = 1;
  Game_Input::ResetControl();
  EXPECT_EQ(Input.KeyEnabled[5], 1);
  EXPECT_EQ(Input.InputEnabled[kControlUp], 1);
  EXPECT_EQ(Input.HeroInputEnabled[kControlDecide], 1);
  EXPECT_EQ(Input.MouseEnabled + Input.PadEnabled + Input.PovUsable, 3);
  // Having no script value is marked by kNoForcedValue, so a reset must write that constant here.
  EXPECT_EQ(Input.ForceMouseX, kNoForcedValue);
  EXPECT_EQ(Input.ForceWheelValue, kNoForcedValue);
  EXPECT_EQ(Input.DecideHoldFrames, 0);
  EXPECT_EQ(Input.PovAngle, -1);
  EXPECT_EQ(Input.MouseButtons[0], 1);  // recomputed by the next step, not here
}

}  // namespace
