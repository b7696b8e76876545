// The interpreter's variable accessors: the ids of the running script's own values,
// its map's self variables, and the watch lines of the debug window.
#include <climits>
#include <span>

#include "base/debug_text.h"
#include "base/text_encoding.h"
#include "interpreter/game_event_interpreter.h"
#include "testplay/debug_window.h"
#include "variable_store_fixture.h"

namespace variable_store_test {
namespace {

// Each test starts with an empty store and one interpreter that acts as event 12 of the current
// map and as common event 3. The accessors fold the short ids of a script's own values onto full
// ids with these two numbers, so the tests set an owner number, use a short id and look for the
// value under the full one.
class InterpreterVariablesTest : public VariableStoreTest {
 protected:
  void SetUp() override {
    VariableStoreTest::SetUp();
    VariableStore = Game_VariableStore();
    script.MapNumber = kCurrentMap;
    script.MapEventId = 12;
    script.CommonEventId = 3;
  }
  void TearDown() override {
    // The window, its text and the watch set are globals, so they are put back here for the next
    // test.
    DestroyDebugWindow();
    DebugText.clear();
    DebugTextChanged = false;
    ValWatchSet.clear();
    VariableStoreTest::TearDown();
  }

  Game_EventInterpreter script;
};

// A short id becomes base + owner * width + last digits: 1,100,003 is 1,000,000 + 12 * 10 + 3 =
// 1,000,123, and 1,600,004 is 15,000,000 + 3 * 100 + 4 = 15,000,304. Writes are checked in the
// store and the map themselves, not by reading back through the same folding.
TEST_F(InterpreterVariablesTest, RunningScriptIdsMapOntoTheStore) {
  VariableStore.SetInt(1000123, 73);
  VariableStore.SetInt(15000304, 34);
  VariableStore.SetString(15000305, "five");
  Map.Events[0].Height = 6;  // event 5

  EXPECT_EQ(script.GetInt(-8), -8);
  EXPECT_EQ(script.GetInt(1100003), 73);
  EXPECT_EQ(script.GetInt(1600004), 34);
  EXPECT_EQ(script.GetString(1600005), "five");
  script.MapEventId = 5;
  // 9,190,004 uses the map event number too: 9,100,000 + 5 * 10 + 4 is the height of event 5.
  EXPECT_EQ(script.GetInt(9190004), 6);
  EXPECT_EQ(script.GetString(1100000), "<<ERROR>>");  // strings have no map self variables

  script.SetInt(1100001, 11);
  script.SetInt(1600002, 32);
  script.SetInt(9190004, 9);
  script.SetString(1600006, "six");
  script.SetString(9190009, "Five.png");
  EXPECT_EQ(VariableStore.GetInt(1000051), 11);
  EXPECT_EQ(VariableStore.GetInt(15000302), 32);
  EXPECT_EQ(Map.Events[0].Height, 9);
  EXPECT_EQ(VariableStore.GetString(15000306), "six");
  EXPECT_EQ(Map.Events[0].GraphicFile, "Five.png");
  EXPECT_TRUE(Reports().empty());
}

// Owner -1 goes through the same sum: 1,100,003 gives 1,000,000 - 10 + 3 = 999,993 and 1,600,004
// gives 15,000,000 - 100 + 4 = 14,999,904, just below the range of the common self variables.
TEST_F(InterpreterVariablesTest, WithoutARunningEventTheFormsFallOnOtherIds) {
  script.MapEventId = -1;
  script.CommonEventId = -1;
  EXPECT_EQ(script.GetInt(1100003), 999993);  // read back as a literal
  EXPECT_EQ(script.GetInt(1600004), 0);
  EXPECT_EQ(script.GetString(1600005), "<<ERROR>>");
  EXPECT_EQ(script.GetInt(9190004), -1);  // system variable 99,994
  script.SetInt(1600004, 1);
  script.SetInt(9190004, 1);
  EXPECT_TRUE(Reports().empty());

  script.SetInt(1100005, 1);
  script.SetString(1600005, "t");
  // The map event message names the id as the script gave it; the string message names the folded
  // id, 15,000,000 - 100 + 5.
  ExpectReports(
      Reports(),
      {{"マップEvのセルフ変数に格納しようとしましたが、呼出元マップEvがありませんでした => 1100005", Where(), ""},
       {"格納先 14999905 代入値「t」  文字列操作：「文字列」を格納すべき場所に「変数」を代入しようとしました",
        Where(), ""}});
  EXPECT_TRUE(VariableStore.MapEventSelf.empty());
}

// Only 1,1xx,xxx names the running map event; the rest of 1,000,000..1,499,999 reaches
// the store as a self variable of the script's map, whoever runs the script.
TEST_F(InterpreterVariablesTest, SelfVariableIdsFromAMapEventAndFromACommonEvent) {
  constexpr int32_t kNone = 0;
  constexpr int32_t kValue = 77;
  struct Case {
    // A write to id must land in cell, with kNone for no self variable at all; read is what the
    // same id gives back afterwards.
    int32_t id, cell, read, reports;
  };
  // With a map event running, 1,1xx,xxx keeps only its last digit: 1,199,999 is digit 9 of event
  // 12, so 1,000,129. The higher ids keep their last five digits: 1,300,125 is 1,000,125.
  const Case from_map_event[] = {
      {1'000'125, 1'000'125, kValue, 0}, {1'099'999, 1'099'999, kValue, 0}, {1'100'003, 1'000'123, kValue, 0},
      {1'199'999, 1'000'129, kValue, 0}, {1'200'000, 1'000'000, kValue, 0}, {1'300'125, 1'000'125, kValue, 0},
      {1'499'999, 1'099'999, kValue, 0}, {1'500'000, kNone, 0, 1},          {1'599'999, kNone, 0, 1},
  };
  const Case from_common_event[] = {
      {1'000'125, 1'000'125, kValue, 0}, {1'100'003, kNone, 999'993, 1},    {1'199'999, kNone, 999'999, 1},
      {1'200'000, 1'000'000, kValue, 0}, {1'300'125, 1'000'125, kValue, 0}, {1'499'999, 1'099'999, kValue, 0},
      {1'500'000, kNone, 0, 1},
  };
  for (bool map_event : {true, false}) {
    script.MapEventId = map_event ? 12 : -1;
    // The two tables differ in length, so the spans give both branches of the choice one type.
    for (const Case& c : map_event ? std::span<const Case>(from_map_event) : std::span<const Case>(from_common_event)) {
      SCOPED_TRACE(testing::Message() << (map_event ? "map event " : "common event ") << c.id);
      // A new store for each case, or the self variables of an earlier one would break the check
      // for an empty list.
      VariableStore = Game_VariableStore();
      script.SetInt(c.id, kValue);
      if (c.cell == kNone) {
        EXPECT_TRUE(VariableStore.MapEventSelf.empty());
      } else {
        EXPECT_EQ(VariableStore.GetInt(c.cell), kValue);
      }
      EXPECT_EQ(script.GetInt(c.id), c.read);
      // One count covers both the write and the read, and it is per case: the last two map event
      // rows each expect one report, not a running total.
      EXPECT_EQ(Reports().size(), static_cast<size_t>(c.reports));
    }
  }
  // A self variable written by its plain id reads back through the folded ids too.
  script.SetInt(1'000'126, 6);
  EXPECT_EQ(script.GetInt(1'300'126), 6);
}

TEST_F(InterpreterVariablesTest, SelfVariablesAreThoseOfTheScriptsMap) {
  script.MapNumber = 2;
  script.SetInt(1000123, 5);
  // The map of the script applies only during the access; afterwards the store is back without an
  // override.
  EXPECT_EQ(VariableStore.MapContext, -1);
  // The list grows just far enough to hold map 2, that is, indexes 0 to 2.
  EXPECT_EQ(VariableStore.MapEventSelf.size(), 3u);
  EXPECT_EQ(VariableStore.GetInt(1000123), 0);  // the current map is 7
  EXPECT_EQ(script.GetInt(1000123), 5);
  EXPECT_EQ(script.GetInt(1100003), 5);  // event 12 of map 2
}

// INT32_MAX * 10 wraps to -10 and INT32_MAX * 100 to -100, so the largest owner number folds like
// owner -1. The writes only have to come through this arithmetic; the final read checks the
// result.
TEST_F(InterpreterVariablesTest, HugeOwnerNumbersWrap) {
  script.MapEventId = INT32_MAX;
  script.CommonEventId = INT32_MAX;
  script.SetInt(1100001, 1);
  script.SetInt(1600001, 1);
  script.SetInt(9190001, 1);
  script.GetString(1600005);
  EXPECT_EQ(script.GetInt(9190001), -1);  // 9,100,000 - 10 + 1: a system variable
}

TEST_F(InterpreterVariablesTest, WatchedWritesLogALineInTheGamesCodePage) {
  CreateDebugWindow();
  DebugText.clear();
  ValWatchSet = {2000000, 15000306};
  // The owner in the log comes from these globals and not from the script, whose map event is 12
  // here.
  RunningMapEventId = 4;
  RunningCommonEventId = -1;
  script.SetInt(2000000, 42);
  EXPECT_EQ(DebugText, "# ValWatch=>  2000000 = 42\r\n     -->[MapEv4/12\x8d\x73]\r\n");
  EXPECT_TRUE(DebugTextChanged);

  DebugText.clear();
  RunningMapEventId = -1;
  RunningCommonEventId = 3;
  script.SetString(1600006, "\xe3\x81\x82");  // あ, watched as the id it maps to
  // The literal is split after \xdd because the digit 3 would otherwise count as part of the hex
  // escape.
  EXPECT_EQ(DebugText, "# ValWatch=>  15000306 = \x82\xa0\r\n     -->[\xba\xd3\xdd" "3/12\x8d\x73]\r\n");

  // Unwatched ids, reads and a closed window write nothing.
  DebugText.clear();
  script.SetInt(2000001, 1);
  script.GetInt(2000000);
  DestroyDebugWindow();
  script.SetInt(2000000, 1);
  EXPECT_EQ(DebugText, "");
}

}  // namespace
}  // namespace variable_store_test
