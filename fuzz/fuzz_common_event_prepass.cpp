// Hostile command lists as common events: the pre-pass prepares them twice (the
// second run must change nothing), then the first runs for a few frames. Whatever the
// pre-pass makes of a list must keep the dispatcher inside it and the loop stacks in
// step.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/debug_text.h"
#include "base/error_report.h"
#include "base/test_play_mode.h"
#include "event_script_baseline.h"
#include "event_script_fuzz_input.h"
#include "interpreter/common_events.h"
#include "interpreter/game_event_interpreter.h"
#include "interpreter/game_variable_store.h"
#include "map/game_map.h"
#include "state/game_screen.h"

namespace {

using event_script_fuzz::Bytes;

// Ordinary codes, the ones the pre-pass prepares first; no "ValWatch:" text, whose
// pause would slow every run.
constexpr int32_t kCodes[] = {170, 179, 171, 176, 498, 401, 420, 499, 213, 212, 103, 106, 107,
                              111, 112, 121, 250, 0,   -1,  172, 402, 421, 1002, 111003, 210010, 498000};
constexpr const char* kTexts[] = {"a", "b", "", "MessageBox:x", "\\v[0]", "Items"};

// The prepared lists only: a whole common event copies a hundred slot texts and the
// authoring fields, which the pre-pass never touches.
std::vector<std::vector<Game_EventCommand>> PreparedLists() {
  std::vector<std::vector<Game_EventCommand>> lists;
  lists.reserve(CommonEventTable.size());
  for (const Game_CommonEvent& event : CommonEventTable) lists.push_back(event.Commands);
  return lists;
}

bool SamePreparation(const std::vector<std::vector<Game_EventCommand>>& first) {
  if (first.size() != CommonEventTable.size()) return false;
  for (size_t i = 0; i < first.size(); ++i) {
    const auto& x = first[i];
    const auto& y = CommonEventTable[i].Commands;
    if (x.size() != y.size()) return false;
    for (size_t line = 0; line < x.size(); ++line) {
      if (x[line].Ints != y[line].Ints || x[line].JumpTargets != y[line].JumpTargets ||
          !(x[line].Operands == y[line].Operands)) {
        return false;
      }
    }
  }
  return true;
}

std::vector<Game_EventCommand> ReadList(Bytes& in) {
  std::vector<Game_EventCommand> list(1 + in.Byte() % 40);
  for (Game_EventCommand& c : list) {
    const uint8_t pick = in.Byte();
    const size_t codes = sizeof(kCodes) / sizeof(kCodes[0]);
    c.Ints.assign(1, pick < codes * 8 ? kCodes[pick % codes] : in.Int());
    c.Indent = static_cast<int8_t>(in.Byte() % 8 == 0 ? in.Byte() : in.Byte() % 4);
    for (int i = in.Byte() % 9; i > 0; --i) c.Ints.push_back(in.Id());
    for (int i = in.Byte() % 4; i > 0; --i) c.Strings.push_back(kTexts[in.Byte() % 6]);
    // Stray preparation of an earlier run, which the next run must undo.
    for (int i = in.Byte() % 16 == 0 ? in.Byte() % 13 : 0; i > 0; --i) c.JumpTargets.push_back(in.Small());
  }
  list.back().Ints.assign(1, -1);
  return list;
}

event_script_fuzz::AcknowledgingKit kit;

// The window closes after the first report: this target looks at where the pre-pass
// leaves the dispatcher, and the other event script targets reach every part of a
// report. A looping list reports at every frame, each report a panel, a log line and
// a debug window refresh.
constexpr uint64_t kReportsPerInput = 1;

}  // namespace

extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  event_script_fuzz::Initialize("fuzz_common_event_prepass_XXXXXX", kit);
  event_script_fuzz::ResetGameState();
  VariableStore = Game_VariableStore();
  VariableStore.NumberSets[0].assign(100, 0);
  VariableStore.NumberSets[1].assign(10, 0);
  event_script_fuzz::TakeBaseline();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Bytes in(data, size);
  kit.LimitReportsFromNow(kReportsPerInput);
  TestPlayMode = in.Byte() % 2;
  CommonEventTable.clear();
  CommonEventTable.resize(1 + in.Byte() % 3);
  for (Game_CommonEvent& event : CommonEventTable) {
    event.Commands = ReadList(in);
    event_script_fuzz::BoundWalkedRanges(event.Commands);
  }

  PrepareCommonEventJumps();
  {
    const std::vector<std::vector<Game_EventCommand>> first = PreparedLists();
    PrepareCommonEventJumps();
    if (!SamePreparation(first)) std::abort();
  }

  {
    Game_EventInterpreter interpreter;
    interpreter.StartList(Game_CommandListRef::CommonEvent(0), -1, 0);
    event_script_fuzz::RunFrames(interpreter, 4);
  }
  event_script_fuzz::RestoreBaseline();
  return 0;
}
