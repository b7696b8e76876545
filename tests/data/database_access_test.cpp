/*
 * Checks how Game_Database answers reads, writes, name lookups, resizes, inserts and resets, with
 * valid numbers and with numbers outside the data. The tests share three global databases, an
 * error flag and a queue of reported errors, which the fixture clears before and after each test.
 * A test builds types with AddType, calls the database, then compares the results, the flag or the
 * reports. Reading the reports also empties the queue, so a count covers just the calls since the
 * last reading.
 */
#include <gtest/gtest.h>

#include "base/error_report.h"
#include "base/event_location.h"
#include "data/database.h"
#include "data/database_builders.h"
#include "data/database_files.h"
#include "japanese_messages.h"

namespace {

using database_test::AddType;

class DatabaseAccessTest : public ::testing::Test {
 protected:
  JapaneseMessages japanese_;
  // All of this state is global and outlives a test, so types, links or reports left behind would
  // change the results of the next one.
  void SetUp() override {
    database_test::ResetGlobalDatabases();
    DatabaseErrorFlag = 0;
    TakeReportedErrorsForTest();
  }
  void TearDown() override { SetUp(); }

  static std::vector<ReportedError> Reports() { return TakeReportedErrorsForTest(); }
};

TEST_F(DatabaseAccessTest, FieldCodesAddressValuesOfTheirKind) {
  // Codes from 1000 address ints and codes from 2000 address strings, the rest being the index:
  // field 0 is strings[0], field 1 is ints[0], field 2 is strings[1]. The accessors take field
  // numbers, not these indexes.
  AddType(UserDatabase, {2000, 1000, 2001}, 2);
  const Game_DatabaseItem& item = UserDatabase.types[0].items[1];
  EXPECT_EQ(item.ints.size(), 1u);
  EXPECT_EQ(item.strings.size(), 2u);
  EXPECT_TRUE(UserDatabase.SetInt(0, 1, 1, 42));
  EXPECT_TRUE(UserDatabase.SetString(0, 1, 2, "second"));
  EXPECT_TRUE(UserDatabase.SetString(0, 1, 0, "first"));
  EXPECT_EQ(item.ints[0], 42);
  EXPECT_EQ(item.strings[1], "second");
  EXPECT_EQ(UserDatabase.GetInt(0, 1, 1), 42);
  EXPECT_EQ(UserDatabase.GetString(0, 1, 2), "second");
  std::string out;
  EXPECT_EQ(UserDatabase.GetString(0, 1, 0, &out), "first");
  EXPECT_EQ(out, "first");
  ASSERT_NE(UserDatabase.GetIntCellPointer(0, 1, 1), nullptr);
  // The pointer leads to the stored value itself, not to a copy, so it is good only while the
  // item's int list stays in place.
  EXPECT_EQ(UserDatabase.GetIntCellPointer(0, 1, 1), &item.ints[0]);
  EXPECT_TRUE(Reports().empty());
}

TEST_F(DatabaseAccessTest, BadReadsReportAndGiveNeutralValues) {
  AddType(UserDatabase, {1000, 2000}, 10, "t0", {7, 0});
  AddType(UserDatabase, {1000}, 1);
  AddType(UserDatabase, {1000}, 1);
  const std::string where = FormatEventLocation();
  struct Case {
    const char* name;
    int t, d, f;
    int32_t int_result;
    std::string first, second, third;
  };
  const Case cases[] = {
      {"missing type", 5, 0, 0, 0, "【ユーザDB】エラー：存在しないタイプ番号 5 を読みに行っています", where,
       ""},
      {"negative type", -1, 0, 0, 0, "【ユーザDB】エラー：存在しないタイプ番号 -1 を読みに行っています",
       where, ""},
      {"missing data gives the default", 0, 12, 0, 7,
       "【ユーザDB】エラー：タイプ 0 に存在しないデータ番号 12 を読みに行っています", where, ""},
      {"negative data", 0, -1, 1, 0,
       "【ユーザDB】エラー：タイプ 0 に存在しないデータ番号 -1 を読みに行っています", where, ""},
      {"missing field", 0, 3, 2, 0, "エラー：存在しない内容番号を読みに行っています",
       "【ユーザDB】タイプ 0 データ番号3 項目2(Max2種)", where},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared before each of the two reads, because a 1 left by the read before would hide one
    // that does not set the flag.
    DatabaseErrorFlag = 0;
    EXPECT_EQ(UserDatabase.GetInt(c.t, c.d, c.f), c.int_result);
    EXPECT_EQ(DatabaseErrorFlag, 1);
    DatabaseErrorFlag = 0;
    EXPECT_EQ(UserDatabase.GetString(c.t, c.d, c.f), "<<ERROR>>");
    EXPECT_EQ(DatabaseErrorFlag, 1);
    auto reports = Reports();
    ASSERT_EQ(reports.size(), 2u);
    for (const ReportedError& r : reports) {
      EXPECT_EQ(r.first, c.first);
      EXPECT_EQ(r.second, c.second);
      EXPECT_EQ(r.third, c.third);
    }
  }
}

TEST_F(DatabaseAccessTest, ReadsOfTheOtherKindAreSilent) {
  // Field 0 is an int and field 1 a text. The wrong kind gives the same neutral values as a bad
  // number, but without a report or the flag.
  AddType(SystemDatabase, {1000, 2000}, 1);
  EXPECT_EQ(SystemDatabase.GetInt(0, 0, 1), 0);
  EXPECT_EQ(SystemDatabase.GetString(0, 0, 0), "<<ERROR>>");
  EXPECT_FALSE(SystemDatabase.SetInt(0, 0, 1, 5));
  EXPECT_FALSE(SystemDatabase.SetString(0, 0, 0, "x"));
  EXPECT_EQ(SystemDatabase.GetIntCellPointer(0, 0, 1), nullptr);
  EXPECT_EQ(DatabaseErrorFlag, 0);
  EXPECT_TRUE(Reports().empty());
}

// A field whose code names a value the items do not hold (a damaged or hand-made
// file), and writes outside the type: refused without touching memory.
TEST_F(DatabaseAccessTest, CellsOutsideTheValueListsAreRefused) {
  AddType(SystemDatabase, {1000, 2000}, 2);
  // The items were sized for the old codes and hold one int and one text each, while these codes
  // point at ints[5] and strings[9]. The field numbers are in range, so the list sizes have to
  // stop the access.
  SystemDatabase.types[0].field_codes = {1005, 2009};
  EXPECT_EQ(SystemDatabase.GetInt(0, 0, 0), 0);
  EXPECT_EQ(SystemDatabase.GetString(0, 0, 1), "<<ERROR>>");
  EXPECT_EQ(SystemDatabase.GetIntCellPointer(0, 0, 0), nullptr);
  EXPECT_FALSE(SystemDatabase.SetInt(0, 0, 0, 1));
  EXPECT_FALSE(SystemDatabase.SetString(0, 0, 1, "x"));
  const int bad_cells[][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 2, 0}, {0, -1, 0}, {0, 0, 2}, {0, 0, -1}};
  for (const auto& c : bad_cells) {
    EXPECT_FALSE(SystemDatabase.SetInt(c[0], c[1], c[2], 1));
    EXPECT_FALSE(SystemDatabase.SetString(c[0], c[1], c[2], "x"));
    EXPECT_EQ(SystemDatabase.GetIntCellPointer(c[0], c[1], c[2]), nullptr);
  }
  EXPECT_EQ(SystemDatabase.GetFieldCount(7), -1);
  EXPECT_EQ(SystemDatabase.GetFieldCount(-1), -1);
  EXPECT_TRUE(Reports().empty());
  EXPECT_EQ(DatabaseErrorFlag, 0);
}

