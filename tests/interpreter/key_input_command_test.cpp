// The key-input command in both forms, device by device, read from the input record
// as the input update leaves it.
#include <functional>
#include <string>
#include <vector>

#include "interpreter/main_interpreter.h"
#include "interpreter_fixture.h"
#include "platform/input_testing.h"
#include "platform/system.h"

namespace {

using test_support::NormalVariable;
using test_support::ScriptBuilder;

// Feeds the key-input command a hand-filled input record and checks the number it stores. A Case
// gives the mode, a function that sets up the frame's input, and the expected answer. RunCase
// builds a script of that command followed by one that adds 1 to variable 1, and updates once for
// the immediate form or twice for the waiting one. The global Input, SystemState and main
// interpreter are renewed around each test, and RunCase also renews Input for each case, while
// SystemState keeps what a test has set. Touch points are the exception: they come from the
// platform layer, not from the record.
constexpr int32_t kKeyInput = 123;
// Added to a mode, it holds the script until there is an answer; without it the command answers at
// once, with 0 if nothing is held.
constexpr int32_t kWait = 0x80;
// The integer after the mode then names the one key or button code to test, instead of taking the
// first one held.
constexpr int32_t kAsked = 0x1000;
// No case expects this as an answer, so finding it means the variable was left alone; a stored 0
// could not show that.
constexpr int32_t kUnset = -7;

using Setup = std::function<void(Game_Input&)>;

struct Case {
  const char* name;
  // The third hex digit from the right picks the device: 0 basic keys, 1 keyboard, 2 pad buttons,
  // 3 mouse, 4 sticks and triggers, 5 hat, 6 touch. For basic keys 0x10, 0x20 and 0x40 ask for
  // decide, cancel and sub, and the last digit picks a direction kind. So kWait | 0x11 waits for
  // decide or a four-way direction.
  int32_t mode;
  Setup input;
  int32_t expected;  // kUnset: nothing stored (the waiting form keeps waiting)
};

class KeyInputCommandTest : public test_support::InterpreterTest {
 protected:
  void SetUp() override {
    InterpreterTest::SetUp();
    Input = Game_Input();
    SystemState = Game_SystemState();
    RenewMainInterpreter(MainInterpreter);
    // The base set-up replaces the whole VariableStore, so this pointer can only be set after it.
    VariableStore.System = &SystemState;
  }
  void TearDown() override {
    platform::testing::ResetHarness();
    Input = Game_Input();
    SystemState = Game_SystemState();
    RenewMainInterpreter(MainInterpreter);
    InterpreterTest::TearDown();
  }

