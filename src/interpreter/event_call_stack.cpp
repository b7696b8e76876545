/*
 * Describes a chain of interpreters as text, and the place of the one now running. Going innermost
 * first follows Parent pointers; going outermost first climbs to the root and then descends
 * through first children.
 */
#include "interpreter/event_call_stack.h"

#include "base/file_utilities.h"
#include "catalogue/format_text.h"
#include "interpreter/game_event_interpreter.h"
#include "state/game_screen.h"

namespace {

// The chain's own texts are no catalogue keys: they stand as they are in every language.
constexpr const char* kLevelFormat = "%s%s%s%s%s line%d";
constexpr const char* kInnermostSeparator = " <- \r\n";
constexpr const char* kOutermostSeparator = " -> \r\n";

// An id of -1 leaves its part out. Map event 5 in common event 12, with a child running and
// CurrentLine at 8, gives "Ev5 Common12 line7".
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

}  // namespace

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
  // The descent ends at the deepest first child, which can lie below the interpreter passed in.
  const Game_EventInterpreter* level = interpreter;
  while (level->Parent != nullptr) level = level->Parent;
  for (;;) {
    text += LevelText(*level);
    if (level->Children.empty()) break;
    text += kOutermostSeparator;
    level = &level->Children[0];
  }
  return text;
}

std::optional<RunningInterpreterPlace> FindRunningInterpreterPlace() {
  const Game_EventInterpreter* current = Screen.RunningInterpreter;
  if (current == nullptr) return std::nullopt;
  // Starts at the parent because the current level is already given by the other fields; without a
  // caller the text is empty.
  return RunningInterpreterPlace{current->MapEventId, current->CommonEventId, current->CurrentLine,
                                 BuildCallStackText(current->Parent, true)};
}
