// The input simulation and input control commands: the fields of the input record they
// set, and what the next input updates make of them.
#include <functional>
#include <vector>

#include "interpreter/main_interpreter.h"
#include "interpreter_fixture.h"
#include "platform/input_testing.h"
#include "platform/system.h"
#include "state/game_input_replay.h"

namespace {

using test_support::NormalVariable;
using test_support::ScriptBuilder;

constexpr int32_t kSimulate = 125;
constexpr int32_t kControl = 126;
// The kind stands in the bits from 28 up of the first word after the code. Kind 0, the basic
// inputs, needs no constant.
constexpr int32_t kKind1 = 1 << 28;
constexpr int32_t kKind2 = 2 << 28;

// The input-control part of the record, flattened so that tables can compare it.
std::vector<int32_t> ControlPart(const Game_Input& in) {
  std::vector<int32_t> v;
  // Copies the bytes of one array to the end of the list. The order is fixed, so the index in a
  // failed comparison leads to the field: the 7 buttons come first, which puts ForceKey[44] at 51.
  auto add = [&v](const uint8_t* p, size_t n) { v.insert(v.end(), p, p + n); };
  add(in.ForceButton, 7);
  add(in.ForceKey, platform::kKeyCount);
  add(in.ForceMouseButton, 3);
  add(in.KeyEnabled, platform::kKeyCount);
  add(in.InputEnabled, 7);
  add(in.HeroInputEnabled, 7);
  v.insert(v.end(), {in.ForceWheel, in.ForceMouseX, in.ForceMouseY, in.ForceWheelValue, in.MouseEnabled,
                     in.PadEnabled});
  return v;
}

// The commands only write to the global Input record, so it is set to its defaults both before and
// after each test, or flags forced by one would reach the next.
class InputSimulationCommandsTest : public test_support::InterpreterTest {
 protected:
  void SetUp() override {
    InterpreterTest::SetUp();
    Input = Game_Input();
  }
  void TearDown() override {
    Input = Game_Input();
    InterpreterTest::TearDown();
  }
};

TEST_F(InputSimulationCommandsTest, CommandWordsSetTheInputRecord) {
  struct Case {
    const char* name;
    std::vector<int32_t> command;
    std::function<void(Game_Input&)> expected;
    // Most rows start from the default record and can leave this out. The rows that switch
    // something on first clear it here, so that a command without effect would fail.
    std::function<void(Game_Input&)> before = [](Game_Input&) {};
  };
  // Bits 0 to 2 are decide, cancel and sub, and 4 to 7 the directions, with down at 0x10 and up at
  // 0x80. A key code is its index plus 100, clamped to 0..255: 144 is key 44, 99 gives 0 and 400
  // gives 255. For the control command, bits 8 and 9 hold the mode of the basic inputs, while for
  // devices 0x100 means off and the low bits pick keys, mouse, pad or all three.
  const Case cases[] = {
      {"basic inputs", {kSimulate, 0xF7},
       [](Game_Input& in) { std::fill(std::begin(in.ForceButton), std::end(in.ForceButton), 1); }},
      {"bit 3 is none", {kSimulate, 0x08}, [](Game_Input&) {}},
      {"already set stays", {kSimulate, 0x80},
       [](Game_Input& in) { in.ForceButton[kControlUp] = in.ForceButton[kControlCancel] = 1; },
       [](Game_Input& in) { in.ForceButton[kControlCancel] = 1; }},
      {"key code", {kSimulate, kKind1, 144}, [](Game_Input& in) { in.ForceKey[44] = 1; }},
      {"key code from a variable", {kSimulate, kKind1, NormalVariable(7)}, [](Game_Input& in) { in.ForceKey[28] = 1; }},
      {"key code below", {kSimulate, kKind1, 99}, [](Game_Input& in) { in.ForceKey[0] = 1; }},
      {"key code above", {kSimulate, kKind1, 400}, [](Game_Input& in) { in.ForceKey[255] = 1; }},
      {"mouse buttons in their own order", {kSimulate, kKind2 | 0x7},
       [](Game_Input& in) { std::fill(std::begin(in.ForceMouseButton), std::end(in.ForceMouseButton), 1); }},
      {"mouse right", {kSimulate, kKind2 | 0x2}, [](Game_Input& in) { in.ForceMouseButton[kForcedMouseRight] = 1; }},
      {"mouse position", {kSimulate, kKind2 | 0x8, 10, 20}, [](Game_Input& in) { in.ForceMouseX = 10, in.ForceMouseY = 20; }},
      {"wheel takes value 2", {kSimulate, kKind2 | 0x10, -3, 20}, [](Game_Input& in) { in.ForceWheel = 1, in.ForceWheelValue = -3; }},
      {"kind 3 does nothing", {kSimulate, (3 << 28) | 0xFF, 144}, [](Game_Input&) {}},
      {"mode 0 enables fully", {kControl, 0x11},
       [](Game_Input& in) {
         // Mode 0 gives back both the general and the hero's flag, whichever mode took them away.
         in.InputEnabled[kControlDecide] = in.HeroInputEnabled[kControlDecide] = 1;
         in.InputEnabled[kControlDown] = in.HeroInputEnabled[kControlDown] = 1;
       },
       [](Game_Input& in) {
         in.InputEnabled[kControlDecide] = in.HeroInputEnabled[kControlDecide] = 0;
         in.InputEnabled[kControlDown] = in.HeroInputEnabled[kControlDown] = 0;
       }},
      {"mode 1 takes the hero's only", {kControl, 0x100 | 0xF0},
       [](Game_Input& in) {
         // InputEnabled is left alone in this mode, so scripts can still read directions that no
         // longer move the hero.
         for (InputControl c : {kControlUp, kControlDown, kControlLeft, kControlRight}) in.HeroInputEnabled[c] = 0;
       }},
      {"mode 2 disables", {kControl, 0x200 | 0x02},
       [](Game_Input& in) { in.InputEnabled[kControlCancel] = in.HeroInputEnabled[kControlCancel] = 0; }},
      {"mode 3 disables", {kControl, 0x300 | 0x04},
       [](Game_Input& in) { in.InputEnabled[kControlSub] = in.HeroInputEnabled[kControlSub] = 0; }},
      {"every key off", {kControl, kKind1 | 0x100, -1},
       [](Game_Input& in) { std::fill(std::begin(in.KeyEnabled), std::end(in.KeyEnabled), 0); }},
      {"one key off", {kControl, kKind1 | 0x100, 144}, [](Game_Input& in) { in.KeyEnabled[44] = 0; }},
      {"key below goes to index 0", {kControl, kKind1 | 0x100, 99}, [](Game_Input& in) { in.KeyEnabled[0] = 0; }},
      {"all keys only as stored", {kControl, kKind1 | 0x100, NormalVariable(8)}, [](Game_Input& in) { in.KeyEnabled[0] = 0; }},
      {"one key on", {kControl, kKind1, 144}, [](Game_Input& in) { in.KeyEnabled[44] = 1; },
       [](Game_Input& in) { in.KeyEnabled[44] = 0; }},
      {"mouse off", {kControl, kKind1 | 0x101}, [](Game_Input& in) { in.MouseEnabled = 0; }},
      {"pad off", {kControl, kKind1 | 0x102}, [](Game_Input& in) { in.PadEnabled = 0; }},
      {"everything off", {kControl, kKind1 | 0x103},
       [](Game_Input& in) {
         std::fill(std::begin(in.KeyEnabled), std::end(in.KeyEnabled), 0);
         in.MouseEnabled = in.PadEnabled = 0;
       }},
      {"device 4 does nothing", {kControl, kKind1 | 0x104}, [](Game_Input&) {}},
      {"kind 2 does nothing", {kControl, kKind2 | 0x3FF, -1}, [](Game_Input&) {}},
  };
  VariableStore.NumberSets[0][7] = 128;
  // Stored in the command itself, -1 means every key. Out of a variable it is an ordinary key
  // code, and -1 - 100 is clamped to index 0.
  VariableStore.NumberSets[0][8] = -1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Input = Game_Input();
    c.before(Input);
    // The expected record is copied after the preparation and before the command runs, so any
    // field of the control part that changes without being listed in the row is a mismatch.
    Game_Input expected = Input;
    c.expected(expected);
    RunAsMapEvent(ScriptBuilder().Add(c.command).Build());
    EXPECT_EQ(ControlPart(Input), ControlPart(expected));
  }
}

