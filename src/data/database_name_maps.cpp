/*
 * Builds name-to-number lookups from the three global databases and keeps the data numbers in step
 * when items are inserted or removed. BuildDatabaseNameMaps links the databases and then refills
 * each map from scratch; the Find methods read only what that build left, so a name changed later
 * is not seen until the next rebuild. ShiftDataNameIndices moves the stored numbers in place and
 * adds no names.
 */
#include "data/database_name_maps.h"

#include "data/database.h"

namespace {

int32_t Find(const std::unordered_map<std::string, int32_t>& map, const std::string& name) {
  auto it = map.find(name);
  return it == map.end() ? -1 : it->second;
}

}  // namespace

void LinkDatabases() {
  for (Game_Database* db : {&ChangeableDatabase, &SystemDatabase, &UserDatabase}) {
    db->system_database = &SystemDatabase;
    db->user_database = &UserDatabase;
    db->changeable_database = &ChangeableDatabase;
  }
}

namespace {

// Runs downwards so that the lowest number wins a shared name.
void BuildMap(const Game_Database& db, DatabaseNameMap& map) {
  size_t type_count = db.types.size();
  map.types.clear();
  map.data.assign(type_count, {});
  map.fields.assign(type_count, {});
  for (int32_t t = static_cast<int32_t>(type_count) - 1; t >= 0; --t) {
    // Later writes replace earlier ones: if types 5 and 2 share a name, 5 is stored first and 2
    // then overwrites it.
    map.types[db.GetTypeName(t)] = t;
    const Game_DatabaseType& type = db.types[t];
    for (int32_t d = static_cast<int32_t>(type.items.size()) - 1; d >= 0; --d) {
      map.data[t][db.GetDataName(t, d, 0)] = d;
    }
    for (int32_t f = static_cast<int32_t>(type.field_codes.size()) - 1; f >= 0; --f) {
      map.fields[t][db.GetFieldName(t, f)] = f;
    }
  }
}

}  // namespace

int32_t DatabaseNameMap::FindType(const std::string& name) const { return Find(types, name); }

int32_t DatabaseNameMap::FindData(int32_t t, const std::string& name) const {
  if (t < 0 || static_cast<size_t>(t) >= data.size()) return -1;
  return Find(data[t], name);
}

int32_t DatabaseNameMap::FindField(int32_t t, const std::string& name) const {
  if (t < 0 || static_cast<size_t>(t) >= fields.size()) return -1;
  return Find(fields[t], name);
}

void BuildDatabaseNameMaps() {
  LinkDatabases();
  BuildMap(ChangeableDatabase, DatabaseNameMaps[kChangeableNameMaps]);
  BuildMap(SystemDatabase, DatabaseNameMaps[kSystemNameMaps]);
  BuildMap(UserDatabase, DatabaseNameMaps[kUserNameMaps]);
}

void ShiftDataNameIndices(int database_number, int32_t t, int32_t position, int32_t delta) {
  if (database_number < 0 || database_number > 2 || delta == 0) return;
  DatabaseNameMap& map = DatabaseNameMaps[database_number];
  if (t < 0 || static_cast<size_t>(t) >= map.data.size()) return;
  // Removing two items at position 3 gives 3 - (-2) = 5: numbers 3 and 4 become -1, and 5 becomes
  // 3. The entry of a removed item stays in the map, but its -1 is the same answer as for an
  // unknown name.
  int64_t removed_end = static_cast<int64_t>(position) - static_cast<int64_t>(delta);  // delta < 0
  for (auto& [name, v] : map.data[t]) {
    if (delta > 0) {
      if (v >= position) v += delta;
    } else if (v >= position) {
      v = (v < removed_end) ? -1 : v + delta;
    }
  }
}
