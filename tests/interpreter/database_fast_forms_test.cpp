// The fast forms of command 250 give what its ordinary form gives, also after the
// types they name have grown or shrunk since the preparation.
#include "database_command_fixture.h"

namespace database_command_test {
namespace {

constexpr int32_t kWrite = 0;
constexpr int32_t kRead = 1;

// Every integer value of every item of a database, and the item counts.
std::vector<std::vector<int32_t>> Values(const Game_Database& db) {
  std::vector<std::vector<int32_t>> values;
  for (const Game_DatabaseType& type : db.types) {
    values.push_back({static_cast<int32_t>(type.items.size())});
    for (const Game_DatabaseItem& item : type.items) values.push_back(item.ints);
  }
  return values;
}

class DatabaseFastFormsTest : public DatabaseCommandTest {};

TEST_F(DatabaseFastFormsTest, PreparedAndOrdinaryFormsAgree) {
  struct Case {
    int32_t database, direction, d, operation, value;
  };
  // Writes into the changeable database (growing it past its end) and reads from the
  // user database (a missing item reads the field's default).
  const Case cases[] = {
      {0, kWrite, 0, 0, 5},  {0, kWrite, 2, 1, -4}, {0, kWrite, 1, 4, 0},  {0, kWrite, 1, 5, 0},
      {0, kWrite, 5, 1, 3},  {0, kWrite, 3, 9, 3},  {2, kWrite, 1, 3, 6},  {2, kRead, 2, 0, 1},
      {2, kRead, 12, 1, 100}, {2, kRead, 1, 7, 15},  {1, kRead, 0, 2, 1},   {2, kRead, 3, 8, 4},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "database " << k.database << " direction " << k.direction << " d " << k.d
                                    << " operation " << k.operation);
    std::vector<std::vector<int32_t>> results[2];
    for (bool prepared : {false, true}) {
      ResetState();
      FillDatabases();
      VariableStore.NumberSets[0][1] = k.value;
      VariableStore.NumberSets[0][2] = k.d;
      const Game_EventCommand c = DatabaseCommand(250, 0, NormalVariable(2), 2,
                                                  Flags(0, k.operation, k.database, k.direction), NormalVariable(1));
      if (prepared) {
        RunPrepared({c});
        ASSERT_EQ(CommonEventTable[0].Commands[0].Ints[0], 250100 + k.direction);
      } else {
        Run(c);
      }
      results[prepared] = Values(*database_command::DatabaseOfNumber(k.database));
      results[prepared].push_back(Vars(3));
      TakeReportedErrorsForTest();
    }
    EXPECT_EQ(results[0], results[1]);
  }
}

TEST_F(DatabaseFastFormsTest, PreparedFormsReportOnlyANegativeDataNumberAndNeverGrowOnRead) {
  VariableStore.NumberSets[0][2] = 12;
  RunPrepared({DatabaseCommand(250, 0, NormalVariable(2), 0, Flags(0, 0, 2, kRead), NormalVariable(1))});
  EXPECT_EQ(Var(1), 5) << "the field's default";
  EXPECT_EQ(UserDatabase.types[0].items.size(), 3u);
  EXPECT_TRUE(TakeReportedErrorsForTest().empty());
  VariableStore.NumberSets[0][2] = -4;
  RunPrepared({DatabaseCommand(250, 0, NormalVariable(2), 0, Flags(0, 0, 0, kWrite), NormalVariable(1))});
  const std::vector<ReportedError> reports = TakeReportedErrorsForTest();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].first, "DB操作：データ番号がマイナスです！ => データ -4");
}

// The cells the prepared commands name move as the type grows and shrinks between
// their runs; AddressSanitizer watches every access.
TEST_F(DatabaseFastFormsTest, PreparedCommandsFollowTheirTypeAcrossInsertAndRemove) {
  VariableStore.NumberSets[0][2] = 2;
  VariableStore.NumberSets[0][20] = 77;
  const auto read_into = [](int32_t variable) {
    return DatabaseCommand(250, 0, NormalVariable(2), 0, Flags(0, 0, 0, kRead), NormalVariable(variable));
  };
  const auto change = [](int32_t mode, int32_t d, int32_t n) {
    return DatabaseCommand(252, 0, d, 0, Flags(0, 0, 0, mode), n);
  };
  RunPrepared({read_into(10), change(0, 0, 5000), read_into(11), change(1, 0, 5000), read_into(12), change(1, 1, 2),
               read_into(13),
               DatabaseCommand(250, 0, NormalVariable(2), 0, Flags(0, 0, 0, kWrite), NormalVariable(20)),
               read_into(14)});
  for (size_t line : {0u, 2u, 4u, 6u, 8u}) EXPECT_EQ(CommonEventTable[0].Commands[line].Ints[0], 250101);
  EXPECT_EQ(CommonEventTable[0].Commands[7].Ints[0], 250100);
  EXPECT_EQ(Var(10), 30);
  EXPECT_EQ(Var(11), 5) << "a fresh item's default";
  EXPECT_EQ(Var(12), 30);
  EXPECT_EQ(Var(13), 5) << "item 2 was removed; reading does not grow";
  EXPECT_EQ(Var(14), 77);
  EXPECT_EQ(ChangeableDatabase.types[0].items.size(), 3u);
  EXPECT_TRUE(TakeReportedErrorsForTest().empty());
}

}  // namespace
}  // namespace database_command_test
