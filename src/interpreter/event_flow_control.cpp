// Branches, loops and label jumps of the dispatcher, by their searching paths (map
// events and unprepared commands) and by the jump targets the pre-pass prepared.
//
// Every walk stays inside the list: a broken indent structure or a stray jump ends at
// the list's edges, and a line put outside the list ends the event at the next step.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "interpreter/event_command_codes.h"
#include "interpreter/game_event_interpreter.h"
#include "interpreter/label_route.h"
#include "text/message_text_expand.h"

namespace {

using namespace event_code;

// A case command with this first jump target goes straight to its branch end.
constexpr int32_t kPreparedCaseToEnd = 2;
// The step pairs of a prepared label jump start at jump target 3.
constexpr size_t kFirstStepPair = 3;
constexpr int32_t kPopStep = -1;

int32_t CodeOf(const Game_EventCommand& c) { return c.Ints.empty() ? 0 : c.Ints[0]; }

bool IsLoopEnd(int32_t code) {
  return code == kLoopEnd || (code >= kFastLoopEnd && code <= kFastLoopEndLast);
}

}  // namespace

// ---- Branch states ----

void Game_EventInterpreter::SetBranchState(const Game_EventCommand& c, int32_t value) {
  // A negative indent names no level.
  if (c.Indent >= 0) BranchState[c.Indent] = value;
}

bool Game_EventInterpreter::BranchStateIs(const Game_EventCommand& c, size_t integer) {
  return c.Indent >= 0 && integer < c.Ints.size() && BranchState[c.Indent] == c.Ints[integer];
}

void Game_EventInterpreter::RunCaseCommand(const std::vector<Game_EventCommand>& list,
                                           const Game_EventCommand& c) {
  const bool prepared = !c.JumpTargets.empty();
  if (prepared && c.JumpTargets[0] == kPreparedCaseToEnd) {
    GoToLine(c.JumpTargets.size() > 1 ? c.JumpTargets[1] : INT32_MIN);
  } else if (BranchStateIs(c, 1)) {
    SetBranchState(c, kCaseEntered);
  } else if (prepared) {
    GoToLine(c.JumpTargets.size() > 1 ? c.JumpTargets[1] : INT32_MIN);
  } else {
    SkipToBranchEnd(list);
  }
}

void Game_EventInterpreter::RunChoiceCase(const std::vector<Game_EventCommand>& list,
                                          const Game_EventCommand& c) {
  if (BranchStateIs(c, 1)) {
    SetBranchState(c, kCaseEntered);
  } else {
    SkipToBranchEnd(list);
  }
}

void Game_EventInterpreter::SkipToBranchEnd() {
  if (const std::vector<Game_EventCommand>* list = ResolveCommandList()) SkipToBranchEnd(*list);
}

void Game_EventInterpreter::SkipToBranchEnd(const std::vector<Game_EventCommand>& list) {
  const int64_t size = static_cast<int64_t>(list.size());
  if (CurrentLine < 0 || CurrentLine >= size) return;
  const int8_t indent = list[CurrentLine].Indent;
  int64_t line = int64_t{CurrentLine} + 1;
  while (line < size - 1 && list[line].Indent != indent) ++line;
  // Without a later command at this indent, the list's last command runs next.
  CurrentLine = static_cast<int32_t>(line - 1);
}

// ---- Loops ----

void Game_EventInterpreter::PushLoop(int32_t indent, int32_t counter) {
  LoopIndents.push_back(indent);
  LoopCounters.push_back(counter);
}

void Game_EventInterpreter::PopLoop() {
  if (!LoopIndents.empty()) LoopIndents.pop_back();
  if (!LoopCounters.empty()) LoopCounters.pop_back();
}