TEST_F(DatabaseAccessTest, ChangeableDatabaseWithoutTypesReportsEveryAccess) {
  Game_Database saved;  // kind 1, as in a save written from nothing
  EXPECT_EQ(saved.GetInt(0, 0, 0), 0);
  EXPECT_EQ(saved.GetString(0, 0, 0), "<<ERROR>>");
  // Writes return true here although there is no type to store into, unlike the false that a
  // system database gives for a missing type. The report is what tells them from a real write.
  EXPECT_TRUE(saved.SetInt(0, 0, 0, 1));
  EXPECT_TRUE(saved.SetString(0, 0, 0, "x"));
  EXPECT_EQ(DatabaseErrorFlag, 1);
  auto reports = Reports();
  ASSERT_EQ(reports.size(), 4u);
  EXPECT_EQ(reports[0].first, "【DBアクセスエラー】 対象のセーブデータ内に可変DBが存在しません！");
  EXPECT_EQ(reports[0].second,
            "※Tips:「セーブデータへの書き込み」機能で無から作成したセーブデータには可変DBが保存されません");
  EXPECT_EQ(reports[0].third, FormatEventLocation());
}

TEST_F(DatabaseAccessTest, CountsAndNames) {
  AddType(UserDatabase, {1000, 2000}, 3, "Monsters");
  AddType(UserDatabase, {2000}, 0, "Empty");
  EXPECT_EQ(UserDatabase.GetDataCount(0), 3);
  // A type that exists but has no items gives -1, just as a missing type does, and not 0.
  EXPECT_EQ(UserDatabase.GetDataCount(1), -1);
  EXPECT_EQ(UserDatabase.GetDataCount(2), -1);
  EXPECT_EQ(UserDatabase.GetFieldCount(0), 2);
  EXPECT_EQ(UserDatabase.GetTypeName(0), "Monsters");
  EXPECT_EQ(UserDatabase.GetTypeName(2), "×NoData");
  EXPECT_EQ(UserDatabase.GetFieldName(0, 1), "f1");
  EXPECT_EQ(UserDatabase.GetFieldName(0, 2), "×NoData");
  EXPECT_EQ(UserDatabase.GetFieldName(-1, 0), "×NoData");
  EXPECT_EQ(UserDatabase.GetDataName(0, 2), "d2");
  EXPECT_EQ(UserDatabase.GetDataName(0, 3), "×NoData");
  EXPECT_EQ(UserDatabase.GetDataName(0, -1), "×NoData");
  EXPECT_TRUE(Reports().empty());
}

