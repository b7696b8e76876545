// Game_EventInterpreter::CmdDatabaseInsertRemove: inserts, removes or copies data
// items of a changeable-database type, keeping its data-name map in step.
#include <algorithm>
#include <cstdint>

#include "base/error_report.h"
#include "base/event_location.h"
#include "catalogue/format_text.h"
#include "catalogue/localize.h"
#include "data/database.h"
#include "data/database_name_maps.h"
#include "interpreter/database_command_steps.h"
#include "interpreter/game_event_interpreter.h"

using namespace database_command;

namespace {

constexpr int32_t kInsert = 0;
constexpr int32_t kRemove = 1;
constexpr int32_t kCopy = 2;
constexpr int32_t kLastCopyTarget = 9'999;

void ReportAt(std::string first) { ReportError(std::move(first), FormatEventLocation(), ""); }

void Insert(int32_t t, int32_t d, int64_t n, int32_t m) {
  if (n <= 0) return;
  // An empty type counts -1 items; it still has room for the whole limit, not one more.
  const int64_t room = int64_t{Game_Database::kMaxInsertedItems} - std::max(m, 0);
  n = std::min(n, room);
  if (ChangeableDatabase.InsertData(t, d, static_cast<int32_t>(n))) {
    ShiftDataNameIndices(kChangeableNameMaps, t, d, static_cast<int32_t>(n));
  }
}

void Remove(int32_t t, int32_t d, int64_t n, int32_t m) {
  if (n <= 0) return;
  n = std::min(n, int64_t{m} - d);
  if (t < 0 || d < 0 || n < 0 || m <= 0 || d >= m) return;
  std::vector<Game_DatabaseItem>& items = ChangeableDatabase.types[t].items;
  items.erase(items.begin() + d, items.begin() + d + n);
  // The definition keeps its data names: only the items go.
  ShiftDataNameIndices(kChangeableNameMaps, t, d, static_cast<int32_t>(-n));
}

void Copy(int32_t t, int32_t d, int32_t n, int32_t m) {
  const int32_t s = std::max(n, 0);
  if (t < 0 || d < 0 || d > kLastCopyTarget || s >= std::max(m, 0)) {
    ReportAt(Localize("DB操作：データのコピー　コピー元かコピー先のデータ番号がおかしいです"));
    return;
  }
  if (d >= m) ChangeableDatabase.ResizeType(t, d + 1);
  std::vector<Game_DatabaseItem>& items = ChangeableDatabase.types[t].items;
  if (static_cast<size_t>(d) >= items.size()) return;
  items[d] = Game_DatabaseItem(items[s]);
}

}  // namespace

int32_t Game_EventInterpreter::CmdDatabaseInsertRemove() {
  const Game_EventCommand* c = CurrentCommand();
  if (c == nullptr) return 1;
  int32_t t = GetInt(c->IntOrZero(1));
  int32_t d = GetInt(c->IntOrZero(2));
  if (FlagField(*c, kDatabaseShift) != kChangeableNameMaps) {
    ReportAt(Localize("DB操作：データの挿入/抜き取り　CDB以外のデータベース操作はできません"));
    return 1;
  }
  if (!ResolveNames(*c, kChangeableNameMaps, t, d, nullptr)) return 1;
  // Each mode below guards its own numbers; these only tell the creator.
  if (t < 0) ReportAt(Localize("DB操作：タイプ番号がマイナスです！"));
  if (d < 0) ReportAt(FormatText(Localize("DB操作：データ番号がマイナスです！ => データ %d"), d));
  const int32_t n = GetInt(c->IntOrZero(5));
  const int32_t m = ChangeableDatabase.GetDataCount(t);
  switch (FlagField(*c, kDirectionShift)) {
    case kInsert:
      Insert(t, d, n, m);
      break;
    case kRemove:
      Remove(t, d, n, m);
      break;
    case kCopy:
      Copy(t, d, n, m);
      break;
    default:
      break;
  }
  return 1;
}
