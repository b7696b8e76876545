// Commands 251 and 252: CSV files of a type's items in the game folder, and items of
// the changeable database inserted, removed and copied.
#include "database_command_fixture.h"

#include <filesystem>
#include <fstream>

#include "platform/testing.h"
#include "support/hostile_paths.h"

namespace database_command_test {
namespace {

// Drives commands 251 and 252 through the command runner and checks what they leave in the
// changeable database, in the game folder and among the reported errors. A test fills a type with
// known numbers, builds one command from packed flags, runs it, then compares items, file bytes
// and messages. The databases, the name maps and the report list are shared global state. Reading
// the reports also empties them, so each check covers the commands run since the last one.
constexpr int32_t kReadFile = 0;
constexpr int32_t kWriteFile = 1;
// The modes of 252 travel in the same place of the flags as the read or write direction of 251,
// which is why the values overlap.
constexpr int32_t kInsert = 0;
constexpr int32_t kRemove = 1;
constexpr int32_t kCopy = 2;
constexpr const char* kOutside = "エラー：ゲームフォルダ外部にはファイル出力/読込はできません([./]も使えません)";

class DatabaseFilesAndItemsTest : public DatabaseCommandTest {
 protected:
  // The game folder is set after the base setup, as both the executable folder and the current
  // folder, so that relative names in the commands resolve inside the test's own folder.
  void SetUp() override {
    DatabaseCommandTest::SetUp();
    UseGameFolder(folder_.path());
  }
  void TearDown() override {
    platform::testing::SetExecutableFolder("");
    DatabaseCommandTest::TearDown();
  }
  static void UseGameFolder(const std::string& folder) {
    platform::testing::SetExecutableFolder(folder);
    ASSERT_TRUE(platform::SetCurrentFolder(folder));
  }
  // Type 2 of the changeable database: `items` items of one integer field holding
  // their own data number.
  static Game_DatabaseType& NumberedType(int items) {
    // Cutting back to two types first makes AddType append at index 2 however often a test calls
    // this. The cut also destroys an earlier type 2, so a reference from a previous call must not
    // be used afterwards.
    ChangeableDatabase.types.resize(2);
    ChangeableDatabase.definitions.resize(2);
    database_test::AddType(ChangeableDatabase, {1000}, items, "Numbered");
    Game_DatabaseType& type = ChangeableDatabase.types[2];
    for (int d = 0; d < items; ++d) type.items[d].ints[0] = d;
    BuildDatabaseNameMaps();
    return type;
  }
  static void Csv(int32_t direction, int32_t t, int32_t d0, int32_t n, const std::string& name, int32_t database = 0) {
    Run(DatabaseCommand(251, t, d0, 0, Flags(0, 0, database, direction), n, {name, "", "", ""}));
  }
  static void Items(int32_t mode, int32_t t, int32_t d, int32_t n, int32_t database = 0) {
    Run(DatabaseCommand(252, t, d, 0, Flags(0, 0, database, mode), n));
  }
};

TEST_F(DatabaseFilesAndItemsTest, ExportWritesTheItemsThatExist) {
  NumberedType(12);
  // Ten items are asked for from item 8, but the type ends at 11, so four rows follow the header.
  // The folders out and sub do not exist beforehand, and the backslashes act as separators.
  Csv(kWriteFile, 2, 8, 10, "out\\sub\\t.csv");
  EXPECT_EQ(folder_.Read("out/sub/t.csv"), "\xEF\xBB\xBF\"f0\",\r\n8,\r\n9,\r\n10,\r\n11,\r\n");
  EXPECT_TRUE(ReportFirstLines().empty());
}

TEST_F(DatabaseFilesAndItemsTest, ExportWritesHeaderAndRowsByteForByte) {
  // The reset makes the added type number 0, with one integer field and one text field.
  database_test::ResetGlobalDatabases();
  database_test::AddType(ChangeableDatabase, {1000, 2000}, 1);
  ChangeableDatabase.definitions[0].field_names = {"a", "b"};
  ChangeableDatabase.types[0].items[0].ints[0] = 5;
  ChangeableDatabase.types[0].items[0].strings[0] = "ab";
  // The flags are written out as 0x1000 here, which ties the test to the exact bit that selects
  // writing rather than to the helper.
  Run(DatabaseCommand(251, 0, 0, 0, 0x1000, 1, {"x.csv", "", "", ""}));
  EXPECT_EQ(folder_.Read("x.csv"), "\xEF\xBB\xBF\"a\",\"b\",\r\n5,\"ab\",\r\n");
}

TEST_F(DatabaseFilesAndItemsTest, ImportGrowsTheTypeToHoldEveryRowRead) {
  Game_DatabaseType& type = NumberedType(12);
  std::string csv = "\xEF\xBB\xBF\"f0\",\r\n";
  for (int row = 0; row < 7; ++row) csv += std::to_string(100 + row) + ",\r\n";
  folder_.Write("in.csv", csv);
  // Twenty rows are asked for and seven exist, so the type ends at 10 + 7 = 17 items. Items 10 and
  // 11 are overwritten and five are added. Row r goes to item 10 + r with value 100 + r, hence 90
  // + d for item d.
  Csv(kReadFile, 2, 10, 20, "in.csv");
  ASSERT_EQ(type.items.size(), 17u);
  for (int d = 0; d < 17; ++d) EXPECT_EQ(type.items[d].ints[0], d < 10 ? d : 90 + d) << d;
  // Within the type it is never cut.
  Csv(kReadFile, 2, 0, 3, "in.csv");
  EXPECT_EQ(type.items.size(), 17u);
  EXPECT_EQ(type.items[2].ints[0], 102);
  EXPECT_TRUE(ReportFirstLines().empty());
}

TEST_F(DatabaseFilesAndItemsTest, CsvRefusalsAndNothingToDo) {
  NumberedType(12);
  // The missing file is named as the script wrote it, not by the player's folders.
  Csv(kReadFile, 2, 10, 20, "csv\\none.csv");
  const std::vector<ReportedError> missing = TakeReportedErrorsForTest();
  ASSERT_EQ(missing.size(), 2u);
  for (const ReportedError& report : missing) {
    EXPECT_EQ(report.first, "読み込みエラー");
    EXPECT_EQ(report.second, "データファイル csv\\none.csv がありません");
  }
  // Database 3 is refused with one message. The next command has a negative type and a negative
  // item, and both are reported, so the first check does not end the checking.
  Csv(kWriteFile, 2, 0, 5, "x.csv", 3);
  EXPECT_EQ(ReportFirstLines(), (std::vector<std::string>{"DB操作：CSV読み書き　データベース指定がおかしいです"}));
  Csv(kWriteFile, -1, -1, 5, "x.csv");
  EXPECT_EQ(ReportFirstLines(), (std::vector<std::string>{"DB操作：タイプ番号がマイナスです！",
                                                          "DB操作：データ番号がマイナスです！ => データ -1"}));
  // A type number past the last type and a count of zero are both passed over without a report.
  // The file check below covers all four exports of this test.
  Csv(kWriteFile, 7, 0, 5, "x.csv");
  Csv(kWriteFile, 2, 0, 0, "x.csv");
  EXPECT_TRUE(ReportFirstLines().empty());
  EXPECT_FALSE(std::filesystem::exists(folder_ / "x.csv"));
}

TEST_F(DatabaseFilesAndItemsTest, HostileNamesTouchNothingOutsideTheGameFolder) {
  test_support::HostilePaths paths;
  UseGameFolder(paths.game_folder());
  // Files a hostile import could reach, holding rows that would show in the type.
  for (const std::string& outside : {paths.sibling_folder() + "x.txt", paths.game_folder() + "../x.txt"}) {
    std::ofstream(outside, std::ios::binary) << "\"f0\",\r\n777,\r\n";
  }
  // Rebase comes after the outside files are planted, so that they count as part of the starting
  // state when Changes is compared at the end.
  paths.Rebase();
  Game_DatabaseType& type = NumberedType(3);
  for (const std::string& name : paths.RefusedNames()) {
    SCOPED_TRACE(name);
    Csv(kWriteFile, 2, 0, 3, name);
    EXPECT_EQ(ReportFirstLines(), std::vector<std::string>{kOutside});
    // The first letter is left out of the search so that both BasicData and basicData match. For
    // these names the test checks the refused export and runs no import.
    if (name.find("asicData") != std::string::npos || name.find("asicdata") != std::string::npos) continue;
    Csv(kReadFile, 2, 0, 3, name);
    EXPECT_EQ(ReportFirstLines(), std::vector<std::string>{kOutside});
    EXPECT_EQ(type.items.size(), 3u);
    // Item 0 starts as 0, so a row taken from a planted file would show up as 777.
    EXPECT_EQ(type.items[0].ints[0], 0);
  }
  EXPECT_EQ(paths.Changes(), std::vector<std::string>{});
  EXPECT_FALSE(std::filesystem::exists(paths.game_folder() + "MyBasicData"));
}

TEST_F(DatabaseFilesAndItemsTest, InsertRemoveAndCopyClampToTheType) {
  struct Case {
    int32_t mode, items, d, n;
    size_t expected;
  };
  // The type holds at most 10,000 items: 9,998 + 5 is cut to that. Removing 5 from item 8 of 10
  // takes just 8 and 9, and a negative count or a start at the end removes nothing. Copying to
  // item 15 grows the type to 16.
  const Case cases[] = {
      {kInsert, 9'998, 0, 5, 10'000}, {kInsert, 10, 3, 0, 10},   {kInsert, 0, 0, 20'000, 10'000},
      {kRemove, 10, 8, 5, 8},         {kRemove, 10, 10, 5, 10},  {kRemove, 10, 0, -1, 10},
      {kCopy, 10, 15, 3, 16},         {kCopy, 10, 4, 3, 10},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << k.mode << " items " << k.items << " d " << k.d << " n " << k.n);
    Game_DatabaseType& type = NumberedType(k.items);
    Items(k.mode, 2, k.d, k.n);
    EXPECT_EQ(type.items.size(), k.expected);
    // For a copy, n is the source item and not a count. Both copy cases use source 3, whose number
    // is 3.
    if (k.mode == kCopy) {
      EXPECT_EQ(type.items[k.d].ints[0], 3);
      EXPECT_EQ(type.items[k.d].strings, type.items[3].strings);
    }
    EXPECT_TRUE(ReportFirstLines().empty());
  }
  Game_DatabaseType& type = NumberedType(10);
  // Items 2, 3 and 4 go, so the former item 5 lands at index 2. Seven items remain while the
  // definition still lists ten names.
  Items(kRemove, 2, 2, 3);
  EXPECT_EQ(type.items[2].ints[0], 5) << "later items move down";
  EXPECT_EQ(ChangeableDatabase.definitions[2].data_names.size(), 10u) << "the definition keeps its names";
}

TEST_F(DatabaseFilesAndItemsTest, InsertAndRemoveShiftTheDataNames) {
  // Type 0 starts with three items. Two inserted at 1 push d1 from 1 to 3 and leave d0 in place;
  // removing item 0 below then moves d1 to 2.
  Items(kInsert, 0, 1, 2);
  EXPECT_EQ(ChangeableDatabase.types[0].items.size(), 5u);
  EXPECT_EQ(DatabaseNameMaps[kChangeableNameMaps].FindData(0, "d1"), 3);
  EXPECT_EQ(DatabaseNameMaps[kChangeableNameMaps].FindData(0, "d0"), 0);
  Items(kRemove, 0, 0, 1);
  EXPECT_EQ(DatabaseNameMaps[kChangeableNameMaps].FindData(0, "d1"), 2);
  // A removed item's name maps to -1: the data number is negative.
  VariableStore.NumberSets[0][1] = 50;
  Run(DatabaseCommand(250, 0, 0, 0, Flags(0, 0, 0, 0, 2), NormalVariable(1), {"", "", "d0", ""}));
  EXPECT_EQ(ReportFirstLines(), std::vector<std::string>{"DB操作：データ番号がマイナスです！ => データ -1"});
}

TEST_F(DatabaseFilesAndItemsTest, ItemCommandsRefuseOtherDatabasesAndBadCopies) {
  const auto snapshot = [] { return ChangeableDatabase.types[0].items.size(); };
  Items(kInsert, 0, 0, 5, 1);
  EXPECT_EQ(ReportFirstLines(),
            std::vector<std::string>{"DB操作：データの挿入/抜き取り　CDB以外のデータベース操作はできません"});
  EXPECT_EQ(SystemDatabase.types[0].items.size(), 3u);
  const std::string refused = "DB操作：データのコピー　コピー元かコピー先のデータ番号がおかしいです";
  // The cases are a source just past the three items, a target one above the highest number 9,999,
  // and a negative target. The last report is the one compared.
  for (const auto& [d, s] : {std::pair{0, 3}, std::pair{10'000, 0}, std::pair{-1, 0}}) {
    Items(kCopy, 0, d, s);
    std::vector<std::string> reports = ReportFirstLines();
    EXPECT_EQ(reports.back(), refused) << d << " " << s;
  }
  Items(kCopy, 1, 0, 0);
  EXPECT_EQ(ReportFirstLines(), std::vector<std::string>{refused}) << "a type without items";
  EXPECT_EQ(snapshot(), 3u);
}

}  // namespace
}  // namespace database_command_test