TEST_F(DatabaseAccessTest, DataNamesFollowTheirMode) {
  AddType(UserDatabase, {2000}, 2, "u0");
  AddType(UserDatabase, {2000, 1000}, 2, "u1");
  UserDatabase.types[1].data_name_mode = 1;
  UserDatabase.SetString(1, 0, 0, "Slime");
  UserDatabase.SetString(1, 1, 0, "Bat");
  AddType(UserDatabase, {2000}, 2, "u2");
  AddType(UserDatabase, {2000}, 2, "u3");
  // Mode 2 borrows the names of the type before. Type 3 asks type 2, which asks type 1, whose mode
  // 1 takes the name from the item's text.
  UserDatabase.types[2].data_name_mode = 2;
  UserDatabase.types[3].data_name_mode = 2;
  AddType(UserDatabase, {2000}, 1, "u4");
  // An unknown mode gives an empty name, not the "d0" in the definition.
  UserDatabase.types[4].data_name_mode = 777;

  // Modes from 10000 refer to a system type, from 20000 to a user type and from 30000 to a
  // changeable one, the rest being the type number. These four types take numbers 0 to 3.
  for (int t = 0; t < 4; ++t) AddType(SystemDatabase, {2000}, 2);
  SystemDatabase.types[3].data_name_mode = 20001;  // names of user type 1
  AddType(SystemDatabase, {2000}, 2);
  SystemDatabase.types[4].data_name_mode = 10004;  // itself: refused
  AddType(SystemDatabase, {2000}, 2);
  SystemDatabase.types[5].data_name_mode = 30000;  // the changeable link is not set
  // Names in other databases are found through these links, not through the globals: with no
  // changeable link, type 5 ends up with an empty name.
  SystemDatabase.user_database = &UserDatabase;
  SystemDatabase.system_database = &SystemDatabase;

  EXPECT_EQ(UserDatabase.GetDataName(1, 1), "Bat");
  EXPECT_EQ(UserDatabase.GetDataName(3, 0), "Slime");  // steps back over type 2 to type 1
  EXPECT_EQ(UserDatabase.GetDataName(4, 0), "");
  EXPECT_EQ(SystemDatabase.GetDataName(3, 0), "Slime");
  EXPECT_EQ(SystemDatabase.GetDataName(4, 0), "×NoData");
  EXPECT_EQ(SystemDatabase.GetDataName(5, 0), "");
}

