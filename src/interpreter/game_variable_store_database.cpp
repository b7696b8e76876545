// Database cells as variables. Writes, and reads of the live changeable database,
// first grow the type to the data number, so scripts can address items that do not
// exist yet; the user and system databases and a snapshot's copy are only read.
#include "base/error_report.h"
#include "base/event_location.h"
#include "catalogue/format_text.h"
#include "catalogue/localize.h"
#include "data/database.h"
#include "interpreter/game_variable_store.h"

using namespace variable_id;

namespace {

constexpr const char* kErrorText = "<<ERROR>>";

void GrowToData(Game_Database& database, int32_t id) {
  const int32_t t = DatabaseType(id);
  const int32_t d = DatabaseData(id);
  if (d >= database.GetDataCount(t)) database.ResizeType(t, d + 1);
}

// Whether the item a cell id names exists after growing; when it does not, the
// growth has already told why.
bool ItemExists(const Game_Database& database, int32_t id) {
  return DatabaseData(id) < database.GetDataCount(DatabaseType(id));
}

const char* KindMismatchText(const Game_Database& database, bool writing_int) {
  switch (database.kind) {
    case Game_Database::kUser:
      return writing_int ? "ユーザDBの「変数」を格納すべき場所に「文字列変数」を代入しようとしました"
                         : "ユーザDBの「変数」を格納すべき場所に「文字列」を代入しようとしました";
    case Game_Database::kSystem:
      return writing_int ? "システムDBの「変数」を格納すべき場所に「文字列変数」を代入しようとしました"
                         : "システムDBの「変数」を格納すべき場所に「文字列」を代入しようとしました";
    default:
      return writing_int ? "可変DBの「変数」を格納すべき場所に「文字列変数」を代入しようとしました"
                         : "可変DBの「変数」を格納すべき場所に「文字列」を代入しようとしました";
  }
}

void ReportKindMismatch(const Game_Database& database, int32_t id, bool writing_int) {
  ReportError(Localize(KindMismatchText(database, writing_int)), FormatEventLocation(),
              FormatText(Localize("格納先 %d"), id));
}

}  // namespace

Game_Database* DatabaseOfVariableId(int32_t id, Game_Database* changeable) {
  if (In(id, kUserDatabase, kChangeableDatabase)) return &UserDatabase;
  if (In(id, kChangeableDatabase, kNoDatabase)) return changeable ? changeable : &ChangeableDatabase;
  if (In(id, kSystemDatabase, kSystemDatabaseEnd)) return &SystemDatabase;
  return nullptr;
}

int32_t Game_VariableStore::GetDatabaseInt(int32_t id, Game_Database* replacement) {
  Game_Database* database = DatabaseOfVariableId(id, replacement);
  if (!database) return 0;
  if (database == &ChangeableDatabase) GrowToData(*database, id);
  return database->GetInt(DatabaseType(id), DatabaseData(id), DatabaseField(id));
}

void Game_VariableStore::SetDatabaseInt(int32_t id, int32_t value, Game_Database* replacement) {
  Game_Database* database = DatabaseOfVariableId(id, replacement);
  if (!database) {
    ReportError(FormatText(Localize("格納先 %d 代入値 %d  変数処理:エラー、代入できません"), id, value),
                FormatEventLocation(), "");
    return;
  }
  GrowToData(*database, id);
  if (database->SetInt(DatabaseType(id), DatabaseData(id), DatabaseField(id), value)) return;
  if (ItemExists(*database, id)) ReportKindMismatch(*database, id, true);
}

std::string Game_VariableStore::GetDatabaseString(int32_t id, Game_Database* replacement) {
  Game_Database* database = DatabaseOfVariableId(id, replacement);
  if (!database) return kErrorText;
  if (database == &ChangeableDatabase) GrowToData(*database, id);
  return database->GetString(DatabaseType(id), DatabaseData(id), DatabaseField(id));
}

void Game_VariableStore::SetDatabaseString(int32_t id, std::string text, Game_Database* replacement) {
  // Ids that name no database are refused by the caller.
  Game_Database* database = DatabaseOfVariableId(id, replacement);
  GrowToData(*database, id);
  if (database->SetString(DatabaseType(id), DatabaseData(id), DatabaseField(id), std::move(text))) return;
  if (ItemExists(*database, id)) ReportKindMismatch(*database, id, false);
}
