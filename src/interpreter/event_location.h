#pragma once
// The location text of error reports: which map event and common event run, at which
// line, and through which chain of callers.

#include <cstdint>
#include <string>

class Game_EventInterpreter;

// The published location: written by the interpreter update and the dispatcher, read
// when no interpreter is current.
extern int32_t RunningMapEventId;
extern int32_t RunningCommonEventId;
extern int32_t RunningLineNumber;

// " -->[MapEv5/ｺﾓﾝ9/1行]": the published location as the test-play lines end,
// leaving out the map event and common event parts that are -1.
std::string FormatPublishedLocationSuffix();
// "処理地点:【マップEv 5 コモンEv 9 行 1 】" with, for a called script, its callers.
std::string FormatEventLocation();
// The chain of interpreters that called one another, one level per entry: from
// `interpreter` up through its callers (innermost first), or from the outermost caller
// down through the first children. Empty without an interpreter.
std::string BuildCallStackText(const Game_EventInterpreter* interpreter, bool innermost_first);
