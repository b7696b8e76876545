#pragma once
// Game_ParallelCommonEventSlot: the slot of one common event that runs in parallel;
// its index is the common event's number.

#include <memory>

#include "interpreter/game_event_interpreter.h"

struct Game_ParallelCommonEventSlot {
  // None while the common event does not run in parallel.
  std::unique_ptr<Game_EventInterpreter> Interpreter;
};
