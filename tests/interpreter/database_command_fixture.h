#pragma once
// Three small databases for the database commands' tests. Type 0 of each database
// ("Hero") has the fields [1000, 2000, 1001] named "HP", "Name", "MP", defaults
// (5, 0, 9) and three items "d0".."d2" holding HP 10, 20, 30 and names "a", "b",
// "c"; type 1 ("Empty") has no items. Reports are collected in Japanese.

#include <cstdint>
#include <string>
#include <vector>

#include "data/database.h"
#include "data/database_builders.h"
#include "data/database_files.h"
#include "data/database_name_maps.h"
#include "data/japanese_messages.h"
#include "interpreter/database_command_steps.h"
#include "interpreter_fixture.h"

namespace database_command_test {

using test_support::NormalVariable;

inline constexpr int32_t kString0 = 3'000'000;
inline constexpr int32_t kChangeableCell = 1'100'000'000;

// Integer 4 of the database commands.
inline int32_t Flags(int32_t kind, int32_t operation, int32_t database, int32_t direction, int32_t names = 0) {
  return kind | operation << 4 | database << 8 | direction << 12 | names << 16;
}

inline Game_EventCommand DatabaseCommand(int32_t code, int32_t t, int32_t d, int32_t f, int32_t flags, int32_t value,
                                         std::vector<std::string> strings = {"", "", "", ""}) {
  Game_EventCommand c;
  c.Ints = {code, t, d, f, flags, value};
  c.Strings = std::move(strings);
  return c;
}

class DatabaseCommandTest : public test_support::InterpreterTest {
 protected:
  void SetUp() override {
    InterpreterTest::SetUp();
    FillDatabases();
  }
  void TearDown() override {
    database_test::ResetGlobalDatabases();
    ChangeableItemCounts.clear();
    BuildDatabaseNameMaps();
    InterpreterTest::TearDown();
  }

  static void FillDatabases() {
    database_test::ResetGlobalDatabases();
    for (Game_Database* db : {&ChangeableDatabase, &SystemDatabase, &UserDatabase}) {
      database_test::AddType(*db, {1000, 2000, 1001}, 3, "Hero", {5, 0, 9});
      database_test::AddType(*db, {1000}, 0, "Empty");
      Game_DatabaseType& hero = db->types[0];
      db->definitions[0].field_names = {"HP", "Name", "MP"};
      for (int d = 0; d < 3; ++d) {
        hero.items[d].ints = {10 * (d + 1), 9};
        hero.items[d].strings = {std::string(1, static_cast<char>('a' + d))};
      }
    }
    ChangeableItemCounts = {3, -1};
    BuildDatabaseNameMaps();
  }

  static void Run(Game_EventCommand c) { RunAsMapEvent({std::move(c)}); }
  // The first lines of the reports made since the last call.
  static std::vector<std::string> ReportFirstLines() {
    std::vector<std::string> lines;
    for (const ReportedError& e : TakeReportedErrorsForTest()) lines.push_back(e.first);
    return lines;
  }
  static int32_t HeroHp(const Game_Database& db, int d) { return db.types[0].items[d].ints[0]; }

  JapaneseMessages japanese_;
};

}  // namespace database_command_test
