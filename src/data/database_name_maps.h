#pragma once
// Name maps of the three global databases: type, data and field names to numbers.
// A name shared by several entries maps to the lowest number among them.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

struct DatabaseNameMap {
  std::unordered_map<std::string, int32_t> types;
  std::vector<std::unordered_map<std::string, int32_t>> data;    // per type
  std::vector<std::unordered_map<std::string, int32_t>> fields;  // per type

  // -1 when the name (or the type) is not in the map.
  int32_t FindType(const std::string& name) const;
  int32_t FindData(int32_t t, const std::string& name) const;
  int32_t FindField(int32_t t, const std::string& name) const;
};

// Database numbers of the name maps.
inline constexpr int kChangeableNameMaps = 0;
inline constexpr int kSystemNameMaps = 1;
inline constexpr int kUserNameMaps = 2;

extern DatabaseNameMap DatabaseNameMaps[3];

// Points each of the three global databases at the other two.
void LinkDatabases();
// Links the three global databases to one another and rebuilds all name maps.
void BuildDatabaseNameMaps();
// After delta items were inserted at (delta > 0) or removed from (delta < 0) the
// position of a type, moves the data numbers of that type's map along.
void ShiftDataNameIndices(int database_number, int32_t t, int32_t position, int32_t delta);
