// Command 250: writes into and reads from database cells, names and counts, and the
// fast forms the common-event pre-pass makes of it.
#include "database_command_fixture.h"

#include <climits>

#include "interpreter/field_count_codes.h"

namespace database_command_test {
namespace {

// Direction values for Flags, which shifts them to bit 12 of integer 4.
constexpr int32_t kWrite = 0;
constexpr int32_t kRead = 1;

TEST_F(DatabaseCommandTest, NumberOperationsGiveTheSameCellOrdinaryAndPrepared) {
  struct Case {
    int32_t operation, target, value, expected;
  };
  // Operations 0 to 5 assign, add, subtract, multiply, divide and take the remainder; 6 and 7 keep
  // the larger and the smaller value; 8 and 15 leave the cell. Dividing by zero keeps the target,
  // while the remainder by zero is 0. The last row holds the overflows: INT_MAX + 1 wraps to
  // INT_MIN, and INT_MIN by -1 gives INT_MIN with remainder 0, which plain C++ signed arithmetic
  // leaves undefined.
  const Case cases[] = {
      {0, 7, 3, 3},          {1, 7, 3, 10},       {2, 7, 3, 4},       {3, 7, 3, 21},
      {4, 7, 2, 3},          {4, 7, 0, 7},        {5, 7, 0, 0},       {5, -7, 3, -1},
      {6, 7, 9, 9},          {7, 7, 9, 7},        {8, 7, 3, 7},       {15, 7, 3, 7},
      {1, INT_MAX, 1, INT_MIN}, {4, INT_MIN, -1, INT_MIN}, {5, INT_MIN, -1, 0},
  };
  for (bool prepared : {false, true}) {
    for (const Case& k : cases) {
      SCOPED_TRACE(testing::Message() << "prepared " << prepared << " operation " << k.operation << " value " << k.value);
      // Target and operand are both set anew for each case, so no reset is needed between the
      // runs.
      ChangeableDatabase.types[0].items[1].ints[0] = k.target;
      VariableStore.NumberSets[0][1] = k.value;
      const Game_EventCommand c = DatabaseCommand(250, 0, 1, 0, Flags(0, k.operation, 0, kWrite), NormalVariable(1));
      if (prepared) {
        RunPrepared({c});
        // The pre-pass replaces the command code in place. Without this check the prepared half
        // could pass while still running the ordinary form.
        ASSERT_EQ(CommonEventTable[0].Commands[0].Ints[0], 250100);
      } else {
        Run(c);
      }
      EXPECT_EQ(HeroHp(ChangeableDatabase, 1), k.expected);
      EXPECT_TRUE(ReportFirstLines().empty());
    }
  }
}

TEST_F(DatabaseCommandTest, TextOperationsAssignAppendOrLeaveTheCell) {
  struct Case {
    int32_t kind, operation;
    const char* expected;
  };
  VariableStore.Strings.assign(2, "");
  VariableStore.Strings[0] = "cd";
  // Variable 2 holds the id of string 0, which kind 1 follows. Kind 0 names the string directly,
  // and kind 2 takes the command's first text after expanding its codes, so "v\\v[5]" becomes
  // "v42".
  VariableStore.NumberSets[0][2] = kString0;
  VariableStore.NumberSets[0][5] = 42;
  const Case cases[] = {
      {0, 0, "cd"}, {0, 1, "acd"}, {0, 2, "a"}, {1, 0, "cd"}, {1, 1, "acd"}, {2, 0, "v42"}, {2, 1, "av42"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << k.kind << " operation " << k.operation);
    // Appending changes the cell, so each case starts again from "a": operation 1 then gives "a" +
    // "cd" = "acd".
    ChangeableDatabase.types[0].items[0].strings[0] = "a";
    const int32_t source = k.kind == 1 ? NormalVariable(2) : kString0;
    Run(DatabaseCommand(250, 0, 0, 1, Flags(k.kind, k.operation, 0, kWrite), source, {"v\\v[5]", "", "", ""}));
    EXPECT_EQ(ChangeableDatabase.types[0].items[0].strings[0], k.expected);
  }
  EXPECT_TRUE(ReportFirstLines().empty());
}

TEST_F(DatabaseCommandTest, SourceOfTheWrongKindIsReportedAndNothingWritten) {
  struct Case {
    int32_t field, kind, source;
    const char* report;
    // A null second or third line is not compared, whereas an empty one must really be empty.
    const char* second;
    const char* third;
  };
  VariableStore.Strings.assign(1, "text");
  // For kind 1 the mismatch lies in the id held by the variable: variable 3 leads to a string and
  // variable 4 to a number.
  VariableStore.NumberSets[0][3] = kString0;
  VariableStore.NumberSets[0][4] = NormalVariable(0);
  const Case cases[] = {
      {0, 0, kString0, "DB書込 ERROR1：変数を格納すべき場所に文字列を代入しようとしました", nullptr, ""},
      {1, 0, NormalVariable(0), "DB書込 ERROR2：文字列を格納すべき場所に変数を代入しようとしました", nullptr,
       "1100000001"},
      {0, 1, NormalVariable(3), "DB書込 ERROR3.5：変数を格納すべき場所に文字列を代入しようとしました", "代入先 1100000000",
       nullptr},
      {1, 1, NormalVariable(4), "DB書込 ERROR4：文字列を格納すべき場所に変数を代入しようとしました", nullptr, ""},
      {0, 2, 0, "DB書込 ERROR5：変数を格納すべき場所に文字列を代入しようとしました", nullptr, ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.report);
    Run(DatabaseCommand(250, 0, 0, k.field, Flags(k.kind, 0, 0, kWrite), k.source, {"x", "", "", ""}));
    const std::vector<ReportedError> reports = TakeReportedErrorsForTest();
    // An ASSERT, since the lines below index the first report.
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].first, k.report);
    if (k.second) {
      EXPECT_EQ(reports[0].second, k.second);
    }
    if (k.third) {
      EXPECT_EQ(reports[0].third, k.third);
    }
    // Both cells are checked in each case, whichever of them the command aimed at.
    EXPECT_EQ(HeroHp(ChangeableDatabase, 0), 10);
    EXPECT_EQ(ChangeableDatabase.types[0].items[0].strings[0], "a");
  }
}