TEST_F(DatabaseAccessTest, NameReferencesThatLoopEndInALoopError) {
  AddType(UserDatabase, {2000}, 1);
  AddType(SystemDatabase, {2000}, 1);
  // User type 0 points at system type 0, which points back. Neither refers to itself, so refusing
  // self-references is not enough here: the lookup has to notice that it goes round and end with
  // its own error text.
  UserDatabase.types[0].data_name_mode = 10000;
  SystemDatabase.types[0].data_name_mode = 20000;
  UserDatabase.system_database = &SystemDatabase;
  SystemDatabase.user_database = &UserDatabase;
  EXPECT_EQ(UserDatabase.GetDataName(0, 0), "×LoopError");
}

TEST_F(DatabaseAccessTest, ResizeTypeKeepsLeadingItemsAndFillsDefaults) {
  AddType(UserDatabase, {1000, 2000, 1001}, 5, "t", {11, 0});
  UserDatabase.SetInt(0, 1, 0, 99);
  UserDatabase.ResizeType(0, 3);
  EXPECT_EQ(UserDatabase.GetDataCount(0), 3);
  EXPECT_EQ(UserDatabase.definitions[0].data_names, (std::vector<std::string>{"d0", "d1", "d2"}));
  // Items 3 and 4 were dropped and are now built anew from the defaults, so number 4 reads 11.
  // Item 1 lay below the cut and keeps its 99.
  UserDatabase.ResizeType(0, 5);
  EXPECT_EQ(UserDatabase.GetInt(0, 1, 0), 99);
  EXPECT_EQ(UserDatabase.GetInt(0, 4, 0), 11);
  EXPECT_EQ(UserDatabase.GetInt(0, 4, 2), 0);  // no default for the third field
  EXPECT_EQ(UserDatabase.GetString(0, 4, 1), "");
  EXPECT_EQ(UserDatabase.definitions[0].data_names.size(), 5u);
  EXPECT_TRUE(Reports().empty());
}

TEST_F(DatabaseAccessTest, ResizeTypeRefusesMissingTypesAndImpossibleSizes) {
  AddType(UserDatabase, {1000}, 2);
  UserDatabase.ResizeType(3, 1);
  auto reports = Reports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].first, "このDBにタイプ3は存在しません、対象DBを間違えていないかご確認下さい");
  EXPECT_EQ(reports[0].second, FormatEventLocation());

  // A negative size is ignored silently, while one that is too large is reported. The check
  // between the two calls keeps their reports apart.
  UserDatabase.ResizeType(0, -1);
  EXPECT_TRUE(Reports().empty());
  UserDatabase.ResizeType(0, 2000000000);
  EXPECT_EQ(Reports().size(), 1u);
  EXPECT_EQ(UserDatabase.GetDataCount(0), 2);

  // Fewer items than the cap, but each with a thousand texts: gigabytes.
  std::vector<int32_t> texts(1000);
  // Codes 2000 to 2999 give each item 1000 strings, so the 50000 items asked for below would need
  // 50 million.
  for (int32_t f = 0; f < 1000; ++f) texts[f] = 2000 + f;
  AddType(UserDatabase, texts, 1);
  UserDatabase.ResizeType(1, 50000);
  EXPECT_EQ(Reports().size(), 1u);
  EXPECT_EQ(UserDatabase.GetDataCount(1), 1);
}

