#pragma once
// The way from a jump-to-label command to its label: the label's line and the loops
// entered and left on the way, which the jump applies to the loop stacks. Shared by
// the dispatcher's searching path and the common-event pre-pass.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "interpreter/game_event_command.h"

struct Game_LabelStep {
  bool pop = false;
  // Of a push: the loop's indent and whether it is endless (else counted).
  int32_t indent = 0;
  bool endless = false;
};

struct Game_LabelRoute {
  // -1 when no label matched.
  int64_t label = -1;
  std::vector<Game_LabelStep> steps;
};

// Looks in `list` for the first label (212) whose name, as `name_of` gives it, equals
// `name`, and the loop steps from line `here` to it.
Game_LabelRoute FindLabelRoute(const std::vector<Game_EventCommand>& list, int64_t here, const std::string& name,
                               const std::function<std::string(const Game_EventCommand&)>& name_of);
