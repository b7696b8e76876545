/*
 * Builds the texts that tell where a script is running. The long form asks the installed hook for
 * the current interpreter and falls back to the three published globals when it gets nothing. The
 * short suffix reads only the globals, so the two can name different places.
 */
#include "base/event_location.h"

#include "base/file_utilities.h"
#include "catalogue/format_text.h"
#include "catalogue/localize.h"

// Only -1 leaves a part out, so until something is written here the event ids show as 0.
int32_t RunningMapEventId = 0;
int32_t RunningCommonEventId = 0;
int32_t RunningLineNumber = 0;

namespace {

// The chain's own texts are no catalogue keys: they stand as they are in every language.
constexpr const char* kCallersStart = "       <=[ ";
constexpr const char* kCallersEnd = " ]";

// Constant initialisation keeps a hook installed by another file's start-up code from being
// overwritten later.
constinit RunningInterpreterPlaceHook running_interpreter_place = [] {
  return std::optional<RunningInterpreterPlace>();
};

// Untranslated, 5, -1 and 12 give "処理地点:【マップEv 5 行 12 】".
std::string LocationOf(int32_t map_event_id, int32_t common_event_id, int32_t line) {
  std::string text = Localize("処理地点:【");
  if (map_event_id != -1) text += FormatText(Localize("マップEv %d "), map_event_id);
  if (common_event_id != -1) text += FormatText(Localize("コモンEv %d "), common_event_id);
  text += FormatText(Localize("行 %d 】"), line);
  return text;
}

}  // namespace

void SetRunningInterpreterPlaceHook(RunningInterpreterPlaceHook hook) { running_interpreter_place = hook; }

std::string FormatEventLocation() {
  const std::optional<RunningInterpreterPlace> current = running_interpreter_place();
  if (!current) return LocationOf(RunningMapEventId, RunningCommonEventId, RunningLineNumber);
  std::string text = LocationOf(current->map_event_id, current->common_event_id, current->line);
  if (!current->callers.empty()) {
    text += kCallersStart;
    // CR LF pairs are dropped so that the chain stays on the location's line.
    text += ReplaceAll(current->callers, "\r\n", "");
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
