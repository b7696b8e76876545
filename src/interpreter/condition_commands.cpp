// The number condition (111) and the string condition (112): each tests up to fifteen
// conditions in order and selects the case of the first that holds. The general forms
// write the case number into the branch state of their indent for the case commands
// to compare; the prepared number condition jumps straight into the selected body.
//
// A condition whose arguments the command lacks does not hold, and the later ones are
// not tested either: nothing is read outside the lists.
#include <algorithm>
#include <cstdint>
#include <string>

#include "data/escaped_text_upgrade.h"
#include "interpreter/event_command_codes.h"
#include "interpreter/game_event_interpreter.h"
#include "interpreter/number_comparison.h"
#include "text/message_text_expand.h"

namespace {

using namespace event_code;

constexpr int32_t kConditionCountMask = 15;
constexpr int32_t kRightIsLiteral = 1 << 4;
int32_t ConditionCount(const Game_EventCommand& c) {
  return c.Ints.size() > 1 ? c.Ints[1] & kConditionCountMask : 0;
}

bool CompareTexts(const std::string& left, const std::string& right, uint32_t comparison) {
  switch (comparison) {
    case 0:
      return left == right;
    case 1:
      return left != right;
    case 2:
      return EscapedText_Find(left, right, 0) >= 0;
    case 3:
      return EscapedText_Find(left, right, 0) == 0;
    default:
      return false;
  }
}

}  // namespace

int32_t Game_EventInterpreter::CmdNumberCondition() {
  const Game_EventCommand* c = CurrentCommand();
  if (c == nullptr) return 1;
  if (!c->JumpTargets.empty()) {
    RunPreparedNumberCondition(*c);
    return 1;
  }
  const Game_EventCommand& command = *c;
  const int32_t n = ConditionCount(command);
  int32_t result = 0;
  for (int32_t k = 0; k < n; ++k) {
    const size_t at = 2 + 3 * static_cast<size_t>(k);
    if (at + 2 >= command.Ints.size()) break;
    const int32_t left = GetInt(command.Ints[at]);
    const int32_t options = command.Ints[at + 2];
    const int32_t right = (options & kRightIsLiteral) ? command.Ints[at + 1] : GetInt(command.Ints[at + 1]);
    if (CompareNumbers(left, right, options & 15)) {
      result = k + 1;
      break;
    }
  }
  SetBranchState(command, result);
  return 1;
}

void Game_EventInterpreter::RunPreparedNumberCondition(const Game_EventCommand& c) {
  SetBranchState(c, kCaseEntered);
  const int32_t m = std::min(c.JumpTarget(kConditionCountJump), kMostPreparedConditions);
  for (int32_t k = 0; k < m; ++k) {
    const int32_t left = ReadOperand(c, 2 * static_cast<size_t>(k));
    const int32_t right = ReadOperand(c, 2 * static_cast<size_t>(k) + 1);
    if (CompareNumbers(left, right, c.JumpTarget(kConditionComparisonJump + k))) {
      JumpToLine(c.JumpTarget(kConditionCaseJump + k));
      return;
    }
  }
  JumpToLine(c.JumpTarget(kConditionOtherJump));
}

int32_t Game_EventInterpreter::CmdStringCondition() {
  const Game_EventCommand* c = CurrentCommand();
  if (c == nullptr) return 1;
  const Game_EventCommand& command = *c;
  const int32_t n = ConditionCount(command);
  int32_t result = 0;
  for (int32_t k = 0; k < n; ++k) {
    const size_t at = 2 + static_cast<size_t>(k);
    if (at >= command.Ints.size()) break;
    const uint32_t w = static_cast<uint32_t>(command.Ints[at]);
    const std::string left = GetString(static_cast<int32_t>(w & 0xFFFFFF));
    std::string right;
    if (((w >> 24) & 15) == 0) {
      if (static_cast<size_t>(k) >= command.Strings.size()) break;
      right = command.Strings[k];
    } else {
      const size_t right_at = 2 + static_cast<size_t>(n) + static_cast<size_t>(k);
      if (right_at >= command.Ints.size()) break;
      right = GetString(command.Ints[right_at]);
    }
    right = MessageText_Expand(std::move(right), TextOptions());
    if (CompareTexts(left, right, w >> 28)) {
      result = k + 1;
      break;
    }
  }
  SetBranchState(command, result);
  return 1;
}