TEST_F(DatabaseCommandTest, NegativeTypeDataAndFieldAreEachReportedAndNothingIsWritten) {
  VariableStore.NumberSets[0][1] = 99;
  // -5 and -7 stay clear of -1, -2 and -3, which select counts, initialization and names in other
  // tests here.
  Run(DatabaseCommand(250, -1, -5, -7, Flags(0, 0, 0, kWrite), NormalVariable(1)));
  const std::vector<ReportedError> reports = TakeReportedErrorsForTest();
  // A bad number does not end the checking: type, data and field are each reported, in that order.
  ASSERT_EQ(reports.size(), 3u);
  EXPECT_EQ(reports[0].first, "DB操作：タイプ番号がマイナスです！");
  EXPECT_EQ(reports[0].second, "-1");
  EXPECT_EQ(reports[1].first, "DB操作：データ番号がマイナスです！ => データ -5");
  EXPECT_EQ(reports[2].first, "DB操作：内容番号がマイナスです！");
  EXPECT_EQ(reports[2].second, "-7");
  EXPECT_EQ(ChangeableDatabase.types[0].items.size(), 3u);
}

TEST_F(DatabaseCommandTest, WritePastTheEndGrowsTheTypeAndAHugeDataNumberIsRefused) {
  VariableStore.NumberSets[0][1] = 77;
  Run(DatabaseCommand(250, 0, 5, 0, Flags(0, 0, 0, kWrite), NormalVariable(1)));
  ASSERT_EQ(ChangeableDatabase.types[0].items.size(), 6u);
  EXPECT_EQ(HeroHp(ChangeableDatabase, 5), 77);
  // ints[1] is the "MP" cell, because the text field between the two numbers is stored in strings.
  EXPECT_EQ(ChangeableDatabase.types[0].items[4].ints[1], 9) << "grown items take the defaults";
  // Past the id form's four data digits the item itself is written, not another type's.
  Run(DatabaseCommand(250, 0, 12'000, 0, Flags(0, 0, 0, kWrite), NormalVariable(1)));
  ASSERT_EQ(ChangeableDatabase.types[0].items.size(), 12'001u);
  EXPECT_EQ(HeroHp(ChangeableDatabase, 12'000), 77);
  // In the id form the field takes two digits and the data number four, so 12,000 * 100 =
  // 1,200,000 would carry into the type digits and name item 2,000 of type 1.
  EXPECT_EQ(ChangeableDatabase.types[1].items.size(), 0u);
  EXPECT_TRUE(ReportFirstLines().empty());
  VariableStore.NumberSets[0][2] = 2'000'000'000;
  Run(DatabaseCommand(250, 0, NormalVariable(2), 0, Flags(0, 0, 0, kWrite), NormalVariable(1)));
  // The refused number leaves the type at the size the previous write gave it.
  EXPECT_EQ(ChangeableDatabase.types[0].items.size(), 12'001u);
  EXPECT_FALSE(ReportFirstLines().empty());
}

TEST_F(DatabaseCommandTest, WriteIntoAMissingTypeTouchesNoDatabase) {
  VariableStore.NumberSets[0][1] = 77;
  Run(DatabaseCommand(250, 7, 0, 0, Flags(0, 0, 0, kWrite), NormalVariable(1)));
  // Items grow on demand but types do not: the list keeps its two entries and the write is
  // reported.
  EXPECT_EQ(ChangeableDatabase.types.size(), 2u);
  EXPECT_FALSE(ReportFirstLines().empty());
}

TEST_F(DatabaseCommandTest, InitializationResetsATypeToItsStartOrOneItem) {
  ChangeableDatabase.types[0].items.resize(6);
  // No cell keeps a default, so a reset item can be told from an untouched one.
  for (auto& item : ChangeableDatabase.types[0].items) item.ints = {1, 2}, item.strings = {"z"};
  // Field -2 resets the single item given by the data number. The flags name database 1, yet the
  // changeable database is the one that changes.
  Run(DatabaseCommand(250, 0, 0, -2, Flags(0, 0, 1, kWrite), 0));
  EXPECT_EQ(ChangeableDatabase.types[0].items[0].ints, (std::vector<int32_t>{5, 9})) << "whatever database it names";
  EXPECT_EQ(ChangeableDatabase.types[0].items[0].strings[0], "");
  EXPECT_EQ(ChangeableDatabase.types[0].items[1].ints[0], 1);
  // Data -2 resets the whole type and brings it back to its count in ChangeableItemCounts, here
  // from 6 items to 3.
  Run(DatabaseCommand(250, 0, -2, 0, Flags(0, 0, 0, kWrite), 0));
  ASSERT_EQ(ChangeableDatabase.types[0].items.size(), 3u);
  for (const auto& item : ChangeableDatabase.types[0].items) EXPECT_EQ(item.ints, (std::vector<int32_t>{5, 9}));
  // A type that started without items is emptied; one outside the list is left.
  ChangeableDatabase.types[1].items.resize(4);
  Run(DatabaseCommand(250, 1, -2, 0, Flags(0, 0, 0, kWrite), 0));
  // The starting count of this type is -1 in the fixture, which ends as an empty list.
  EXPECT_TRUE(ChangeableDatabase.types[1].items.empty());
  Run(DatabaseCommand(250, 5, -2, 0, Flags(0, 0, 0, kWrite), 0));
  EXPECT_EQ(ChangeableDatabase.types.size(), 2u);
}

TEST_F(DatabaseCommandTest, CellReadsStoreNumbersAndTextsAndRefuseTheWrongTarget) {
  VariableStore.Strings.assign(1, "");
  VariableStore.NumberSets[0][0] = 1;
  // The operation is applied to the target variable: it holds 1 and the user database's item 2 has
  // HP 30, so adding gives 31.
  Run(DatabaseCommand(250, 0, 2, 0, Flags(0, 1, 2, kRead), NormalVariable(0)));
  EXPECT_EQ(Var(0), 31);
  Run(DatabaseCommand(250, 0, 1, 1, Flags(0, 0, 1, kRead), kString0));
  EXPECT_EQ(VariableStore.Strings[0], "b");
  // Target kind 1: the target is the variable that integer 5 names.
  VariableStore.NumberSets[0][9] = NormalVariable(8);
  Run(DatabaseCommand(250, 0, 0, 2, Flags(1, 0, 0, kRead), NormalVariable(9)));
  EXPECT_EQ(Var(8), 9);
  EXPECT_TRUE(ReportFirstLines().empty());

  Run(DatabaseCommand(250, 0, 1, 1, Flags(0, 0, 0, kRead), NormalVariable(0)));
  Run(DatabaseCommand(250, 0, 1, 0, Flags(0, 0, 0, kRead), kString0));
  const std::vector<ReportedError> reports = TakeReportedErrorsForTest();
  ASSERT_EQ(reports.size(), 2u);
  // The cell id in the report is 1,100,000,000 + item 1 * 100 + field 1.
  EXPECT_EQ(reports[0].first, "DB読込 ERROR7：変数を格納すべき場所に文字列を代入しようとしました (1100000101を2000000に)");
  EXPECT_EQ(reports[1].first, "DB読込 ERROR6：文字列を格納すべき場所に変数を代入しようとしました");
  EXPECT_EQ(reports[1].second, "代入先 3000000 代入元 1100000100");
  EXPECT_EQ(Var(0), 31);
}

TEST_F(DatabaseCommandTest, NamesAndCountsAreRead) {
  VariableStore.Strings.assign(1, "");
  // The names argument is a set of bits: 1 looks up the type by strings[1], 2 the data by
  // strings[2] and 4 the field by strings[3]. A found name replaces the matching number. The
  // string is cleared first so that an earlier result cannot pass for a new one.
  const auto read_text = [&](int32_t t, int32_t d, int32_t f, int32_t database, int32_t names = 0) {
    VariableStore.Strings[0].clear();
    Run(DatabaseCommand(250, t, d, f, Flags(0, 0, database, kRead, names), kString0, {"", "Empty", "d2", "MP"}));
    return VariableStore.Strings[0];
  };
  const auto read_number = [&](int32_t t, int32_t d, int32_t f, int32_t database, int32_t names = 0) {
    // -100 is a marker: it is still there afterwards if the command stored nothing.
    VariableStore.NumberSets[0][0] = -100;
    Run(DatabaseCommand(250, t, d, f, Flags(0, 0, database, kRead, names), NormalVariable(0), {"", "Empty", "d2", "MP"}));
    return Var(0);
  };
  // -3 asks for a name. With both data and field at -3 it is the type's name, with only the field
  // at -3 the item's, and with only the data at -3 the field's.
  EXPECT_EQ(read_text(0, -3, -3, 2), "Hero");
  EXPECT_EQ(read_number(0, -3, -3, 2, 1), 1) << "the number the type name maps to";
  EXPECT_EQ(read_text(0, 1, -3, 0), "d1");
  EXPECT_EQ(read_number(0, 0, -3, 0, 2), 2);
  EXPECT_EQ(read_text(0, -3, 1, 1), "Name");
  EXPECT_EQ(read_number(0, -3, 0, 1, 4), 2);
  UserDatabase.definitions[0].field_names = {"A\\d[", "x", "HP\\d[10]"};
  EXPECT_EQ(read_text(0, -3, 2, 2), "HP12");
  EXPECT_EQ(read_text(0, -3, 0, 2), "A[");
  // -1 asks for a count: as data number the items, as field number the fields.
  EXPECT_EQ(read_number(0, -1, 0, 0), 3);
  EXPECT_EQ(read_number(0, 0, -1, 0), 3);
  // Items and fields both number 3 until now, so a fourth field is needed to see which count is
  // returned when both are -1.
  ChangeableDatabase.types[0].field_codes.push_back(1002);
  EXPECT_EQ(read_number(0, -1, -1, 0), 4) << "the field count wins";
  // The system database's loader pads types 1..3 with ten items.
  database_test::AddType(SystemDatabase, {1000}, 25);
  // The new type has index 2, inside the padded range, so the ten items are taken off: 25 - 10 =
  // 15.
  EXPECT_EQ(read_number(2, -1, 0, 1), 15);
  EXPECT_TRUE(ReportFirstLines().empty());

  // System type 1 is in the list but has no items. Its count is reported as a missing type and the
  // marker stays in the variable.
  EXPECT_EQ(read_number(1, -1, 0, 1), -100);
  const std::vector<ReportedError> reports = TakeReportedErrorsForTest();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].first, "DB読込 ERROR：読み込もうとしたタイプ番号が存在しません ");
  EXPECT_EQ(reports[0].second, "ｼｽﾃﾑDB タイプ1");
  // A name into a number target, a number found by name into a string target.
  read_number(0, -3, -3, 0);
  read_text(0, -3, -3, 0, 1);
  EXPECT_EQ(ReportFirstLines(),
            (std::vector<std::string>{
                "DB読込 ERROR7：変数を格納すべき場所に文字列を代入しようとしました (タイプ名を2000000に)",
                "DB書込 ERROR3.5：変数を格納すべき場所に文字列を代入しようとしました"}));
}

TEST_F(DatabaseCommandTest, MissingNamesEndTheCommand) {
  struct Case {
    int32_t names;
    std::vector<std::string> strings;
    const char* report;
    const char* second;
  };
  // The third row sets two bits: "Hero" is found, so the lookup goes on to the data name and fails
  // there.
  const Case cases[] = {
      {1, {"", "Nobody", "", ""}, "【DB操作】 以下のタイプ名は存在しません", "Nobody"},
      {2, {"", "", "nobody", ""}, "【DB操作】 タイプ0  には以下のデータ名は存在しません", "nobody"},
      {3, {"", "Hero", "d9", ""}, "【DB操作】 タイプ0  には以下のデータ名は存在しません", "d9"},
      {4, {"", "", "", "Luck"}, "【DB操作】 タイプ0 データ1 には以下の項目名は存在しません", "Luck"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.second);
    VariableStore.NumberSets[0][1] = 50;
    // The integers 0, 1, 0 name a valid cell, so a command that went on after the failed lookup
    // would change HP 20 to 50.
    Run(DatabaseCommand(250, 0, 1, 0, Flags(0, 0, 0, kWrite, k.names), NormalVariable(1), k.strings));
    const std::vector<ReportedError> reports = TakeReportedErrorsForTest();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].first, k.report);
    EXPECT_EQ(reports[0].second, k.second);
    EXPECT_EQ(HeroHp(ChangeableDatabase, 1), 20);
  }
  // Fewer than four strings: the names are not looked up at all.
  Run(DatabaseCommand(250, 0, 1, 0, Flags(0, 0, 0, kWrite, 1), NormalVariable(1), {"", "Nobody"}));
  // With only two strings the integers are used as they stand, although bit 1 is set and no type
  // is called "Nobody".
  EXPECT_EQ(HeroHp(ChangeableDatabase, 1), 50);
}

TEST_F(DatabaseCommandTest, DatabaseNumbersAboveTwoDoNothing) {
  VariableStore.NumberSets[0][1] = 50;
  // 3 is the first number past the three databases and 15 the largest that fits the four bits in
  // Flags.
  for (int32_t database : {3, 15}) {
    Run(DatabaseCommand(250, 0, 0, 0, Flags(0, 0, database, kWrite), NormalVariable(1)));
    Run(DatabaseCommand(250, 0, -2, 0, Flags(0, 0, database, kWrite), 0));
  }
  // A write that got through would leave 50 here, and an initialization the default 5.
  EXPECT_EQ(HeroHp(ChangeableDatabase, 0), 10);
  EXPECT_EQ(ChangeableDatabase.types[0].items[0].ints[1], 9);
  EXPECT_TRUE(ReportFirstLines().empty());
}

TEST(FieldCountCodes, ReplaceEachCodeByItsCountPlusTheField) {
  struct Case {
    const char* name;
    int32_t field;
    const char* expected;
  };
  // \d[n] becomes n plus the field number, as in 1 + 4 = 5. Spaces and a minus sign are accepted,
  // and empty brackets count as 0. Without a closing bracket only the \d goes and the rest stays,
  // so "\\d[5" gives "[5". The last row needs more than 32 bits: 2147483647 + 1 must not wrap.
  const Case cases[] = {
      {"Item\\d[1]", 4, "Item5"}, {"HP\\d[10]", 2, "HP12"},   {"A\\d[", 2, "A["},
      {"\\d[ -3]x\\d[]", 1, "-2x1"}, {"\\d\\d[", 0, "["}, {"\\d[5", 0, "[5"}, {"plain", 3, "plain"},
      {"\\d[2147483647]", 1, "2147483648"},
  };
  for (const Case& k : cases) EXPECT_EQ(ReplaceFieldCountCodes(k.name, k.field), k.expected) << k.name;
}

}  // namespace
}  // namespace database_command_test
