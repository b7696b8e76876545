// The variable-id space: what each range reads and writes, what grows, and the
// reports of misuse.
#include <climits>
#include <functional>
#include <set>

#include "variable_store_fixture.h"

namespace variable_store_test {
namespace {

// Integer and string reads of the old range give this same report.
constexpr const char* kE1 = "読込先IDが1500000～1600000[旧ｺﾓﾝｲﾍﾞﾝﾄｾﾙﾌ変数]です、読み込めません";

// Puts a different value into each range, so that a read landing in the wrong one shows up by its
// number.
class VariableStoreIdTest : public VariableStoreTest {
 protected:
  void SetUp() override {
    VariableStoreTest::SetUp();
    // Map self ids are 1000000 + event * 10 + variable: this is event 12, variable 3 on the
    // current map 7. The same id written under MapContext 2 gets 23 on map 2, and the 73 stays.
    store.SetInt(1000123, 73);
    store.MapContext = 2;
    store.SetInt(1000123, 23);
    store.SetInt(2000099, 99);
    store.SetInt(2100002, 12);
    // Common self ids are 15000000 + common event * 100 + slot: common event 3, slot 4.
    store.SetInt(15000304, 34);
    store.SetString(3000000, "s");
    UserDatabase.SetInt(0, 0, 0, 1000);
    ChangeableDatabase.SetInt(0, 0, 0, 1100);
    SystemDatabase.SetInt(0, 0, 0, 1300);
    // Odd half tiles: 7 reads as tile 3 and the hero's 9 as tile 4.
    Map.Events[0].X = 7;
    Player.X = 9;
    // Taking the reports also empties the list, so each test starts without any.
    ASSERT_TRUE(Reports().empty());
  }
};

TEST_F(VariableStoreIdTest, IntegerReadsAtEveryRangeBoundary) {
  struct Case {
    int32_t id;
    int32_t value;
    // Differs from value only for map self variables, the one range that looks at MapContext.
    int32_t value_on_map_2;
    bool e1 = false;
  };
  // Ids below 1000000 are not variables but plain numbers and come back as themselves. From there
  // on, gaps between ranges read as 0 without a report; only the old common self range reports.
  const Case cases[] = {
      {INT32_MIN, INT32_MIN, INT32_MIN},
      {-5, -5, -5},
      {999999, 999999, 999999},
      {1000000, 0, 0},
      {1000123, 73, 23},
      {1100123, 73, 23},  // folds onto 1,000,123
      {1499999, 0, 0},
      {1500000, 0, 0, true},
      {1599999, 0, 0, true},
      {1600000, 0, 0},
      {1999999, 0, 0},
      {2000000, 0, 0},
      {2000099, 99, 99},
      {2000100, 0, 0},  // beyond set 0: no report
      {2100002, 12, 12},
      {2100003, 0, 0},
      {2999999, 0, 0},
      {4000000, 0, 0},
      {7999999, 0, 0},
      {8000000, 0, 0},
      {9000000, 0, 0},  // system variable 0, a free value
      {9000144, -1, -1},
      {9099999, -1, -1},
      {9100000, 0, 0},  // no map event 0
      {9100050, 3, 3},  // event 5: tile X
      {9179999, 0, 0},
      {9180000, 4, 4},    // the hero: tile X
      {9189999, -1, -1},  // no such party member
      {9190000, 0, 0},
      {9899999, 0, 0},
      {9900000, 0, 0},
      {9999999, 0, 0},
      {14999999, 0, 0},
      {15000304, 34, 34},
      {15000305, 0, 0},  // a string slot
      {15999999, 0, 0},
      {16000000, 0, 0},
      {999999999, 0, 0},
      {1000000000, 1000, 1000},
      {1100000000, 1100, 1100},
      {1200000000, 0, 0},
      {1299999999, 0, 0},
      {1300000000, 1300, 1300},
      {1400000000, 0, 0},
      {INT32_MAX, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(store.GetInt(c.id), c.value);
    EXPECT_EQ(store.MapContext, -1);
    // Set again for every id, because each integer read uses the context up, even one that has
    // nothing to do with maps. A context left standing would redirect some later, unrelated
    // access.
    store.MapContext = 2;
    EXPECT_EQ(store.GetInt(c.id), c.value_on_map_2);
    EXPECT_EQ(store.MapContext, -1);
    // Two reads were made, so a reported id gives two reports.
    EXPECT_EQ(Reports().size(), c.e1 ? 2u : 0u);
  }
}

TEST_F(VariableStoreIdTest, StringVariableReadAsIntegerIsReported) {
  // A string variable read as a number gives -1, even where the string does not exist yet, while
  // the old common self range gives 0.
  EXPECT_EQ(store.GetInt(3000005), -1);
  EXPECT_EQ(store.GetInt(3999999), -1);
  ExpectReports(Reports(), {{"「変数」呼び出し時の呼び出しIDが不適切です => ID 3000005", Where(), ""},
                            {"「変数」呼び出し時の呼び出しIDが不適切です => ID 3999999", Where(), ""}});
  EXPECT_EQ(store.GetInt(1500000), 0);
  ExpectReports(Reports(), {{kE1, Where(), ""}});
}

TEST_F(VariableStoreIdTest, RandomNumbersStayWithinTheirRange) {
  std::set<int32_t> seen;
  for (int i = 0; i < 300; ++i) {
    EXPECT_EQ(store.GetInt(8000000), 0);
    // 8000000 + n draws from 0 to n, both included: 8000009 gives 0..9, 8999999 gives 0..999999,
    // and 8000000 can only give 0.
    const int32_t value = store.GetInt(8000009);
    ASSERT_GE(value, 0);
    ASSERT_LE(value, 9);
    seen.insert(value);
    const int32_t wide = store.GetInt(8999999);
    ASSERT_GE(wide, 0);
    ASSERT_LE(wide, 999999);
  }
  // Five different values in 300 draws is a loose bound that catches a stuck generator without
  // failing by chance.
  EXPECT_GE(seen.size(), 5u);
}

TEST_F(VariableStoreIdTest, StringReads) {
  store.SetString(15000305, "five");
  struct Case {
    int32_t id;
    std::string text;
  };
  // A text slot that was never written reads as "", even for common event 99, which does not
  // exist. An id that holds a number, or a character that is missing (9100009, event 0), gives the
  // error text, and still no report.
  const Case cases[] = {
      {-1, "<<ERROR>>"},       {5, "<<ERROR>>"},        {999999, "<<ERROR>>"},   {1000123, "<<ERROR>>"},
      {1100000, "<<ERROR>>"},  {2000099, "<<ERROR>>"},  {3000000, "s"},          {3000005, ""},
      {3999999, ""},           {9000000, "<<ERROR>>"},  {9100050, "<<ERROR>>"},  {9100059, ""},
      {9100009, "<<ERROR>>"},  {9900007, ""},           {15000305, "five"},      {15000309, ""},
      {15009905, ""},          {15000304, "<<ERROR>>"}, {1000000001, ""},        {1000000000, "<<ERROR>>"},
      {1200000000, "<<ERROR>>"}, {1400000000, "<<ERROR>>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    store.MapContext = 2;
    EXPECT_EQ(store.GetString(c.id), c.text);
    EXPECT_EQ(store.MapContext, 2);  // a string read leaves the context
  }
  EXPECT_TRUE(Reports().empty());
  // The one range where a string read reports as well.
  EXPECT_EQ(store.GetString(1500001), "<<ERROR>>");
  ExpectReports(Reports(), {{kE1, Where(), ""}});
}

TEST_F(VariableStoreTest, WritesGrowWhatGrowsAndReadBack) {
  store.SetInt(1000123, 5);
  // Lists grow just far enough for the index: map 7 needs 8 maps, event 12 needs 13 events,
  // variable 3 needs 4 values. Maps and events passed over stay empty, and reads past the end give
  // 0.
  ASSERT_EQ(store.MapEventSelf.size(), 8u);
  ASSERT_EQ(store.MapEventSelf[7].size(), 13u);
  EXPECT_EQ(store.MapEventSelf[7][12], (std::vector<int32_t>{0, 0, 0, 5}));
  EXPECT_TRUE(store.MapEventSelf[3].empty());
  EXPECT_EQ(store.GetInt(1000123), 5);
  EXPECT_EQ(store.GetInt(1000122), 0);

  // 1,400,000 + x acts as 1,000,000 + (x mod 100,000).
  store.SetInt(1400124, 6);
  EXPECT_EQ(store.GetInt(1000124), 6);

  store.SetString(3000005, "sixth");
  EXPECT_EQ(store.Strings, (std::vector<std::string>{"", "", "", "", "", "sixth"}));

  store.SetString(15000305, "a");
  store.SetString(15000909, "b");  // common event 9 lies beyond the table
  // Slots 5..9 of a common event hold text and are stored from index 0, so slot 5 is index 0 and
  // slot 9 is index 4.
  EXPECT_EQ(store.CommonSelfStrings[3][0], "a");
  ASSERT_EQ(store.CommonSelfStrings.size(), 10u);
  EXPECT_EQ(store.CommonSelfStrings[9], (std::vector<std::string>{"", "", "", "", "b"}));
  // Entries added on the way to common event 9 get all five strings at once, unlike the map lists
  // above.
  EXPECT_EQ(store.CommonSelfStrings[5].size(), 5u);
  EXPECT_EQ(store.GetString(15000909), "b");

  store.SetInt(15000399, 8);
  EXPECT_EQ(store.GetInt(15000399), 8);
  store.SetInt(15000900, 8);  // no such common event: nothing
  EXPECT_EQ(store.GetInt(15000900), 0);
  // Number lists do not follow the string lists: these hold ten common events by now, the numbers
  // still the table's four.
  EXPECT_EQ(store.CommonSelfNumbers.size(), 4u);

  store.SetInt(2000099, -7);
  store.SetInt(2100002, 9);
  EXPECT_EQ(store.NumberSets[0][99], -7);
  EXPECT_EQ(store.NumberSets[1][2], 9);

  // Ids that name nothing to write.
  for (int32_t id : {-1, 5, 1500000, 1600000, 3000000, 4000000, 8000005, 9190000, 9900000}) {
    // Integer writes to 1500000 and 3000000 are dropped silently, although integer reads of those
    // ids are reported.
    store.SetInt(id, 1);
  }
  EXPECT_TRUE(Reports().empty());
}

TEST_F(VariableStoreTest, NoMapMeansNoMapSelfVariables) {
  Map.CurrentMapNumber = -1;
  store.SetInt(1000123, 5);
  EXPECT_TRUE(store.MapEventSelf.empty());
  EXPECT_EQ(store.GetInt(1000123), 0);
  // The list grows to the map number plus one, so a context this large would otherwise ask for a
  // hundred million entries.
  store.MapContext = 100000000;  // past any map list: stored nowhere
  store.SetInt(1000123, 5);
  EXPECT_TRUE(store.MapEventSelf.empty());
}

TEST_F(VariableStoreTest, MisplacedWritesReportTheirThreeLines) {
  struct Case {
    const char* name;
    std::function<void()> write;
    ReportedError report;
  };
  const std::string where = Where();
  // The two reports for a missing entry put the location first and name the size needed, the index
  // plus one: 2000100 asks for 101 entries and 2100003 for 4. In the others the location comes
  // second.
  const Case cases[] = {
      {"E3", [&] { store.SetString(1500000, "x"); },
       {"格納先IDが1500000～1600000[旧ｺﾓﾝｲﾍﾞﾝﾄｾﾙﾌ変数指定]です､格納できません", where, ""}},
      {"E4", [&] { store.SetInt(15000305, 1); },
       {"整数をコモンセルフの文字列域に代入しようとしました", where, "15000305"}},
      {"E5", [&] { store.SetString(15000304, "x"); },
       {"文字列をコモンセルフの整数域に代入しようとしました", where, "格納先 15000304"}},
      {"E6", [&] { store.SetInt(2000100, 1); },
       {where, "エラー：以下の変数の保存領域が確保されていません、通常変数のサイズを101個に増やしてください",
        "2000100"}},
      {"E7", [&] { store.SetInt(2100003, 1); },
       {where, "エラー：以下の変数の保存領域が確保されていません、予備変数1のサイズを4個に増やしてください",
        "2100003"}},
      {"E7 on an empty set", [&] { store.SetInt(2900000, 1); },
       {where, "エラー：以下の変数の保存領域が確保されていません、予備変数9のサイズを1個に増やしてください",
        "2900000"}},
      {"E9", [&] { store.SetInt(1200000000, 5); },
       {"格納先 1200000000 代入値 5  変数処理:エラー、代入できません", where, ""}},
      {"E9 above the databases", [&] { store.SetInt(2000000000, -3); },
       {"格納先 2000000000 代入値 -3  変数処理:エラー、代入できません", where, ""}},
      {"E11", [&] { store.SetString(2000000, "abc"); },
       {"格納先 2000000 代入値「abc」  文字列操作：「文字列」を格納すべき場所に「変数」を代入しようとしました", where,
        ""}},
      {"E11 for a negative id", [&] { store.SetString(-4, "t"); },
       {"格納先 -4 代入値「t」  文字列操作：「文字列」を格納すべき場所に「変数」を代入しようとしました", where, ""}},
      {"E11 above the databases", [&] { store.SetString(1400000000, "t"); },
       {"格納先 1400000000 代入値「t」  文字列操作：「文字列」を格納すべき場所に「変数」を代入しようとしました",
        where, ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A write uses the context up even when it is refused, and so does a string write, whereas a
    // string read leaves it.
    store.MapContext = 2;
    c.write();
    EXPECT_EQ(store.MapContext, -1);
    ExpectReports(Reports(), {c.report});
  }
  // The refused writes neither grew set 0 nor turned a slot into the other kind.
  EXPECT_EQ(store.GetInt(2000100), 0);
  EXPECT_EQ(store.GetInt(15000305), 0);
  EXPECT_EQ(store.GetString(15000304), "<<ERROR>>");
}

TEST_F(VariableStoreTest, ResetSizesSetsFromTheSystemDatabase) {
  // Set k takes its size from the item count of system type 14 + k. The fixture gives type 14 a
  // hundred items and type 15 three, and leaves the later ones empty.
  EXPECT_EQ(store.NumberSets.size(), 10u);
  EXPECT_EQ(store.NumberSets[0].size(), 100u);
  EXPECT_EQ(store.NumberSets[1].size(), 3u);
  EXPECT_TRUE(store.NumberSets[2].empty());  // its type has no items
  EXPECT_EQ(store.CommonSelfNumbers, std::vector<std::vector<int32_t>>(4, std::vector<int32_t>(100)));
  EXPECT_EQ(store.CommonSelfStrings, std::vector<std::vector<std::string>>(4, std::vector<std::string>(5)));

  // A missing type 14 + k leaves set k empty; with 15 types or fewer every set stays empty.
  SystemDatabase.types.resize(16);
  const Game_VariableStore sixteen;
  EXPECT_EQ(sixteen.NumberSets[0].size(), 100u);
  EXPECT_EQ(sixteen.NumberSets[1].size(), 3u);
  EXPECT_TRUE(sixteen.NumberSets[2].empty());
  // Type 14 is still there with its hundred items, yet set 0 stays empty: sets are sized only from
  // 16 types upward.
  SystemDatabase.types.resize(15);
  EXPECT_TRUE(Game_VariableStore().NumberSets[0].empty());
  EXPECT_EQ(sixteen.System, &SystemState);
}

// Looks up the address of an integer cell, or null where an id has no fixed one: text slots, map
// self variables, random numbers, system variables and characters. It neither grows a list nor
// reports to make a cell exist.
TEST_F(VariableStoreTest, PrePassAddresses) {
  store.SetString(15000305, "x");
  struct Case {
    int32_t id;
    int32_t common_event;
    int32_t* cell;
  };
  // 16000xx style ids take the running common event from the second argument: 1600004 in common
  // event 3 is CommonSelfNumbers[3][4]. 15000104 names common event 1 itself, but still gives null
  // when the argument is negative.
  const Case cases[] = {
      {2000000, -1, &store.NumberSets[0][0]},
      {2000099, 3, &store.NumberSets[0][99]},
      {2000100, 3, nullptr},
      {2100002, -1, &store.NumberSets[1][2]},
      {2900000, 3, nullptr},
      {1600004, 3, &store.CommonSelfNumbers[3][4]},
      {1600005, 3, nullptr},
      {1600009, 3, nullptr},
      {1600099, 2, &store.CommonSelfNumbers[2][99]},
      {1600004, -1, nullptr},
      {1600004, 4, nullptr},  // no common event 4
      {1600100, 3, nullptr},
      {15000104, -1, nullptr},  // c negative
      {15000104, 0, &store.CommonSelfNumbers[1][4]},
      {15000105, 0, nullptr},
      {15000404, 0, nullptr},
      {1000000000, -1, UserDatabase.GetIntCellPointer(0, 0, 0)},
      {1000000001, -1, nullptr},  // a text field
      {1100000100, -1, ChangeableDatabase.GetIntCellPointer(0, 1, 0)},
      {1300000000, -1, SystemDatabase.GetIntCellPointer(0, 0, 0)},
      {1000000200, -1, nullptr},  // no item 2
      {1200000000, -1, nullptr},
      {5, 3, nullptr},
      {1000123, 3, nullptr},
      {3000000, 3, nullptr},
      {8000005, 3, nullptr},
      {9000001, 3, nullptr},
      {9100050, 3, nullptr},
  };
  // The expected pointers were taken before this loop, so a lookup that made a list move would no
  // longer match them.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.id << " in " << c.common_event);
    EXPECT_EQ(store.ResolveIntAddress(c.id, c.common_event), c.cell);
  }
}

TEST_F(VariableStoreTest, NumberOrStringSlot) {
  struct Case {
    int32_t id;
    bool number;
  };
  // Decided by the id alone, whether or not the variable exists. Common self slots 5..9 are text
  // in both forms (1600005 is, 1600010 is not), as is information 9 of a character. Database ids
  // follow the field's kind, and a missing field (1000000002) or type (1001000000) does not count
  // as a number.
  const Case cases[] = {
      {-5, true},         {999999, true},     {1000123, true},     {1600004, true},     {1600005, false},
      {1600009, false},   {1600010, true},    {2000000, true},     {2999999, true},     {3000000, false},
      {3999999, false},   {4000000, true},    {9000000, true},     {9100059, false},    {9100058, true},
      {9189999, false},   {9199999, false},   {9190008, true},     {9899999, true},     {9900000, false},
      {9999999, false},   {15000304, true},   {15000305, false},   {15999909, false},   {16000000, true},
      {1000000000, true}, {1000000001, false}, {1000000002, false}, {1001000000, false}, {1100000000, true},
      {1300000001, false}, {1200000000, true}, {1400000000, true},  {INT32_MAX, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(VariableId_IsNumber(c.id), c.number);
  }
}

}  // namespace
}  // namespace variable_store_test
