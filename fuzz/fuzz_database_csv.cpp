// CSV import on hostile text: the counting pass and the storing pass must agree on the
// rows, and neither may touch anything outside the type.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "base/error_report.h"
#include "data/database.h"
#include "data/database_csv.h"
#include "fuzz_clean_state.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_support::StartFromCleanState();
  if (size < 1) return 0;
  Game_Database db;
  db.kind = Game_Database::kUser;
  Game_DatabaseType type;
  type.field_codes = {1000, 2000, 1001, 3000, 2005};
  type.items.assign(6, Game_DatabaseItem());
  for (Game_DatabaseItem& item : type.items) type.SizeItemValues(item);
  db.types.push_back(type);
  db.definitions.emplace_back();

  int32_t m = data[0] % 8;
  std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  int counted = ParseDatabaseCsv(text, db, 0, 1, m, false);
  int stored = ParseDatabaseCsv(text, db, 0, 1, m, true);
  if (counted != stored) std::abort();
  std::string out;
  BuildDatabaseCsvText(&out, db, 0, 0, 6);
  TakeReportedErrorsForTest();
  return 0;
}
