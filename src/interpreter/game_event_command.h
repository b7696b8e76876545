#pragma once
// Game_EventCommand: one event command.
//
// Only the values are here so far; the stored form and the move route come with the
// command record itself.

#include <cstdint>
#include <string>
#include <vector>

#include "interpreter/game_event_operand.h"

struct Game_EventCommand {
  // The first is the command code.
  std::vector<int32_t> Ints{0};
  int8_t Indent = 0;
  std::vector<std::string> Strings;
  // Lines in the same list, filled by the common-event pre-pass.
  std::vector<int32_t> JumpTargets;
  // Cells of the fast forms, filled by the pre-pass.
  std::vector<Game_EventOperand> Operands;
};
