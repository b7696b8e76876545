// Database cells as variables: which reads and writes grow a type, which database a
// snapshot's store reaches, and the reports of a cell of the other kind.
#include "variable_store_fixture.h"

namespace variable_store_test {
namespace {

TEST_F(VariableStoreTest, OnlyWritesAndLiveChangeableReadsGrowATypeToTheDataNumber) {
  // Changeable: a read of data 5 grows the type to 6 items.
  EXPECT_EQ(store.GetInt(1100000500), 0);
  EXPECT_EQ(ChangeableDatabase.GetDataCount(0), 6);
  EXPECT_EQ(store.GetString(1100000701), "");
  EXPECT_EQ(ChangeableDatabase.GetDataCount(0), 8);
  EXPECT_TRUE(Reports().empty());

  // User and system reads never grow; the database reports the missing item.
  EXPECT_EQ(store.GetInt(1000000500), 0);
  EXPECT_EQ(store.GetString(1300000501), "<<ERROR>>");
  EXPECT_EQ(UserDatabase.GetDataCount(0), 2);
  EXPECT_EQ(SystemDatabase.GetDataCount(0), 2);
  EXPECT_EQ(Reports().size(), 2u);

  // Writes grow every database.
  store.SetInt(1000000300, 31);
  store.SetString(1000000401, "four");
  store.SetInt(1300000200, 13);
  EXPECT_EQ(UserDatabase.GetDataCount(0), 5);
  EXPECT_EQ(SystemDatabase.GetDataCount(0), 3);
  EXPECT_EQ(store.GetInt(1000000300), 31);
  EXPECT_EQ(store.GetString(1000000401), "four");
  EXPECT_EQ(store.GetInt(1300000200), 13);
  EXPECT_TRUE(Reports().empty());
}

TEST_F(VariableStoreTest, AGivenDatabaseStandsForTheChangeableOne) {
  Game_Database snapshot = ChangeableDatabase;
  store.SetInt(1100000000, 7, &snapshot);
  store.SetString(1100000401, "late", &snapshot);
  EXPECT_EQ(snapshot.GetInt(0, 0, 0), 7);
  EXPECT_EQ(snapshot.GetDataCount(0), 5);
  EXPECT_EQ(ChangeableDatabase.GetInt(0, 0, 0), 0);
  EXPECT_EQ(ChangeableDatabase.GetDataCount(0), 2);
  EXPECT_EQ(store.GetInt(1100000000, 0, &snapshot), 7);
  EXPECT_EQ(store.GetString(1100000401, &snapshot), "late");

  // A snapshot's copy is only read, never grown by a read.
  EXPECT_EQ(store.GetInt(1100000900, 0, &snapshot), 0);
  EXPECT_EQ(snapshot.GetDataCount(0), 5);
  EXPECT_EQ(Reports().size(), 1u);
  // Other databases ignore it.
  UserDatabase.SetInt(0, 0, 0, 3);
  EXPECT_EQ(store.GetInt(1000000000, 0, &snapshot), 3);
}

TEST_F(VariableStoreTest, CellsOfTheOtherKindReportWithTheDatabasesOwnText) {
  struct Case {
    int32_t id;
    const char* int_text;
    const char* string_text;
  };
  const Case cases[] = {
      {1000000000, "ユーザDBの「変数」を格納すべき場所に「文字列変数」を代入しようとしました",
       "ユーザDBの「変数」を格納すべき場所に「文字列」を代入しようとしました"},
      {1100000000, "可変DBの「変数」を格納すべき場所に「文字列変数」を代入しようとしました",
       "可変DBの「変数」を格納すべき場所に「文字列」を代入しようとしました"},
      {1300000000, "システムDBの「変数」を格納すべき場所に「文字列変数」を代入しようとしました",
       "システムDBの「変数」を格納すべき場所に「文字列」を代入しようとしました"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    store.SetInt(c.id + 1, 5);    // field 1 holds text
    store.SetString(c.id, "x");  // field 0 holds a number
    ExpectReports(Reports(), {{c.int_text, Where(), "格納先 " + std::to_string(c.id + 1)},
                              {c.string_text, Where(), "格納先 " + std::to_string(c.id)}});
    EXPECT_EQ(store.GetString(c.id + 1), "");
    EXPECT_EQ(store.GetInt(c.id), 0);
  }
}

TEST_F(VariableStoreTest, AMissingTypeIsToldOnceAndTouchesNothing) {
  store.SetInt(1005000000, 1);
  const std::vector<ReportedError> reports = Reports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].first, "このDBにタイプ5は存在しません、対象DBを間違えていないかご確認下さい");
  EXPECT_EQ(UserDatabase.types.size(), 1u);
  // A field beyond the type's list: nothing stored, the write reported.
  store.SetInt(1000000050, 1);
  EXPECT_EQ(Reports().size(), 1u);
}

}  // namespace
}  // namespace variable_store_test