// With the real input update: a simulation lasts one update and works through the
// enables; directions taken from the hero only stay readable by scripts.
class InputSimulationUpdateTest : public InputSimulationCommandsTest {
 protected:
  void SetUp() override {
    InputSimulationCommandsTest::SetUp();
    platform::testing::ResetHarness();
    // A fatal failure in SetUp keeps the test body from running without a started platform.
    ASSERT_EQ(platform::Start(), 0);
    SystemState = Game_SystemState();
    RenewMainInterpreter(MainInterpreter);
    // The store keeps a pointer to the global, so later assignments to SystemState are seen
    // through it.
    VariableStore.System = &SystemState;
    ReplayPlaybackActive = 0;
    InputReplay = Game_InputReplay();
    Game_Input::ResetControl();
    // Two updates pass before the body starts, so its first Step is not the first one after the
    // reset.
    Step();
    Step();
  }
  void TearDown() override {
    platform::testing::ResetHarness();
    SystemState = Game_SystemState();
    RenewMainInterpreter(MainInterpreter);
    InputSimulationCommandsTest::TearDown();
  }
  // Messages are handled before the update, so a key injected by a test counts in the very next
  // step.
  static void Step() {
    platform::ProcessMessages();
    Game_Input::Update();
  }
};

TEST_F(InputSimulationUpdateTest, SimulatedDecideIsHeldForOneUpdate) {
  RunAsMapEvent(ScriptBuilder().Add({kSimulate, 0x1}).Build());
  Step();
  EXPECT_EQ(Input.Buttons[kButtonDecide], 1);
  EXPECT_EQ(Input.ButtonsPressed[kButtonDecide], 1);
  Step();
  // Nothing releases the button here: the simulation ends by itself with the update that used it.
  EXPECT_EQ(Input.Buttons[kButtonDecide], 0);
}

