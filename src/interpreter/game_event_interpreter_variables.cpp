// The interpreter's variable accessors: the ids that name the running map event's or
// common event's own values are turned into store ids here, so the store itself never
// needs to know which script runs.
#include <cstdint>
#include <string>

#include "base/debug_text.h"
#include "base/error_report.h"
#include "base/event_location.h"
#include "base/text_encoding.h"
#include "catalogue/format_text.h"
#include "catalogue/localize.h"
#include "interpreter/game_event_interpreter.h"
#include "interpreter/game_variable_store.h"
#include "text/message_text_expand.h"

using namespace variable_id;

namespace {

// Gives the ids that mean "the running event's own" the number of that event, with 100 slots to a
// common event and 10 to a map event; other ids pass unchanged. The running map event's self
// variables are not covered, so GetInt and SetInt resolve those before they come here.
int32_t MapCommonAndInfo(int32_t id, int32_t map_event, int32_t common_event) {
  if (In(id, kRunningCommonSelf, kRunningCommonSelfEnd)) return OwnedId(kCommonSelf, common_event, 100, id);
  if (In(id, kRunningEventInfo, kRunningEventInfoEnd)) return OwnedId(kEventInfo, map_event, 10, id);
  return id;
}

// Expects the id after it is resolved, so the watch set is matched against ids that name a
// definite event. The location comes from the globals of the running script, where -1 leaves its
// part out.
void WriteValWatch(int32_t id, const std::string& value) {
  if (DebugWindowOpen != 1 || ValWatchSet.empty() || ValWatchSet.count(id) == 0) return;
  std::string line = FormatText(Localize("# ValWatch=>  %d = %s"), id, value);
  line += "\r\n    ";
  line += " -->[";
  if (RunningMapEventId != -1) line += FormatText("MapEv%d/", RunningMapEventId);
  if (RunningCommonEventId != -1) line += FormatText(Localize("ｺﾓﾝ%d/"), RunningCommonEventId);
  line += FormatText(Localize("%d行]"), RunningLineNumber);
  DebugText += ConvertUtf8ToCodePage(line, GameCodePageLocale());
  DebugText += "\r\n";
  DebugTextChanged = true;
}

}  // namespace

int32_t Game_EventInterpreter::GetInt(int32_t id) {
  // An id in the literal range is its own value. Returning here also keeps the store's MapContext
  // untouched.
  if (id < kLiteralEnd) return id;
  if (In(id, kRunningMapSelf, kRunningMapSelfEnd)) {
    // Without a map event this lands on the literals 999,990..999,999.
    id = OwnedId(kMapSelf, MapEventId, 10, id);
  } else {
    id = MapCommonAndInfo(id, MapEventId, CommonEventId);
  }
  // The store uses the context up in one integer access, so it is set directly before the call.
  VariableStore.MapContext = MapNumber;
  return VariableStore.GetInt(id);
}

void Game_EventInterpreter::SetInt(int32_t id, int32_t value) {
  if (In(id, kRunningMapSelf, kRunningMapSelfEnd)) {
    // A read without a map event can fall back on a literal, but a write has no cell to go to, so
    // it is reported and dropped.
    if (MapEventId == -1) {
      ReportError(
          FormatText(Localize("マップEvのセルフ変数に格納しようとしましたが、呼出元マップEvがありませんでした => %d"), id),
          FormatEventLocation(), "");
      return;
    }
    id = OwnedId(kMapSelf, MapEventId, 10, id);
  } else {
    id = MapCommonAndInfo(id, MapEventId, CommonEventId);
  }
  // Logged before the store decides, so a value that the store then refuses appears in the log
  // too.
  WriteValWatch(id, std::to_string(value));
  VariableStore.MapContext = MapNumber;
  VariableStore.SetInt(id, value);
}

std::string Game_EventInterpreter::GetString(int32_t id) {
  id = MapCommonAndInfo(id, MapEventId, CommonEventId);
  VariableStore.MapContext = MapNumber;
  return VariableStore.GetString(id);
}

void Game_EventInterpreter::SetString(int32_t id, std::string text) {
  id = MapCommonAndInfo(id, MapEventId, CommonEventId);
  // Must come before the store call, which moves the text away.
  WriteValWatch(id, text);
  VariableStore.MapContext = MapNumber;
  VariableStore.SetString(id, std::move(text));
}

MessageTextOptions Game_EventInterpreter::TextOptions() const {
  MessageTextOptions options;
  options.mapEventId = MapEventId;
  options.commonEventId = CommonEventId;
  options.mapNumber = MapNumber;
  return options;
}
