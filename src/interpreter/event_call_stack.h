#pragma once
// The chain of interpreters that called one another, as error reports and the system
// strings name it.

#include <optional>
#include <string>

#include "base/event_location.h"

class Game_EventInterpreter;

// One level per entry: from `interpreter` up through its callers (innermost first), or
// from the outermost caller down through the first children. Empty without an
// interpreter.
std::string BuildCallStackText(const Game_EventInterpreter* interpreter, bool innermost_first);

// Screen.RunningInterpreter's place and callers; nothing when no interpreter is current.
std::optional<RunningInterpreterPlace> FindRunningInterpreterPlace();
