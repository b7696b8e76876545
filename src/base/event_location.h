#pragma once
// The location text of error reports: which map event and common event run, at which
// line, and through which chain of callers.

#include <cstdint>
#include <optional>
#include <string>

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

// The interpreter that runs now, as the location text names it.
struct RunningInterpreterPlace {
  int32_t map_event_id = -1;
  int32_t common_event_id = -1;
  int32_t line = 0;
  // Its callers' chain, innermost first; empty when nothing called it.
  std::string callers;
};
// Nothing when no interpreter is current. The interpreters install it before main
// (global_objects.cpp); until then the published location stands alone.
using RunningInterpreterPlaceHook = std::optional<RunningInterpreterPlace> (*)();
void SetRunningInterpreterPlaceHook(RunningInterpreterPlaceHook hook);
