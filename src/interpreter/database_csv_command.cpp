// Game_EventInterpreter::CmdDatabaseCsv: writes a range of data items of one type to
// a CSV file in the game folder, or reads such a file into the type, growing it to
// hold every row read.
#include <algorithm>
#include <cstdint>
#include <string>

#include "base/error_report.h"
#include "base/event_location.h"
#include "base/file_utilities.h"
#include "catalogue/format_text.h"
#include "catalogue/localize.h"
#include "data/database.h"
#include "data/escaped_text_upgrade.h"
#include "interpreter/command_paths.h"
#include "interpreter/database_command_steps.h"
#include "interpreter/game_event_interpreter.h"
#include "text/message_text_expand.h"

using namespace database_command;

namespace {

constexpr int32_t kReadFile = 0;
constexpr int32_t kWriteFile = 1;

void ReportAt(std::string first) { ReportError(std::move(first), FormatEventLocation(), ""); }

void ReportRefusedPath(const std::string& name) {
  ReportError(Localize("エラー：ゲームフォルダ外部にはファイル出力/読込はできません([./]も使えません)"), name,
              FormatEventLocation());
}

void Export(Game_Database& database, const std::string& name, int32_t t, int32_t d0, int64_t n) {
  const int32_t m = database.GetDataCount(t);
  n = std::min(n, int64_t{m} - d0);
  CreateDirectoryPath(name, GetExeFolderUtf8());
  database.ExportCsv(CommandPathInGameFolder(name), t, d0, static_cast<int32_t>(n));
}

void Import(Game_Database& database, const std::string& name, int32_t t, int32_t d0, int32_t n) {
  const std::string path = CommandPathInGameFolder(name);
  if (int64_t{d0} + n >= database.GetDataCount(t)) {
    const int32_t rows = database.ImportCsv(path, t, d0, n, false, name);
    const int64_t needed = int64_t{d0} + rows;
    // Only ever grown here, never cut.
    if (needed >= database.GetDataCount(t)) database.ResizeType(t, ResizeCount(needed));
  }
  database.ImportCsv(path, t, d0, n, true, name);
}

}  // namespace

int32_t Game_EventInterpreter::CmdDatabaseCsv() {
  const Game_EventCommand* c = CurrentCommand();
  if (c == nullptr) return 1;
  int32_t t = GetInt(c->IntOrZero(1));
  int32_t d0 = GetInt(c->IntOrZero(2));
  const int32_t number = FlagField(*c, kDatabaseShift);
  Game_Database* database = DatabaseOfNumber(number);
  if (database == nullptr) {
    ReportAt(Localize("DB操作：CSV読み書き　データベース指定がおかしいです"));
    return 1;
  }
  if (!ResolveNames(*c, number, t, d0, nullptr)) return 1;
  if (t < 0) ReportAt(Localize("DB操作：タイプ番号がマイナスです！"));
  if (d0 < 0) ReportAt(FormatText(Localize("DB操作：データ番号がマイナスです！ => データ %d"), d0));
  if (t < 0 || d0 < 0) return 1;
  const int32_t n = GetInt(c->IntOrZero(5));
  if (n <= 0) return 1;
  const std::string name =
      EscapedText_ToSource(MessageText_Expand(c->Strings.empty() ? std::string() : c->Strings[0], TextOptions()));
  if (!IsCommandPathAllowed(name)) {
    ReportRefusedPath(name);
    return 1;
  }
  // Without the type's fields there is nothing to write or read.
  if (static_cast<size_t>(t) >= database->types.size()) return 1;
  switch (FlagField(*c, kDirectionShift)) {
    case kWriteFile:
      // The game's own data files are never overwritten by a script.
      if (IsProtectedDataFile(name)) {
        ReportRefusedPath(name);
        break;
      }
      Export(*database, name, t, d0, n);
      break;
    case kReadFile:
      Import(*database, name, t, d0, n);
      break;
    default:
      break;
  }
  return 1;
}