TEST_F(DatabaseAccessTest, InsertDataIntoTheChangeableDatabase) {
  AddType(ChangeableDatabase, {1000, 2000}, 4, "t", {5});
  ChangeableDatabase.SetInt(0, 2, 0, 22);
  // Two items go in at position 1 and the later ones move up by two, so the 22 of item 2 is then
  // found at number 4. The new items get the default 5 and empty names.
  EXPECT_TRUE(UserDatabase.InsertData(0, 1, 2));  // any record: always the changeable one
  EXPECT_EQ(ChangeableDatabase.GetDataCount(0), 6);
  EXPECT_EQ(ChangeableDatabase.GetInt(0, 1, 0), 5);
  EXPECT_EQ(ChangeableDatabase.GetInt(0, 4, 0), 22);
  EXPECT_EQ(ChangeableDatabase.definitions[0].data_names,
            (std::vector<std::string>{"d0", "", "", "d1", "d2", "d3"}));

  // Inserting past the end first grows the type up to the position.
  EXPECT_TRUE(ChangeableDatabase.InsertData(0, 8, 1));
  // The six items first become eight, numbers 0 to 7, and the inserted one is number 8.
  EXPECT_EQ(ChangeableDatabase.GetDataCount(0), 9);
  EXPECT_EQ(ChangeableDatabase.GetInt(0, 8, 0), 5);

  EXPECT_FALSE(ChangeableDatabase.InsertData(0, -1, 1));
  EXPECT_FALSE(ChangeableDatabase.InsertData(0, 0, -1));
  EXPECT_TRUE(Reports().empty());
  EXPECT_FALSE(ChangeableDatabase.InsertData(3, 0, 1));  // no such type
  EXPECT_EQ(Reports().size(), 1u);
}

TEST_F(DatabaseAccessTest, InsertDataStopsAtTenThousandItems) {
  AddType(ChangeableDatabase, {1000}, 9996);
  // 9996 + 5 is 10001, one too many, and the whole insert is refused, not cut short. 9996 + 4 just
  // reaches the limit.
  EXPECT_FALSE(ChangeableDatabase.InsertData(0, 2, 5));
  EXPECT_TRUE(ChangeableDatabase.InsertData(0, 2, 4));
  EXPECT_EQ(ChangeableDatabase.GetDataCount(0), 10000);
  // Growth up to a far position counts against the limit as well.
  AddType(ChangeableDatabase, {1000}, 1);
  // Position 9999 plus two items would end at 10001. The next call adds up to 4000000000, more
  // than a 32-bit int holds, so the limit must not depend on a sum that can wrap.
  EXPECT_FALSE(ChangeableDatabase.InsertData(1, 9999, 2));
  EXPECT_FALSE(ChangeableDatabase.InsertData(1, 2000000000, 2000000000));
  EXPECT_EQ(ChangeableDatabase.GetDataCount(1), 1);
  // Far fewer items, but each with a hundred thousand texts (one code stored over
  // and over): refused before any memory is taken, the growth to the position too.
  AddType(ChangeableDatabase, std::vector<int32_t>(100000, 2000), 1);
  EXPECT_FALSE(ChangeableDatabase.InsertData(2, 1, 500));
  EXPECT_FALSE(ChangeableDatabase.InsertData(2, 5000, 1));
  EXPECT_EQ(ChangeableDatabase.GetDataCount(2), 1);
  EXPECT_TRUE(ChangeableDatabase.InsertData(2, 1, 2));
  EXPECT_EQ(ChangeableDatabase.GetDataCount(2), 3);
}

TEST_F(DatabaseAccessTest, InitializeDataResetsOneItem) {
  AddType(ChangeableDatabase, {1000, 2000, 1001}, 2, "t", {3});
  ChangeableDatabase.SetInt(0, 1, 0, 9);
  ChangeableDatabase.SetInt(0, 1, 2, 9);
  ChangeableDatabase.SetString(0, 1, 1, "x");
  ChangeableDatabase.InitializeData(0, 1);
  EXPECT_EQ(ChangeableDatabase.GetInt(0, 1, 0), 3);
  EXPECT_EQ(ChangeableDatabase.GetInt(0, 1, 2), 0);
  EXPECT_EQ(ChangeableDatabase.GetString(0, 1, 1), "");
  EXPECT_TRUE(Reports().empty());

  ChangeableDatabase.InitializeData(4, -2);
  auto reports = Reports();
  // Both arguments are checked: the missing type does not end the call before the negative data
  // number is reported as well.
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0].first, "DB初期化:初期化しようとしたタイプ番号4がありません");
  EXPECT_EQ(reports[1].first, "DB初期化:初期化しようとしたデータ番号 -2 はマイナスです");
  ChangeableDatabase.InitializeData(0, 2);  // beyond the items: nothing
  EXPECT_TRUE(Reports().empty());
}

}  // namespace
