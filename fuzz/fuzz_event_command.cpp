// One event command built from the bytes (its code, any integers, indent and strings)
// run by a real interpreter for a few frames on a small world, with the input record
// and the test-play state picked by the bytes. A message command may have a choice
// command behind it, as the message command takes that over. No handler may reach
// outside its command, the variables, the screen state or the input record.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "event_script_fuzz_input.h"
#include "fuzz_clean_state.h"
#include "interpreter/common_events.h"
#include "interpreter/game_event_interpreter.h"
#include "interpreter/game_variable_store.h"
#include "shell/game_input.h"
#include "shell/game_system_state.h"
#include "shell/global_objects.h"
#include "testplay/debug_text.h"

namespace {

using event_script_fuzz::Bytes;

constexpr int32_t kCodes[] = {101, 102, 104, 105, 106, 107, 122, 123, 125, 126};
// Openings that reach each branch of the debug text command.
constexpr const char* kOpenings[] = {"",          "MessageBox:",      "PictureWatch:",    "PictureWatch:ON=",
                                     "ValWatch:", "ValWatch:ON=1100", "ValWatch:ON=1600", "ValWatch:OFF=9190"};

std::string Text(Bytes& in) {
  std::string s = kOpenings[in.Byte() % (sizeof(kOpenings) / sizeof(kOpenings[0]))];
  for (int n = in.Byte() % 24; n > 0; --n) s.push_back(static_cast<char>(in.Byte()));
  return s;
}

Game_EventCommand ReadCommand(Bytes& in, int32_t code) {
  Game_EventCommand c;
  c.Ints.assign(1, code);
  c.Indent = static_cast<int8_t>(in.Byte() % 8 == 0 ? in.Byte() : in.Byte() % 4);
  for (int i = in.Byte() % 6; i > 0; --i) {
    // The mode words: the low bits, the device or kind, and now and then any value.
    const uint8_t pick = in.Byte() % 4;
    c.Ints.push_back(pick == 0 ? in.Int() : pick == 1 ? in.Id() : (in.Byte() << 8 | in.Byte()) | (in.Byte() % 4) << 28);
  }
  for (int i = in.Byte() % 13; i > 0; --i) c.Strings.push_back(Text(in));
  return c;
}

void ReadInput(Bytes& in) {
  const uint8_t keys = in.Byte();
  Input.Buttons[kButtonDecide] = Input.ButtonsPressed[kButtonDecide] = keys & 1;
  Input.Buttons[kButtonCancel] = Input.ButtonsPressed[kButtonCancel] = (keys >> 1) & 1;
  Input.DecideRepeat = (keys >> 2) & 1;
  Input.DirectionHeld[kDirUp] = (keys >> 3) & 1;
  Input.Dir4Repeat = (keys & 0x10) ? 8 : 0;
  Input.KeyState[in.Byte()] = 1;
  Input.PadButtons = in.Byte() << 4;
  Input.StickX = in.Int();
  Input.StickY = in.Int();
  Input.PovAngle = in.Small() * 4500;
  Input.TriggerLeft = in.Small();
}

event_script_fuzz::AcknowledgingKit kit;

}  // namespace

// Reports draw their panel; the font library's first use keeps allocations that the
// leak check counts as lost.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  event_script_fuzz::Initialize("/tmp/fuzz_event_command_XXXXXX", kit);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_support::StartFromCleanState();
  Bytes in(data, size);
  event_script_fuzz::ResetGameState();
  CommonEventTable.assign(2, Game_CommonEvent());
  VariableStore = Game_VariableStore();
  VariableStore.System = &SystemState;
  VariableStore.NumberSets[0].assign(100, 0);
  Input = Game_Input();
  const uint8_t world = in.Byte();
  if (world & 1) CreateDebugWindow();
  Screen.StringInputActive = (world >> 1) & 1;
  SystemState.KeyWaitDecideRepeat = (world >> 2) & 3;
  SystemState.KeyWaitCancelRepeat = (world >> 4) & 3;

  std::vector<Game_EventCommand> list;
  list.push_back(ReadCommand(in, kCodes[in.Byte() % (sizeof(kCodes) / sizeof(kCodes[0]))]));
  if (in.Byte() & 1) list.push_back(ReadCommand(in, 102));
  list.emplace_back().Ints.assign(1, -1);

  Game_EventInterpreter interpreter;
  interpreter.OwnCommands = std::move(list);
  // Run by a map event, or by a common event without one.
  if (world & 0x40) {
    interpreter.StartList(Game_CommandListRef::Own(), -1, 1);
  } else {
    interpreter.StartList(Game_CommandListRef::Own(), in.Small(), -1);
  }
  for (int frame = 0; frame < 3; ++frame) {
    ReadInput(in);
    interpreter.Update();
    interpreter.DrawStringInput();
  }

  Screen = Game_Screen();
  SystemState = Game_SystemState();
  Input = Game_Input();
  PictureWatchSet.clear();
  ValWatchSet.clear();
  DestroyDebugWindow();
  DebugText.clear();
  return 0;
}
