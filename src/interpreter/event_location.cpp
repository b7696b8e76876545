/*
 * Turns the position of the running event into text for error reports and test-play lines.
 * FormatEventLocation asks the current interpreter and adds its callers through
 * BuildCallStackText; without one it uses the three published globals, which
 * FormatPublishedLocationSuffix reads in every case. The dispatcher sets the line before it runs a
 * command, so a report made inside a handler names that command. An id of -1 means no such event,
 * and its part is left out.
 */
#include "interpreter/event_location.h"

#include "catalogue/format_text.h"
#include "catalogue/localize.h"
#include "data/file_utilities.h"
#include "interpreter/game_event_interpreter.h"
#include "shell/game_screen.h"

// Zero is not the absent mark -1, so until something is published the texts name map event 0 and
// common event 0.
int32_t RunningMapEventId = 0;
int32_t RunningCommonEventId = 0;
int32_t RunningLineNumber = 0;

namespace {

// The chain's own texts are no catalogue keys: they stand as they are in every language.
constexpr const char* kCallersStart = "       <=[ ";
constexpr const char* kCallersEnd = " ]";
constexpr const char* kLevelFormat = "%s%s%s%s%s line%d";
constexpr const char* kInnermostSeparator = " <- \r\n";
constexpr const char* kOutermostSeparator = " -> \r\n";

std::string LevelText(const Game_EventInterpreter& level) {
  const bool has_map_event = level.MapEventId != -1;
  const bool has_common_event = level.CommonEventId != -1;
  // A caller has already moved past its call command while its child runs.
  const int64_t line = int64_t{level.CurrentLine} - (level.Children.empty() ? 0 : 1);
  return FormatText(kLevelFormat, has_map_event ? "Ev" : "",
                    std::string(has_map_event ? FormatInt(level.MapEventId) : ""), has_map_event ? " " : "",
                    has_common_event ? "Common" : "",
                    std::string(has_common_event ? FormatInt(level.CommonEventId) : ""), line);
}

std::string LocationOf(int32_t map_event_id, int32_t common_event_id, int32_t line) {
  std::string text = Localize("処理地点:【");
  if (map_event_id != -1) text += FormatText(Localize("マップEv %d "), map_event_id);
  if (common_event_id != -1) text += FormatText(Localize("コモンEv %d "), common_event_id);
  text += FormatText(Localize("行 %d 】"), line);
  return text;
}

}  // namespace

std::string FormatEventLocation() {
  const Game_EventInterpreter* current = Screen.RunningInterpreter;
  if (current == nullptr) return LocationOf(RunningMapEventId, RunningCommonEventId, RunningLineNumber);
  std::string text = LocationOf(current->MapEventId, current->CommonEventId, current->CurrentLine);
  if (current->Parent != nullptr) {
    text += kCallersStart;
    // Starts at the parent, as the current level is already in the text. Removing the line breaks
    // from the separators keeps the report on one line.
    text += ReplaceAll(BuildCallStackText(current->Parent, true), "\r\n", "");
    text += kCallersEnd;
  }
  return text;
}

std::string FormatPublishedLocationSuffix() {
  std::string text = " -->[";
  // "MapEv" is the same in every language.
  if (RunningMapEventId != -1) text += FormatText("MapEv%d/", RunningMapEventId);
  if (RunningCommonEventId != -1) text += FormatText(Localize("ｺﾓﾝ%d/"), RunningCommonEventId);
  text += FormatText(Localize("%d行]"), RunningLineNumber);
  return text;
}

std::string BuildCallStackText(const Game_EventInterpreter* interpreter, bool innermost_first) {
  std::string text;
  if (interpreter == nullptr) return text;
  if (innermost_first) {
    for (const Game_EventInterpreter* level = interpreter; level != nullptr; level = level->Parent) {
      if (level != interpreter) text += kInnermostSeparator;
      text += LevelText(*level);
    }
    return text;
  }
  const Game_EventInterpreter* level = interpreter;
  while (level->Parent != nullptr) level = level->Parent;
  // Follows only the first child of each level and stops at a level without children, which may
  // lie below the interpreter passed in.
  for (;;) {
    text += LevelText(*level);
    if (level->Children.empty()) break;
    text += kOutermostSeparator;
    level = &level->Children[0];
  }
  return text;
}
