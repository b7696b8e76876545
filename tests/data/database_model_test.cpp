/*
 * Exercises databases held in memory, without files: what a new record contains, copying, and the
 * name maps that turn type, data and field names into numbers. The map tests first fill the global
 * databases through AddType, then call BuildDatabaseNameMaps, and only after that look names up or
 * shift them. The fixture resets the global databases before and after each test, because they are
 * shared.
 */
#include <gtest/gtest.h>

#include "data/database.h"
#include "data/database_builders.h"
#include "data/database_files.h"
#include "data/database_name_maps.h"
#include "japanese_messages.h"

namespace {

using database_test::AddType;

class DatabaseModelTest : public ::testing::Test {
 protected:
  JapaneseMessages japanese_;
  void SetUp() override {
    database_test::ResetGlobalDatabases();
  }
  void TearDown() override { SetUp(); }
};

TEST_F(DatabaseModelTest, NewRecordsAndCopies) {
  DatabaseFormatVersion = 0xC0;
  DatabaseStreamSwitch = 1;
  Game_Database db;
  // The constructor also writes two globals, which were given other values above so that the
  // change shows.
  EXPECT_EQ(DatabaseFormatVersion, 0xC1);
  EXPECT_EQ(DatabaseStreamSwitch, 0);
  EXPECT_EQ(db.kind, 1);
  EXPECT_TRUE(db.types.empty());

  Game_DatabaseType type;
  // A new type is not empty: it has one string field and one item holding an empty string.
  EXPECT_EQ(type.field_codes, std::vector<int32_t>{2000});
  ASSERT_EQ(type.items.size(), 1u);
  EXPECT_TRUE(type.items[0].ints.empty());
  EXPECT_EQ(type.items[0].strings, std::vector<std::string>{""});
  EXPECT_EQ(type.stored_marker, -2);
  Game_DatabaseTypeDef def;
  EXPECT_EQ(def.field_names.size(), 1u);
  EXPECT_EQ(def.field_defaults, std::vector<int32_t>{0});
  EXPECT_EQ(def.field_value_names.size(), 1u);

  AddType(db, {1000}, 1);
  Game_Database copy = db;
  copy.SetInt(0, 0, 0, 5);
  copy.definitions[0].type_name = "changed";
  EXPECT_EQ(db.GetInt(0, 0, 0), 0);
  EXPECT_EQ(db.definitions[0].type_name, "type");
}

// Names may repeat: "Potion" is data 0 and 2, and type "Items" is number 0 and 1; the lookup gives
// the lower one.
TEST_F(DatabaseModelTest, NameMapsGiveTheLowestNumber) {
  AddType(UserDatabase, {1000, 1001, 1002}, 4, "Items");
  AddType(UserDatabase, {1000}, 1, "Items");
  UserDatabase.definitions[0].data_names = {"Potion", "Ether", "Potion", "Elixir"};
  UserDatabase.definitions[0].field_names = {"Price", "Weight", "Price"};
  AddType(SystemDatabase, {1000}, 1, "Sounds");
  BuildDatabaseNameMaps();

  const DatabaseNameMap& user = DatabaseNameMaps[kUserNameMaps];
  EXPECT_EQ(user.FindType("Items"), 0);
  EXPECT_EQ(user.FindData(0, "Potion"), 0);
  EXPECT_EQ(user.FindData(0, "Elixir"), 3);
  EXPECT_EQ(user.FindField(0, "Price"), 0);
  EXPECT_EQ(user.FindField(0, "Weight"), 1);
  EXPECT_EQ(user.FindData(0, "Missing"), -1);
  EXPECT_EQ(user.FindData(9, "Potion"), -1);
  EXPECT_EQ(DatabaseNameMaps[kSystemNameMaps].FindType("Sounds"), 0);
  EXPECT_EQ(DatabaseNameMaps[kChangeableNameMaps].FindType("Items"), -1);
  EXPECT_EQ(UserDatabase.system_database, &SystemDatabase);
  EXPECT_EQ(SystemDatabase.changeable_database, &ChangeableDatabase);
}

TEST_F(DatabaseModelTest, ShiftDataNameIndicesFollowsInsertsAndRemovals) {
  AddType(ChangeableDatabase, {1000}, 10);
  BuildDatabaseNameMaps();
  const DatabaseNameMap& map = DatabaseNameMaps[kChangeableNameMaps];

  // Removes two entries at 5: d5 and d6 lose their numbers and d9 moves from 9 to 7.
  ShiftDataNameIndices(kChangeableNameMaps, 0, 5, -2);
  EXPECT_EQ(map.FindData(0, "d4"), 4);
  EXPECT_EQ(map.FindData(0, "d5"), -1);
  EXPECT_EQ(map.FindData(0, "d6"), -1);
  EXPECT_EQ(map.FindData(0, "d9"), 7);

  // Inserts one at 3: d3 moves to 4 and d9 from 7 to 8, while d2 before it stays.
  ShiftDataNameIndices(kChangeableNameMaps, 0, 3, 1);
  EXPECT_EQ(map.FindData(0, "d2"), 2);
  EXPECT_EQ(map.FindData(0, "d3"), 4);
  EXPECT_EQ(map.FindData(0, "d9"), 8);
  EXPECT_EQ(map.FindData(0, "d5"), -1);  // stays unnamed

  ShiftDataNameIndices(kChangeableNameMaps, 7, 0, 1);  // no such type: nothing
  ShiftDataNameIndices(5, 0, 0, 1);
}

}  // namespace