TEST_F(InputSimulationUpdateTest, DisabledKeyStillTakesItsSimulation) {
  const int z = 44;
  RunAsMapEvent(ScriptBuilder().Add({kControl, kKind1 | 0x100, 100 + z}).Build());
  platform::testing::InjectKey(z, true);
  Step();
  // The key is held down but disabled, so it reads as up. This is the state to compare the
  // simulation with.
  EXPECT_EQ(Input.KeyState[z], 0);
  RunAsMapEvent(ScriptBuilder().Add({kSimulate, kKind1, 100 + z}).Build());
  Step();
  // The key is still disabled and no other input changed, so the 1 comes from the simulation
  // alone: the enables hold back real input, not simulated input.
  EXPECT_EQ(Input.KeyState[z], 1);
  // A disabled decide button too.
  RunAsMapEvent(ScriptBuilder().Add({kControl, 0x200 | 0x1}).Add({kSimulate, 0x1}).Build());
  // Both commands ran before this one update, so the disable is already in force when the
  // simulated press is handled.
  Step();
  EXPECT_EQ(Input.Buttons[kButtonDecide], 1);
}

TEST_F(InputSimulationUpdateTest, DirectionsTakenFromTheHeroStayReadableByTheKeyInput) {
  RunAsMapEvent(ScriptBuilder().Add({kControl, 0x100 | 0xF0}).Build());
  platform::testing::InjectKey(platform::kKeyLeft, true);
  Step();
  RunAsMapEvent(ScriptBuilder().Add({123, NormalVariable(0), 0x01}).Build());
  // Command 123 stores a direction number in the variable, and 4 is left. It is found although the
  // hero no longer gets the direction.
  EXPECT_EQ(Var(0), 4);
  EXPECT_EQ(Input.HeroInputEnabled[kControlLeft], 0);
  // Disabled for everyone, the direction reads as none.
  RunAsMapEvent(ScriptBuilder().Add({kControl, 0x200 | 0xF0}).Build());
  // The left key was never released, so the 0 below comes from the disabled input. It also
  // replaces the 4 from the first read, which shows that the command writes a result even without
  // a direction.
  Step();
  RunAsMapEvent(ScriptBuilder().Add({123, NormalVariable(0), 0x01}).Build());
  EXPECT_EQ(Var(0), 0);
}

}  // namespace