  // Runs one 123 command with `ints` after the mode in the frame `input` describes;
  // then the variable and, for the waiting form, whether the wait still holds.
  void RunCase(const Case& c, std::vector<int32_t> ints = {}) {
    SCOPED_TRACE(c.name);
    Input = Game_Input();
    // A hat angle of 0 means up, so a record without a pad needs -1 here.
    Input.PovAngle = -1;  // no pad
    VariableStore.NumberSets[0][0] = kUnset;
    std::vector<int32_t> command = {kKeyInput, NormalVariable(0), c.mode};
    command.insert(command.end(), ints.begin(), ints.end());
    Game_EventInterpreter interpreter;
    // The second command is a marker: variable 1 shows whether the script got past the key input.
    Start(interpreter, ScriptBuilder().Add(command).AddOne(1).Build());
    VariableStore.NumberSets[0][1] = 0;
    if (c.mode & kWait) {
      // The command's frame with nothing held, then the frame under test.
      interpreter.Update();
      // The case's input is not applied yet, so the command must be waiting now.
      EXPECT_EQ(interpreter.KeyWait, 1);
    }
    c.input(Input);
    interpreter.Update();
    EXPECT_EQ(Var(0), c.expected);
    if (c.mode & kWait) {
      EXPECT_EQ(interpreter.KeyWait, c.expected == kUnset ? 1 : 0);
      // The script goes on in the frame after the answer.
      EXPECT_EQ(Var(1), 0);
    } else {
      // The immediate form does not stop the script, so the marker runs in the same update.
      EXPECT_EQ(Var(1), 1);
    }
  }
};

// For cases that need only the blank record, or that read touch points.
Setup Nothing() {
  return [](Game_Input&) {};
}

// The waiting form answers to fresh presses and to repeats, not to a key that is merely held. When
// several are asked for, decide (10) comes before cancel (11), and cancel before sub (12).
TEST_F(KeyInputCommandTest, BasicKeysInTheWaitingForm) {
  // Directions are answered as on a number pad: 8 up, 6 right, 2 down, 4 left, 9 up-right. Kinds 3
  // to 6 ask for one direction, and a held key counts there only in a frame where the repeat
  // fires.
  const Case cases[] = {
      {"decide pressed", kWait | 0x10, [](Game_Input& in) { in.ButtonsPressed[kButtonDecide] = 1; }, 10},
      {"decide only held", kWait | 0x10, [](Game_Input& in) { in.Buttons[kButtonDecide] = 1; }, kUnset},
      {"decide repeat without 59", kWait | 0x10,
       [](Game_Input& in) { in.Buttons[kButtonDecide] = in.DecideRepeat = 1; }, kUnset},
      {"decide before cancel", kWait | 0x30,
       [](Game_Input& in) { in.ButtonsPressed[kButtonDecide] = in.ButtonsPressed[kButtonCancel] = 1; }, 10},
      {"cancel before sub", kWait | 0x60,
       [](Game_Input& in) { in.ButtonsPressed[kButtonCancel] = in.ButtonsPressed[kButtonSub] = 1; }, 11},
      {"sub pressed", kWait | 0x40, [](Game_Input& in) { in.ButtonsPressed[kButtonSub] = 1; }, 12},
      {"not asked for", kWait | 0x01, [](Game_Input& in) { in.ButtonsPressed[kButtonDecide] = 1; }, kUnset},
      {"four-way repeat", kWait | 0x11, [](Game_Input& in) { in.Dir4Repeat = 6; }, 6},
      {"eight-way repeat", kWait | 0x02, [](Game_Input& in) { in.Dir8Repeat = 9; }, 9},
      {"up pressed", kWait | 0x03, [](Game_Input& in) { in.DirectionPressed[kDirUp] = 1; }, 8},
      {"up held while repeating", kWait | 0x03,
       [](Game_Input& in) { in.DirectionHeld[kDirUp] = 1, in.Dir4Repeat = 8; }, 8},
      {"up held between repeats", kWait | 0x03, [](Game_Input& in) { in.DirectionHeld[kDirUp] = 1; }, kUnset},
      {"right pressed", kWait | 0x06, [](Game_Input& in) { in.DirectionPressed[kDirRight] = 1; }, 6},
      {"vertical repeat", kWait | 0x07, [](Game_Input& in) { in.DirVerticalRepeat = 2; }, 2},
      {"horizontal repeat", kWait | 0x08, [](Game_Input& in) { in.DirHorizontalRepeat = 4; }, 4},
      {"held decide does not stop repeats without 59", kWait | 0x11,
       [](Game_Input& in) { in.Buttons[kButtonDecide] = 1, in.Dir4Repeat = 2; }, 2},
      {"nothing", kWait | 0x7F, Nothing(), kUnset},
  };
  for (const Case& c : cases) RunCase(c);
}

// With 59 or 60 a held decide or cancel answers on its repeats, and meanwhile keeps
// the other repeats from answering.
TEST_F(KeyInputCommandTest, HeldDecideAndCancelRepeatWhenTheSystemVariablesAllowIt) {
  SystemState.KeyWaitDecideRepeat = 1;
  SystemState.KeyWaitCancelRepeat = 1;
  // A held decide blocks the direction repeat even in frames where its own repeat is not due. Mode
  // 0x11 reads only the four-way repeat, so a fresh press of up gives it nothing, while 0x13 asks
  // for up itself and takes the press as 8.
  const Case cases[] = {
      {"decide repeat", kWait | 0x10, [](Game_Input& in) { in.Buttons[kButtonDecide] = in.DecideRepeat = 1; }, 10},
      {"cancel repeat", kWait | 0x20, [](Game_Input& in) { in.Buttons[kButtonCancel] = in.CancelRepeat = 1; }, 11},
      {"held decide stops the direction", kWait | 0x11,
       [](Game_Input& in) { in.Buttons[kButtonDecide] = 1, in.Dir4Repeat = 2; }, kUnset},
      {"held decide stops the cancel repeat", kWait | 0x30,
       [](Game_Input& in) { in.Buttons[kButtonDecide] = in.Buttons[kButtonCancel] = in.CancelRepeat = 1; }, kUnset},
      {"held cancel stops the direction", kWait | 0x27,
       [](Game_Input& in) { in.Buttons[kButtonCancel] = 1, in.DirVerticalRepeat = 8; }, kUnset},
      {"a fresh press still counts", kWait | 0x11,
       [](Game_Input& in) { in.Buttons[kButtonDecide] = 1, in.DirectionPressed[kDirUp] = 1; }, kUnset},
      {"one-way press counts while repeats stop", kWait | 0x13,
       [](Game_Input& in) { in.Buttons[kButtonDecide] = 1, in.DirectionPressed[kDirUp] = 1; }, 8},
  };
  for (const Case& c : cases) RunCase(c);
  // Only the value 1 allows the repeat; other odd values stop the others all the same.
  SystemState.KeyWaitDecideRepeat = 3;
  // With 3, decide's own repeat is refused, yet the value is odd and so the direction repeat 2 is
  // blocked as well: nothing is stored.
  RunCase({"59 = 3", kWait | 0x11, [](Game_Input& in) { in.Buttons[kButtonDecide] = in.DecideRepeat = 1, in.Dir4Repeat = 2; },
           kUnset});
}

// Here the held state counts, not the press, and finding nothing is an answer too: 0. A direction
// kind or device that does not exist also reads as 0, and in the waiting form such a device never
// answers.
TEST_F(KeyInputCommandTest, BasicKeysInTheImmediateFormReadWhatIsHeld) {
  const Case cases[] = {
      {"nothing stores 0", 0x7F, Nothing(), 0},
      {"decide held", 0x10, [](Game_Input& in) { in.Buttons[kButtonDecide] = 1; }, 10},
      {"cancel held", 0x20, [](Game_Input& in) { in.Buttons[kButtonCancel] = 1; }, 11},
      {"four-way", 0x01, [](Game_Input& in) { in.Dir4 = 4; }, 4},
      {"eight-way", 0x02, [](Game_Input& in) { in.Dir8 = 7; }, 7},
      {"down held", 0x04, [](Game_Input& in) { in.DirectionHeld[kDirDown] = 1; }, 2},
      {"left held", 0x05, [](Game_Input& in) { in.DirectionHeld[kDirLeft] = 1; }, 4},
      {"vertical", 0x07, [](Game_Input& in) { in.DirVertical = 8; }, 8},
      {"horizontal", 0x08, [](Game_Input& in) { in.DirHorizontal = 6; }, 6},
      {"no direction kind", 0x09, [](Game_Input& in) { in.Dir4 = 4; }, 0},
      {"devices 7 to 15 read nothing", 0xF10, [](Game_Input& in) { in.Buttons[kButtonDecide] = 1; }, 0},
      {"device 7 waits forever", kWait | 0x710, [](Game_Input& in) { in.ButtonsPressed[kButtonDecide] = 1; }, kUnset},
  };
  for (const Case& c : cases) RunCase(c);
}

// Stick angles are tenths of a degree, clockwise from the right because Y grows downwards: down is
// 900, up 2700, up-right 3150, and a centred stick gives 0. Distance is the plain length, so 600
// and -800 give 1000. Triggers scale 255 to 1000 and drop the fraction: 128 gives 501, and the -1
// of a missing trigger gives -3.
TEST_F(KeyInputCommandTest, MouseAnalogAndHat) {
  // Hat angles are hundredths of a degree clockwise from up, so 4500 is up-right. Eight-way needs
  // an exact eighth: 13500 gives 3 and 1000 gives 0. A single direction reaches 45 degrees to
  // either side, both ends included, so up covers 31500 through 0 to 4500. On a diagonal the same
  // angle can therefore count as up for one kind and right for another.
  const Case cases[] = {
      {"left held", 0x310, [](Game_Input& in) { in.MouseButtons[kMouseIndexLeft] = 1; }, 20},
      {"right clicked", kWait | 0x330, [](Game_Input& in) { in.MouseButtonsPressed[kMouseIndexRight] = 1; }, 21},
      {"middle held is no click", kWait | 0x340, [](Game_Input& in) { in.MouseButtons[kMouseIndexMiddle] = 1; }, kUnset},
      {"mouse x", 0x301, [](Game_Input& in) { in.MouseX = 33; }, 33},
      {"mouse y", 0x302, [](Game_Input& in) { in.MouseY = 44; }, 44},
      {"wheel", 0x303, [](Game_Input& in) { in.WheelDelta = -2; }, -2},
      {"stick y", 0x401, [](Game_Input& in) { in.StickY = -500; }, -500},
      {"stick x", 0x402, [](Game_Input& in) { in.StickX = 700; }, 700},
      {"up", 0x403, [](Game_Input& in) { in.StickY = -1000; }, 2700},
      {"right", 0x403, [](Game_Input& in) { in.StickX = 1000; }, 0},
      {"down", 0x403, [](Game_Input& in) { in.StickY = 1000; }, 900},
      {"left", 0x403, [](Game_Input& in) { in.StickX = -1000; }, 1800},
      {"centre", 0x403, Nothing(), 0},
      {"up-right", 0x403, [](Game_Input& in) { in.StickX = 500, in.StickY = -500; }, 3150},
      {"distance", 0x404, [](Game_Input& in) { in.StickX = 600, in.StickY = -800; }, 1000},
      {"right stick ry", 0x405, [](Game_Input& in) { in.StickRy = 12; }, 12},
      {"right stick rx", 0x406, [](Game_Input& in) { in.StickRx = 13; }, 13},
      {"right stick angle", 0x407, [](Game_Input& in) { in.StickRy = 1000; }, 900},
      {"right stick distance", 0x408, [](Game_Input& in) { in.StickRx = -300, in.StickRy = 400; }, 500},
      {"left trigger", 0x409, [](Game_Input& in) { in.TriggerLeft = 255; }, 1000},
      {"no triggers", 0x409, [](Game_Input& in) { in.TriggerLeft = -1; }, -3},
      {"right trigger", 0x40A, [](Game_Input& in) { in.TriggerRight = 128; }, 501},
      {"z axis", 0x40B, [](Game_Input& in) { in.StickZ = -9; }, -9},
      {"no axis", 0x40C, [](Game_Input& in) { in.StickZ = -9; }, 0},
      {"hat four-way", 0x501, [](Game_Input& in) { in.PovAngle = 4500, in.PovFourWay = 9000; }, 6},
      {"hat eight-way", 0x502, [](Game_Input& in) { in.PovAngle = 13500; }, 3},
      {"hat between", 0x502, [](Game_Input& in) { in.PovAngle = 1000; }, 0},
      {"hat up edge", 0x503, [](Game_Input& in) { in.PovAngle = 4500; }, 8},
      {"hat up wraps", 0x503, [](Game_Input& in) { in.PovAngle = 31500; }, 8},
      {"hat down", 0x504, [](Game_Input& in) { in.PovAngle = 22500; }, 2},
      {"hat left", 0x505, [](Game_Input& in) { in.PovAngle = 22500; }, 4},
      {"hat right", 0x506, [](Game_Input& in) { in.PovAngle = 4500; }, 6},
      {"hat vertical down first", 0x507, [](Game_Input& in) { in.PovAngle = 13500; }, 2},
      {"hat vertical up", 0x507, [](Game_Input& in) { in.PovAngle = 0; }, 8},
      {"hat horizontal left first", 0x508, [](Game_Input& in) { in.PovAngle = 31500; }, 4},
      {"hat horizontal right", 0x508, [](Game_Input& in) { in.PovAngle = 9000; }, 6},
      {"hat centred", 0x503, [](Game_Input& in) { in.PovAngle = -1; }, 0},
      {"hat centred waits", kWait | 0x503, [](Game_Input& in) { in.PovAngle = -1; }, kUnset},
  };
  for (const Case& c : cases) RunCase(c);
}

TEST_F(KeyInputCommandTest, KeyboardCodes) {
  constexpr int z = 44;
  // A code is 100 plus the key's index. With 30 and 31 both held the lower one answers, as 130.
  RunCase({"first held key", 0x100, [](Game_Input& in) { in.KeyState[30] = in.KeyState[31] = 1; }, 130});
  RunCase({"enter is skipped", 0x100, [](Game_Input& in) { in.KeyState[28] = 1; }, 0});
  RunCase({"asked key held", kAsked | 0x100, [](Game_Input& in) { in.KeyState[z] = 1; }, 144}, {144});
  // The other held key is ignored: with a code asked for, only that key counts.
  RunCase({"asked key not held", kAsked | 0x100, [](Game_Input& in) { in.KeyState[30] = 1; }, 0}, {144});
  // RunCase resets only variables 0 and 1, so this value is still there when the command looks up
  // the code.
  VariableStore.NumberSets[0][5] = 144;
  RunCase({"asked code through a variable", kAsked | 0x100, [](Game_Input& in) { in.KeyState[z] = 1; }, 144},
          {NormalVariable(5)});
}

// A waiting key-code input takes no key that went down in its own frame, and a waiting
// pad-code input no button held since it ran, until it is pressed anew.
TEST_F(KeyInputCommandTest, WaitingKeyAndPadCodesTakeOnlyNewPresses) {
  Game_EventInterpreter interpreter;
  Start(interpreter, ScriptBuilder().Add({kKeyInput, NormalVariable(0), kWait | 0x100}).Build());
  // Down in the command's own frame, so it is not taken although KeyStateLast is still 0.
  Input.KeyState[30] = 1;
  interpreter.Update();
  // Now the key was down in the last frame too, which makes it held and not new.
  Input.KeyStateLast[30] = 1;
  interpreter.Update();
  EXPECT_EQ(interpreter.KeyWait, 1);
  // Key 31 has no mark in KeyStateLast, so it is a new press and answers 131 while 30 is still
  // held.
  Input.KeyState[31] = 1;
  interpreter.Update();
  EXPECT_EQ(Var(0), 131);
  EXPECT_EQ(interpreter.KeyWait, 0);

  Input = Game_Input();
  Start(interpreter, ScriptBuilder().Add({kKeyInput, NormalVariable(0), kWait | 0x200}).Build());
  const int button_two = 0x20;
  // Held as the command runs, held on, then released: none of the three frames may answer. Only
  // after the release does the same button count as pressed anew.
  for (int held : {button_two, button_two, 0}) {
    Input.PadButtons = held;
    interpreter.Update();
    EXPECT_EQ(interpreter.KeyWait, 1);
  }
  Input.PadButtons = button_two;
  interpreter.Update();
  // Codes start at 301 for bit 0x10, so 0x20 is 302 and 0x40 is 303.
  EXPECT_EQ(Var(0), 302);
  // The immediate form takes the held button.
  RunCase({"held button", 0x200, [](Game_Input& in) { in.PadButtons = 0x10 | 0x40; }, 301});
  // Without the asked code the lower button, 301, would answer, as in the case before.
  RunCase({"asked button", kAsked | 0x200, [](Game_Input& in) { in.PadButtons = 0x10 | 0x40; }, 303}, {303});
  RunCase({"asked 316 is none", kAsked | 0x200, [](Game_Input& in) { in.PadButtons = 0x10; }, 0}, {316});
}

TEST_F(KeyInputCommandTest, TouchPointsReadEveryTimeAndMissingOnesGiveMinusOne) {
  platform::testing::ResetHarness();
  // Touches reach the program as platform messages, so this test, unlike the others here, needs
  // the platform running.
  ASSERT_EQ(platform::Start(), 0);
  ScreenWidth = 640;
  ScreenHeight = 480;
  ScreenScale = 1;
  platform::testing::InjectTouch(7, 100, 50, platform::testing::TouchAction::kDown);
  // Lies outside the 640 by 480 screen on both axes, so X comes back as 640 and Y as 0. The
  // negative identifier comes back without its sign, as 9.
  platform::testing::InjectTouch(-9, 2000, -5, platform::testing::TouchAction::kDown);
  platform::ProcessMessages();
  RunCase({"x", 0x601, Nothing(), 100}, {0});
  RunCase({"y", 0x602, Nothing(), 50}, {0});
  RunCase({"identifier", 0x603, Nothing(), 7}, {0});
  RunCase({"clamped x", 0x601, Nothing(), 640}, {1});
  RunCase({"clamped y", 0x602, Nothing(), 0}, {1});
  RunCase({"negative identifier", 0x603, Nothing(), 9}, {1});
  RunCase({"other", 0x604, Nothing(), -1}, {0});
  RunCase({"missing point", 0x601, Nothing(), -1}, {2});
  // A command stored without its point number reads point 0.
  RunCase({"no point number", 0x601, Nothing(), 100});

  // Waiting for a point that does not exist ends in the command's own frame.
  Game_EventInterpreter interpreter;
  // A missing point answers -1, and that ends the wait at once. RunCase cannot test this, since it
  // expects the waiting form to be still waiting after the first update.
  Start(interpreter, ScriptBuilder().Add({kKeyInput, NormalVariable(0), kWait | 0x601, 2}).Build());
  interpreter.Update();
  EXPECT_EQ(Var(0), -1);
  EXPECT_EQ(interpreter.KeyWait, 0);
}

TEST_F(KeyInputCommandTest, NothingIsStoredWhileASaveWasLoadedOrAStringInputIsOpen) {
  for (bool loaded : {true, false}) {
    SCOPED_TRACE(loaded);
    Game_EventInterpreter interpreter;
    Start(interpreter, ScriptBuilder().Add({kKeyInput, NormalVariable(0), kWait | 0x10}).Build());
    VariableStore.NumberSets[0][0] = kUnset;
    // Runs the command's own frame with nothing pressed, so the wait is in place before the key
    // goes down.
    interpreter.Update();
    Input.ButtonsPressed[kButtonDecide] = 1;
    // One cause at a time: a loaded save in the first turn, an open string input in the second.
    SaveLoadedByEvent = loaded ? 1 : 0;
    Screen.StringInputActive = loaded ? 0 : 1;
    // Called directly because Update runs nothing after a load, and would not show that the key
    // wait makes this check itself.
    interpreter.UpdateKeyWait();
    EXPECT_EQ(Var(0), kUnset);
    EXPECT_EQ(interpreter.KeyWait, 1);
    SaveLoadedByEvent = 0;
    Screen.StringInputActive = 0;
    // The press is still in the record, so with the cause gone the same input answers 10.
    interpreter.Update();
    EXPECT_EQ(Var(0), 10);
    // Otherwise decide would already be pressed when the next turn runs its command.
    Input = Game_Input();
  }
}

}  // namespace
