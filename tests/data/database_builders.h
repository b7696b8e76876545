#pragma once
// Small in-memory databases for the tests of this folder.

#include <string>
#include <vector>

#include "data/database.h"

namespace database_test {

// A type with the given field codes and `items` items sized to them, and its
// definition: type name, field names "f0", "f1", ..., data names "d0", "d1", ...
inline void AddType(Game_Database& db, std::vector<int32_t> codes, int items,
                    const std::string& name = "type", std::vector<int32_t> defaults = {}) {
  Game_DatabaseType type;
  type.field_codes = std::move(codes);
  type.items.assign(static_cast<size_t>(items), Game_DatabaseItem());
  for (Game_DatabaseItem& item : type.items) type.SizeItemValues(item);
  Game_DatabaseTypeDef def;
  def.type_name = name;
  def.field_names.clear();
  for (size_t f = 0; f < type.field_codes.size(); ++f) def.field_names.push_back("f" + std::to_string(f));
  def.data_names.clear();
  for (int d = 0; d < items; ++d) def.data_names.push_back("d" + std::to_string(d));
  def.field_defaults = std::move(defaults);
  db.types.push_back(std::move(type));
  db.definitions.push_back(std::move(def));
}

// Empties the three global databases and gives the user and system ones their kinds.
inline void ResetGlobalDatabases() {
  UserDatabase = Game_Database();
  SystemDatabase = Game_Database();
  ChangeableDatabase = Game_Database();
  UserDatabase.kind = Game_Database::kUser;
  SystemDatabase.kind = Game_Database::kSystem;
}

}  // namespace database_test
