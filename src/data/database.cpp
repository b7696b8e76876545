/*
 * Counts the integer and string fields in a type's code list and sizes each item's value lists to
 * match. Constructing any database also resets the global format version and stream switch.
 */
#include "data/database.h"

#include "data/database_files.h"


int32_t DatabaseErrorFlag = 0;

Game_Database::Game_Database() {
  DatabaseFormatVersion = 0xC1;
  DatabaseStreamSwitch = 0;
}

namespace {
// The range is half-open: codes {2000, 1000, 1001} count as two for `low` 1000 and one for 2000.
int32_t CountCodes(const std::vector<int32_t>& codes, int32_t low) {
  int32_t n = 0;
  for (int32_t code : codes) n += (code >= low && code < low + 1000) ? 1 : 0;
  return n;
}
}  // namespace

int32_t Game_DatabaseType::IntFieldCount() const { return CountCodes(field_codes, 1000); }
int32_t Game_DatabaseType::StringFieldCount() const { return CountCodes(field_codes, 2000); }

void Game_DatabaseType::SizeItemValues(Game_DatabaseItem& item) const {
  item.ints.resize(static_cast<size_t>(IntFieldCount()), 0);
  item.strings.resize(static_cast<size_t>(StringFieldCount()));
}

int32_t Game_DatabaseTypeDef::DefaultAt(int32_t field) const {
  if (field < 0 || static_cast<size_t>(field) >= field_defaults.size()) return 0;
  return field_defaults[static_cast<size_t>(field)];
}
