#pragma once
// Reading a command's integers for the handlers: as stored, or through the running
// script's variables, with a neutral value for an integer the command was stored without.

#include <algorithm>
#include <cstdint>

#include "interpreter/game_event_command.h"
#include "interpreter/game_event_interpreter.h"

namespace command_arguments {

// Integer k read through the script's variables; `missing` when the command has no
// integer k (a short command must not pick a value up from elsewhere).
inline int32_t Read(Game_EventInterpreter& interpreter, const Game_EventCommand& c, size_t k, int32_t missing = 0) {
  return k < c.Ints.size() ? interpreter.GetInt(c.Ints[k]) : missing;
}

// A 64-bit result brought back into 32 bits by saturation.
inline int32_t Saturate(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

}  // namespace command_arguments
