// Hostile command lists run as a map event's script for a few frames: mostly flow
// commands, fast forms and the number and text commands with any integers, indents, jump targets and operands. The
// dispatcher must stay inside the list and its tables, and the two loop stacks must
// stay in step. The frame's counter starts a little below the budget, so endless loops
// reach the budget report quickly.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/debug_text.h"
#include "base/error_report.h"
#include "event_script_baseline.h"
#include "event_script_fuzz_input.h"
#include "interpreter/common_events.h"
#include "interpreter/game_event_interpreter.h"
#include "interpreter/game_variable_store.h"
#include "map/game_map.h"
#include "platform/files.h"
#include "platform/graphics.h"
#include "platform/system.h"
#include "state/game_input.h"
#include "state/game_screen.h"

namespace {

using event_script_fuzz::Bytes;

constexpr int32_t kCodes[] = {170,    179,    171,    176,    498,    401,    420,    402,    421,
                              499,    213,    212,    103,    1002,   -1,     172,    0,      103000,
                              171000, 176000, 179000, 498000, 498001, 420000, 111000, 111001, 111002,
                              111003, 111004, 111005, 111006, 210000, 210001, 210002, 210010, 210011,
                              210012, 210020, 210021, 210022, 210030, 210031, 210032, 210040, 210041,
                              111,    112,    121,    250};
event_script_fuzz::AcknowledgingKit kit;

}  // namespace

// The budget report draws its panel; the font library's first use keeps allocations
// that the leak check counts as lost.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  event_script_fuzz::Initialize("fuzz_interpreter_script_XXXXXX", kit);
  event_script_fuzz::ResetGameState();
  CommonEventTable.assign(2, Game_CommonEvent());
  VariableStore = Game_VariableStore();
  VariableStore.NumberSets[0].assign(100, 0);
  VariableStore.NumberSets[1].assign(10, 0);
  event_script_fuzz::TakeBaseline();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Bytes in(data, size);
  kit.LimitReportsFromNow(event_script_fuzz::kReportsPerInput);
  {
    Game_EventInterpreter interpreter;
    interpreter.OwnCommands = event_script_fuzz::ReadScript(in, kCodes);
    event_script_fuzz::BoundWalkedRanges(interpreter.OwnCommands);
    interpreter.StartList(Game_CommandListRef::Own(), 0, -1);
    interpreter.BranchState[0] = in.Small();
    event_script_fuzz::RunFrames(interpreter, 4);
  }
  event_script_fuzz::RestoreBaseline();
  return 0;
}