// The count is read once: a count of a random-number id would otherwise draw twice.
void Game_EventInterpreter::RunCountedLoop(const std::vector<Game_EventCommand>& list,
                                           const Game_EventCommand& c) {
  const int32_t count = GetInt(c.Ints.size() > 1 ? c.Ints[1] : 0);
  PushLoop(c.Indent, count == INT32_MIN ? count : count - 1);
  if (count <= 0) BreakLoop(list);
}

void Game_EventInterpreter::CmdBreakLoop() {
  if (const std::vector<Game_EventCommand>* list = ResolveCommandList()) BreakLoop(*list);
}

void Game_EventInterpreter::BreakLoop(const std::vector<Game_EventCommand>& list) {
  if (LoopIndents.empty()) return;
  const int32_t indent = LoopIndents.back();
  const int64_t last = static_cast<int64_t>(list.size()) - 1;
  for (int64_t line = int64_t{CurrentLine} + 1; line < last; ++line) {
    if (line < 0) continue;
    if (IsLoopEnd(CodeOf(list[line])) && list[line].Indent == indent) {
      PopLoop();
      CurrentLine = static_cast<int32_t>(line);
      return;
    }
  }
}

void Game_EventInterpreter::RunContinue(const std::vector<Game_EventCommand>& list) {
  if (!LoopCounters.empty() && LoopCounters.back() <= 0) {
    BreakLoop(list);
  } else if (!LoopIndents.empty()) {
    if (!LoopCounters.empty()) --LoopCounters.back();
    WalkBackToIndent(list, LoopIndents.back());
  }
}

void Game_EventInterpreter::RunLoopEnd(const std::vector<Game_EventCommand>& list,
                                       const Game_EventCommand& c) {
  if (LoopCounters.empty()) return;
  if (LoopCounters.back() <= 0) {
    PopLoop();
    return;
  }
  --LoopCounters.back();
  WalkBackToIndent(list, c.Indent);
}

// Moves back to the loop command, so its first inner command runs next; never past
// line 0.
void Game_EventInterpreter::WalkBackToIndent(const std::vector<Game_EventCommand>& list, int32_t indent) {
  const int64_t size = static_cast<int64_t>(list.size());
  int64_t line = std::min<int64_t>(CurrentLine, size);
  do {
    --line;
  } while (line > 0 && (line >= size || list[line].Indent != indent));
  CurrentLine = static_cast<int32_t>(std::max<int64_t>(line, 0));
}

// ---- Jump to label ----

void Game_EventInterpreter::CmdCode213() {
  const std::vector<Game_EventCommand>* list = ResolveCommandList();
  const Game_EventCommand* c = CurrentCommand();
  if (list != nullptr && c != nullptr) JumpToLabel(*list, *c);
}

void Game_EventInterpreter::JumpToLabel(const std::vector<Game_EventCommand>& list,
                                        const Game_EventCommand& c) {
  const std::vector<int32_t>& jumps = c.JumpTargets;
  if (!jumps.empty()) {
    const int64_t steps = jumps.size() > 2 ? jumps[2] : 0;
    for (int64_t i = 0; i < steps; ++i) {
      const size_t at = kFirstStepPair + 2 * static_cast<size_t>(i);
      if (at + 1 >= jumps.size()) break;
      if (jumps[at] == kPopStep) {
        PopLoop();
      } else {
        PushLoop(jumps[at], jumps[at + 1]);
      }
    }
    JumpToLine(jumps.size() > 1 ? jumps[1] : INT32_MIN);
    return;
  }

  auto expanded = [this](const Game_EventCommand& command) {
    return MessageText_Expand(command.Strings.empty() ? std::string() : command.Strings[0], TextOptions());
  };
  const Game_LabelRoute route = FindLabelRoute(list, CurrentLine, expanded(c), expanded);
  if (route.label < 0) return;
  for (const Game_LabelStep& step : route.steps) {
    if (step.pop) {
      PopLoop();
    } else {
      PushLoop(step.indent, step.endless ? kEndlessLoopCount : 0);
    }
  }
  CurrentLine = static_cast<int32_t>(route.label);
}
