// Calls of common events and map-event pages: which script a call runs, its arguments
// and return value, the depth limit and the bound on chains of callers, and calls by
// name with single ".common" files.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/data_folder.h"
#include "base/test_play_mode.h"
#include "catalogue/format_text.h"
#include "interpreter_fixture.h"
#include "support/common_event_writer.h"

namespace {

using test_support::NormalVariable;
using test_support::ScriptBuilder;

constexpr const char* kTooDeep =
    "【エラー】コモンイベント呼び出しが500階層を超えたため、以下のイベントは呼び出されませんでした。";
constexpr const char* kNoCallerEvent =
    "マップEvのセルフ変数に格納しようとしましたが、呼出元マップEvがありませんでした => %d";
// Unlike kTooDeep, this report does not mean a refusal: the event called by name still runs.
constexpr const char* kInsertTooDeep = "コモン挿入：500階層以上呼び出そうとしています！処理を見直してください。";

std::string Callee(int32_t n) { return FormatText(Localize("コモンイベント %d [%s]"), n, "CE" + std::to_string(n)); }

// Variables 10 + n count the runs of common event n, 20 + p of map event 3's page p,
// 22 of its running list; 99 counts the caller's command after the call.
constexpr int32_t kAfterCall = 99;

// Each script in this small world adds one to a variable of its own, so a test learns from the
// variables which script ran and how often. RunCall puts one call into a short caller script and
// runs it; the tests then compare variables, interpreter fields and collected reports. The tables
// are global, so SetUp fills them anew and a test may overwrite them.
class EventCallTest : public test_support::InterpreterTest {
 protected:
  void SetUp() override {
    InterpreterTest::SetUp();
    TestPlayMode = 1;
    ResizeCommonEventTable(5);
    for (int32_t n = 0; n < 5; ++n) {
      CommonEventTable[n].Name = "CE" + std::to_string(n);
      CommonEventTable[n].Commands = ScriptBuilder().AddOne(10 + n).Build();
    }
    RebuildCommonEventNameMap();
    // Self variables are kept apart from the table and indexed by event number, so they have to
    // grow with it before a call writes arguments into them.
    VariableStore.GrowCommonSelfVariables(CommonEventTable.size());
    // Map event 3 with two pages; map event 4 whose running list is empty.
    Game_MapEventData three;
    three.Id = 3;
    three.Pages.resize(2);
    three.Pages[0].Commands = ScriptBuilder().AddOne(20).Build();
    three.Pages[1].Commands = ScriptBuilder().AddOne(21).Build();
    Game_MapEventData four;
    four.Id = 4;
    // A map event appears in two places: Map.Data holds its pages, Map.Events the list it is
    // running now. A call with page 0 or 1 takes its script from the first, a call with page -1
    // from the second. The two lists differ here so that the counters can tell them apart.
    Map.Data.Events = {three, four};
    Map.Events.resize(2);
    Map.Events[0].Id = 3;
    Map.Events[0].RunningCommands = ScriptBuilder().AddOne(22).Build();
    Map.Events[1].Id = 4;
  }
  void TearDown() override {
    TestPlayMode = 0;
    CommonEventNameMap.clear();
    CommonEventFileMap.clear();
    InterpreterTest::TearDown();
  }

  // Runs [call, variable 99 += 1] for one update as map event `map_event` (or none,
  // -1) running common event `common_event` (or none, -1).
  static void RunCall(Game_EventInterpreter& caller, Game_EventCommand call, int32_t map_event = -1,
                      int32_t common_event = -1, std::vector<std::string> strings = {}) {
    call.Strings = std::move(strings);
    caller.OwnCommands = {call};
    caller.OwnCommands.push_back(ScriptBuilder().AddOne(kAfterCall).Commands()[0]);
    caller.OwnCommands.push_back(Command({-1}));
    caller.StartList(Game_CommandListRef::Own(), map_event, common_event);
    caller.Update();
  }
  static std::vector<std::string> Seconds(const std::vector<ReportedError>& reports) {
    std::vector<std::string> out;
    for (const ReportedError& r : reports) out.push_back(r.second);
    return out;
  }
};

TEST_F(EventCallTest, CallsPickTheirScriptByNumberAndPage) {
  struct Case {
    const char* name;
    std::vector<int32_t> call;
    int32_t map_event, common_event;
    int32_t ran;  // the variable that counts the script run, or -1
    std::string report;
  };
  // In a call, 500000 + n means common event n, and 600100 + d the event d places from the
  // caller's own. A relative result is held inside the table: from event 3, 600000 gives 3 - 100 =
  // -97 and so event 0; from event 4, 600200 gives 104 and so event 4. An absolute number is not
  // held, so 500005 is reported. Small numbers are map event ids, -1 being the caller's own. The
  // page counts from 0 but the report counts from 1: page 2 appears as 3.
  const Case cases[] = {
      {"common event", {210, 500003}, -1, -1, 13, ""},
      {"number in a variable", {210, NormalVariable(0)}, -1, -1, 11, ""},
      {"own common event", {210, 600100}, -1, 2, 12, ""},
      {"relative below the first", {210, 600000}, -1, 3, 10, ""},
      {"relative from a map event", {210, 600100}, 3, -1, 10, ""},
      {"relative past the last", {210, 600200}, -1, 4, 14, ""},
      {"one past the table", {210, 500005}, -1, -1, -1, FormatText(Localize("存在しないコモンEv%dを呼び出そうとしました"), 5)},
      {"map event page", {210, 3, 1}, -1, -1, 21, ""},
      {"own page", {210, -1, 0}, 3, -1, 20, ""},
      {"running page", {210, 3, -1}, -1, -1, 22, ""},
      {"page count", {210, 3, 2}, -1, -1, -1, FormatText(Localize("存在しないマップEv%d,ページ%dを呼び出そうとしました"), 3, 3)},
      {"missing event", {210, 7, 0}, -1, -1, -1, FormatText(Localize("存在しないマップEv%d,ページ%dを呼び出そうとしました"), 7, 1)},
      {"own page without a map event", {210, -1, 0}, -1, 1, -1, FormatText(Localize("存在しないマップEv%d,ページ%dを呼び出そうとしました"), -1, 1)},
      {"empty running list", {210, 4, -1}, -1, -1, -1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the counts of the case before. Variable 0 then gets 500001, which the case "number in
    // a variable" reads as its event number, so event 1 runs.
    VariableStore.NumberSets[0].assign(kVariables, 0);
    VariableStore.NumberSets[0][0] = 500001;
    Game_EventInterpreter caller;
    RunCall(caller, Command(c.call), c.map_event, c.common_event);
    // Comparing the whole set, not just the expected counter, also catches a second script that
    // ran or a stray write.
    std::vector<int32_t> expected(kVariables, 0);
    expected[0] = 500001;
    expected[kAfterCall] = 1;
    if (c.ran >= 0) expected[c.ran] = 1;
    EXPECT_EQ(Vars(kVariables), expected);
    EXPECT_TRUE(caller.Children.empty());
    const auto reports = TakeReportedErrorsForTest();
    if (c.report.empty()) {
      EXPECT_TRUE(reports.empty());
    } else {
      ASSERT_EQ(reports.size(), 1u);
      EXPECT_EQ(reports[0].first, Localize("【テストプレイ専用エラー】"));
      EXPECT_EQ(reports[0].second, c.report);
    }
  }
  // Outside test play a missing script is passed over without a word.
  TestPlayMode = 0;
  Game_EventInterpreter caller;
  RunCall(caller, Command({210, 500009}));
  RunCall(caller, Command({210, 9, 0}));
  EXPECT_TRUE(TakeReportedErrorsForTest().empty());
}

TEST_F(EventCallTest, ChildrenTakeTheirCallersContext) {
  // The calls are made but the children not yet run, so their fields can be read.
  Game_EventInterpreter caller;
  caller.TopLevel = 1;
  caller.Depth = 7;
  caller.ParallelFlag = 1;
  caller.OwnCommands = {Command({210, 500001}), Command({-1})};
  caller.StartList(Game_CommandListRef::Own(), 3, 2);
  caller.ExecuteCommands();
  ASSERT_EQ(caller.Children.size(), 1u);
  const Game_EventInterpreter& common = caller.Children[0];
  EXPECT_EQ(common.CommandList, Game_CommandListRef::CommonEvent(1));
  EXPECT_EQ(common.CommonEventId, 1);
  EXPECT_EQ(common.MapEventId, 3);
  EXPECT_EQ(common.MapNumber, Map.CurrentMapNumber);
  EXPECT_EQ(common.Depth, 8);
  EXPECT_EQ(common.TopLevel, 1);
  EXPECT_EQ(common.ParallelFlag, 1);
  // The child points at the caller object itself, so the caller must not move in memory while the
  // child is in use.
  EXPECT_EQ(common.Parent, &caller);

  // The copy takes over TopLevel 1, Depth 7 and ParallelFlag 1, so both kinds of call start from
  // the same values. The copied child has to go, or the count of 1 below would not hold.
  Game_EventInterpreter map_caller = caller;
  map_caller.Children.clear();
  map_caller.ReturnTarget = 77;
  map_caller.OwnCommands = {Command({210, 3, 1}), Command({-1})};
  map_caller.StartList(Game_CommandListRef::Own(), 3, 2);
  map_caller.ReturnTarget = 77;
  map_caller.ExecuteCommands();
  ASSERT_EQ(map_caller.Children.size(), 1u);
  const Game_EventInterpreter& page = map_caller.Children[0];
  // The page is copied into the child's own list, while a common event is referred to by number.
  // The two commands are the counting one and the end that Build adds.
  EXPECT_EQ(page.CommandList, Game_CommandListRef::Own());
  EXPECT_EQ(page.OwnCommands.size(), 2u);
  EXPECT_EQ(page.MapEventId, 3);
  EXPECT_EQ(page.CommonEventId, -1);
  // Depth starts again at 0, so the depth limit alone cannot stop map pages that call each other.
  // The bound on the chain of callers does that.
  EXPECT_EQ(page.Depth, 0);
  EXPECT_EQ(page.TopLevel, 0);
  EXPECT_EQ(page.ParallelFlag, 1);
  EXPECT_EQ(page.Parent, &map_caller);
  // A map-event call carries no return value and leaves the caller's.
  EXPECT_EQ(map_caller.ReturnTarget, 77);
}

TEST_F(EventCallTest, ArgumentsGoIntoTheCalledEventsSelfVariables) {
  // Common event 3 returns its self 2, common event 4 its string slot 5.
  CommonEventTable[3].ReturnSlot = 2;
  // Slot 5 is the first string of the event, entry 0 of its CommonSelfStrings, so the string
  // argument comes straight back.
  CommonEventTable[4].ReturnSlot = 5;
  VariableStore.Strings = {"alpha", "beta", "old"};
  VariableStore.NumberSets[0][1] = 7;
  struct Case {
    const char* name;
    std::vector<int32_t> call;
    std::vector<std::string> strings;
    // The last case needs it: 1100005 means self variable 5 of the caller's map event, which for
    // event 4 becomes 1000000 + 4 * 10 + 5 = 1000045.
    int32_t map_event;
    std::function<void()> check;
  };
  auto self = [](int32_t n, int32_t slot) { return VariableStore.CommonSelfNumbers[n][slot]; };
  auto self_text = [](int32_t n, int32_t i) { return VariableStore.CommonSelfStrings[n][i]; };
  // The third integer tells how to read the rest. Its lowest hex digit is the count of number
  // arguments, the next digit the count of strings; 0x1000 takes the first string from the
  // command's written text, and 0x01000000 says that a return target follows the arguments. So
  // 0x01000023 reads 11, 12 and 13, then strings 3000000 and 3000001, then the target. Event 3
  // returns its self 2, which holds the third number, so variable 50 becomes 13.
  const Case cases[] = {
      {"three numbers, two string variables, a return",
       {210, 500003, 0x01000023, 11, 12, 13, 3000000, 3000001, NormalVariable(50)},
       {},
       -1,
       [&] {
         EXPECT_EQ(self(3, 0), 11);
         EXPECT_EQ(self(3, 1), 12);
         EXPECT_EQ(self(3, 2), 13);
         EXPECT_EQ(self_text(3, 0), "alpha");
         EXPECT_EQ(self_text(3, 1), "beta");
         EXPECT_EQ(Var(50), 13);
       }},
      {"written text",
       {210, 500003, 0x01001023, 1, 2, 3, 0, 3000001, NormalVariable(50)},
       {"", "x\\v[1]"},
       -1,
       [&] {
         EXPECT_EQ(self_text(3, 0), "x7");
         EXPECT_EQ(self_text(3, 1), "beta");
         EXPECT_EQ(Var(50), 3);
       }},
      {"arguments beyond the command",
       {210, 500003, 0x01000023, 5},
       {},
       -1,
       [&] {
         // Integers that the command lacks count as 0 and strings as empty; without a target,
         // nothing is returned.
         EXPECT_EQ(self(3, 0), 5);
         EXPECT_EQ(self(3, 1), 0);
         EXPECT_EQ(self_text(3, 1), "");
         EXPECT_EQ(Var(50), 0);
       }},
      {"no return slot", {210, 500002, 0x01000000, NormalVariable(50)}, {}, -1, [&] { EXPECT_EQ(Var(50), 0); }},
      {"target 0", {210, 500003, 0x01000001, 4, 0}, {}, -1, [&] { EXPECT_EQ(Var(50), 0); }},
      {"return not wanted", {210, 500003, 0x00000001, 4, NormalVariable(50)}, {}, -1,
       [&] { EXPECT_EQ(Var(50), 0); }},
      {"string return", {210, 500004, 0x01000010, 3000000, 3000002}, {}, -1,
       [&] { EXPECT_EQ(VariableStore.GetString(3000002), "alpha"); }},
      {"own map-event self variable", {210, 500003, 0x01000003, 0, 0, 6, 1100005}, {}, 4,
       [&] { EXPECT_EQ(VariableStore.GetInt(1000045), 6); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share this storage, so it is cleared first; a case that expects 0 could otherwise
    // trip over the 13 or 3 returned earlier.
    VariableStore.NumberSets[0][50] = 0;
    VariableStore.Strings[2] = "old";
    for (auto& slots : VariableStore.CommonSelfNumbers) std::fill(slots.begin(), slots.end(), 0);
    for (auto& texts : VariableStore.CommonSelfStrings) std::fill(texts.begin(), texts.end(), "");
    Game_EventInterpreter caller;
    RunCall(caller, Command(c.call), c.map_event, -1, c.strings);
    c.check();
    EXPECT_EQ(Var(kAfterCall), 1);
    VariableStore.NumberSets[0][kAfterCall] = 0;
    EXPECT_TRUE(TakeReportedErrorsForTest().empty());
  }
}

TEST_F(EventCallTest, ReturnValuesLandInTheCallersOwnSlotInTheSameUpdate) {
  ResizeCommonEventTable(13);
  VariableStore.GrowCommonSelfVariables(13);
  CommonEventTable[3].ReturnSlot = 2;
  // self 2 := 9
  CommonEventTable[3].Commands = {Command({121, 1600002, 9, 0, 12}), Command({-1})};
  CommonEventTable[12].Commands = {Command({210, 500003, 0x01000000, 1600003}), Command({-1})};
  Game_EventInterpreter caller;
  caller.StartList(Game_CommandListRef::CommonEvent(12), -1, 12);
  caller.ExecuteCommands();
  // 1600003 is resolved against the calling event: 15000000 + 12 * 100 + 3. The source is packed
  // the same way from event 3 and its slot 2. Resolved inside the child, the target would be a
  // slot of event 3.
  EXPECT_EQ(caller.ReturnTarget, 15001203);
  EXPECT_EQ(caller.ReturnSource, 15000302);
  caller.StartList(Game_CommandListRef::CommonEvent(12), -1, 12);
  caller.Update();
  EXPECT_EQ(VariableStore.CommonSelfNumbers[12][3], 9);
  EXPECT_EQ(VariableStore.CommonSelfNumbers[3][2], 9);
}

TEST_F(EventCallTest, AReturnIntoAMissingMapEventIsReportedAndTheChildStillRuns) {
  CommonEventTable[3].ReturnSlot = 0;
  Game_EventInterpreter caller;
  caller.ReturnTarget = 55;
  caller.ReturnSource = 66;
  caller.OwnCommands = {Command({210, 500003, 0x01000001, 4, 1100005}), Command({-1})};
  caller.StartList(Game_CommandListRef::Own(), -1, -1);
  // Set again after StartList, so the checks on 55 and 66 show what the failed call did, whatever
  // StartList does to these fields.
  caller.ReturnTarget = 55;
  caller.ReturnSource = 66;
  caller.ExecuteCommands();
  // 1100005 needs a map event and this caller has none, so just the return is given up; the child
  // is still made.
  EXPECT_EQ(caller.Children.size(), 1u);
  EXPECT_EQ(caller.ReturnTarget, 55);
  EXPECT_EQ(caller.ReturnSource, 66);
  const auto reports = TakeReportedErrorsForTest();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].first, FormatText(Localize(kNoCallerEvent), 1100005));
  EXPECT_EQ(reports[0].third, "");
}

TEST_F(EventCallTest, DepthLimitsRefuse210AndOnlyReport300) {
  struct Case {
    const char* name;
    std::vector<int32_t> ints;
    std::vector<std::string> strings;
    int32_t depth;
    bool called;
    std::string first, second;
  };
  // The limit looks at the caller's depth and lets 500 through. The called script then runs at
  // 501, where its own calls by number are refused.
  const Case cases[] = {
      {"210 at depth 500", {210, 500001}, {}, 500, true, "", ""},
      {"210 at depth 501", {210, 500001}, {}, 501, false, Localize(kTooDeep), Callee(1)},
      {"300 at depth 500", {300, 0, 0}, {"CE1"}, 500, true, "", ""},
      {"300 at depth 501", {300, 0, 0}, {"CE1"}, 501, true,
       Localize(kInsertTooDeep), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VariableStore.NumberSets[0].assign(kVariables, 0);
    Game_EventInterpreter caller;
    Game_EventCommand call = Command(c.ints);
    caller.OwnCommands = {call};
    caller.OwnCommands[0].Strings = c.strings;
    caller.OwnCommands.push_back(Command({-1}));
    caller.StartList(Game_CommandListRef::Own(), -1, -1);
    caller.Depth = c.depth;
    caller.Update();
    EXPECT_EQ(Var(11), c.called ? 1 : 0);
    const auto reports = TakeReportedErrorsForTest();
    if (c.first.empty()) {
      EXPECT_TRUE(reports.empty());
    } else {
      ASSERT_EQ(reports.size(), 1u);
      EXPECT_EQ(reports[0].first, c.first);
      if (!c.second.empty()) {
        EXPECT_EQ(reports[0].second, c.second);
      }
      // A refusal names the callee in the second text and the place of the call in the third. The
      // report on 300 has the place in the second.
      EXPECT_NE((c.second.empty() ? reports[0].second : reports[0].third).find(Localize("処理地点:【")), std::string::npos);
    }
  }
}

TEST_F(EventCallTest, ScriptsThatCallThemselvesStopAtTheBoundAndGoOn) {
  // The count comes after the call, so variable 0 grows while the chain unwinds. Each level adds
  // one, even the last, which goes on after its call was refused.
  auto self_call = [](std::vector<int32_t> call) {
    std::vector<Game_EventCommand> list = {Command(std::move(call)), Command({121, NormalVariable(0), 1, 0, 0x100}),
                                           Command({-1})};
    return list;
  };
  std::vector<Game_EventInterpreter> callers(989);
  // Links each caller to the next and leaves the last without a parent, which ends the chain. The
  // vector is not resized afterwards, so the pointers stay valid.
  for (size_t i = 0; i + 1 < callers.size(); ++i) callers[i].Parent = &callers[i + 1];
  struct Case {
    const char* name;
    std::function<void(Game_EventInterpreter&)> start;
    int32_t runs;
    size_t reports;
    std::string refused;
  };
  // For calls by number, depths 0 to 500 may call, so scripts run at depths 0 to 501, which is 502
  // runs. Map pages start again at depth 0, and there the chain stops at 1000 interpreters, the
  // first included. The functions change the shared lists when their case starts, not when this
  // table is built.
  const Case cases[] = {
      {"common event by number",
       [&](Game_EventInterpreter& top) {
         CommonEventTable[1].Commands = self_call({210, 500001});
         top.StartList(Game_CommandListRef::CommonEvent(1), -1, 1);
       },
       502, 1, Callee(1)},
      // Started near the bound, under 989 callers, so that only the last calls report.
      {"common event by name",
       [&](Game_EventInterpreter& top) {
         CommonEventTable[1].Commands = self_call({300, 0, 0});
         CommonEventTable[1].Commands[0].Strings = {"CE1"};
         top.StartList(Game_CommandListRef::CommonEvent(1), -1, 1);
         // Places the top under 989 callers, so 11 more levels reach the bound: 989 + 11 = 1000.
         // The depth is past 500 from the start, so calls by name report yet still run, until the
         // last one is refused.
         top.Parent = &callers.front();
         top.Depth = static_cast<int32_t>(callers.size());
       },
       11, 11, Callee(1)},
      {"map event",
       [&](Game_EventInterpreter& top) {
         Map.Events[0].RunningCommands = self_call({210, -1, -1});
         top.OwnCommands = Map.Events[0].RunningCommands;
         top.StartList(Game_CommandListRef::Own(), 3, -1);
       },
       1000, 1, FormatText(Localize("マップEv %d "), 3)},
      {"map event and common event",
       [&](Game_EventInterpreter& top) {
         Map.Data.Events[0].Pages[0].Commands = self_call({210, 500001});
         // Page and common event take turns, so depth goes 0, 1, 0, 1 and never nears its limit.
         // The common event has the even levels; at level 1000 its call is refused, so the report
         // names map event 3. The -1 works there because a common event keeps its caller's map
         // event.
         CommonEventTable[1].Commands = self_call({210, -1, 0});
         top.OwnCommands = Map.Data.Events[0].Pages[0].Commands;
         top.StartList(Game_CommandListRef::Own(), 3, -1);
       },
       1000, 1, FormatText(Localize("マップEv %d "), 3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VariableStore.NumberSets[0].assign(kVariables, 0);
    Game_EventInterpreter top;
    c.start(top);
    top.Update();
    EXPECT_EQ(Var(0), c.runs);
    EXPECT_FALSE(top.CommandList.IsSet());
    const auto reports = TakeReportedErrorsForTest();
    EXPECT_EQ(reports.size(), c.reports);
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back().first, Localize(kTooDeep));
    EXPECT_EQ(reports.back().second, c.refused);
    if (c.reports > 1) {
      EXPECT_EQ(reports.front().first, Localize(kInsertTooDeep));
    }
  }
}

TEST_F(EventCallTest, CallsByNameFindTheirEventOrNothing) {
  // Finding the name is not enough: 7 lies past the table of five events, so the call then fails
  // as a call by number would.
  CommonEventNameMap["Gone"] = 7;
  // Turns CE\v[1] into CE2 when the command's word has 0x100. Without that bit the name is looked
  // up as written, and an absent name gives no report.
  VariableStore.NumberSets[0][1] = 2;
  struct Case {
    const char* name;
    std::string text;
    int32_t word;
    int32_t ran;
    std::vector<std::string> reports;
  };
  const Case cases[] = {
      {"by name", "CE3", 0, 13, {}},
      {"absent name", "Nobody", 0, -1, {}},
      {"expanded name", "CE\\v[1]", 0x100, 12, {}},
      {"written name kept as it is", "CE\\v[1]", 0, -1, {}},
      {"stale name", "Gone", 0, -1, {FormatText(Localize("存在しないコモンEv%dを呼び出そうとしました"), 7)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int32_t n = 10; n < 15; ++n) VariableStore.NumberSets[0][n] = 0;
    Game_EventInterpreter caller;
    RunCall(caller, Command({300, 0, c.word}), -1, -1, {c.text});
    for (int32_t n = 10; n < 15; ++n) EXPECT_EQ(Var(n), n == c.ran ? 1 : 0) << n;
    EXPECT_EQ(Var(kAfterCall), 1);
    VariableStore.NumberSets[0][kAfterCall] = 0;
    EXPECT_EQ(Seconds(TakeReportedErrorsForTest()), c.reports);
  }
}

TEST_F(EventCallTest, CommonFilesLoadOnceAtTheEndOfTheTable) {
  testsupport::StoredCommonEvent first, second;
  first.name = "Loaded";
  first.start_byte = 0x21;  // auto-start: waits for the next reset
  first.commands = {testsupport::Command({121, NormalVariable(30), 1, 0, 0x100}), testsupport::Command({0})};
  second.name = "";
  second.start_byte = 0x23;  // parallel: waits for the next map load
  const auto bytes = testsupport::CommonEventSingleFile({first, second});
  folder_.Write(DataFolder + "extra.common", std::string(bytes.begin(), bytes.end()));
  const auto empty = testsupport::CommonEventSingleFile({});
  folder_.Write(DataFolder + "empty.common", std::string(empty.begin(), empty.end()));
  folder_.Write(DataFolder + "bad.common", "damaged");

  const std::string notice = Localize("【テストプレイ専用メッセージ】.commonファイル読み込み機能は2.00でサポート対象外になりました。");
  const std::string unsupported = Localize("正常動作は保証できませんのでご了承ください");
  Game_EventInterpreter caller;
  // This mark sets the caller apart from the interpreter further down that is refused the loading
  // of files.
  caller.TopLevel = 1;
  RunCall(caller, Command({300}), -1, -1, {"extra.common"});
  EXPECT_EQ(Var(30), 1);
  ASSERT_EQ(CommonEventTable.size(), 7u);
  EXPECT_EQ(CommonEventTable[5].Number, 5);
  EXPECT_EQ(CommonEventNameMap.at("Loaded"), 5);
  EXPECT_EQ(CommonEventNameMap.at(""), 6);
  // The file is remembered by the number of its first record, which is the event that a repeated
  // call runs.
  EXPECT_EQ(CommonEventFileMap, (std::map<std::string, int32_t>{{"extra.common", 5}}));
  EXPECT_EQ(VariableStore.CommonSelfNumbers.size(), 7u);
  EXPECT_EQ(VariableStore.CommonSelfStrings.size(), 7u);
  // Prepared as every common event is: the variable command became a fast form.
  EXPECT_NE(CommonEventTable[5].Commands[0].Ints[0], 121);
  auto reports = TakeReportedErrorsForTest();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].first, notice);

  // Called again, the file is not read again.
  folder_.Write(DataFolder + "extra.common", "gone");
  RunCall(caller, Command({300}), -1, -1, {"extra.common"});
  EXPECT_EQ(Var(30), 2);
  EXPECT_EQ(CommonEventTable.size(), 7u);
  // The new parallel event waits for the next map load, the auto-start one for the
  // next reset.
  EXPECT_TRUE(Map.ParallelSlots.empty());
  EXPECT_TRUE(caller.AutoStartCopies.empty());
  Game_EventInterpreter reset = caller;
  reset.Reset(1);
  ASSERT_EQ(reset.AutoStartCopies.size(), 1u);
  EXPECT_EQ(reset.AutoStartCopies[0].Number, 5);

  // A file of no records calls nothing; a damaged one, or a parallel caller, neither.
  TakeReportedErrorsForTest();
  RunCall(caller, Command({300}), -1, -1, {"empty.common"});
  RunCall(caller, Command({300}), -1, -1, {"bad.common"});
  // An empty file still leads to a call, of the number that its first record would have had: 7,
  // the size of the table. Hence the second report. A damaged file stops earlier, with the notice
  // alone.
  EXPECT_EQ(Seconds(TakeReportedErrorsForTest()),
            (std::vector<std::string>{unsupported,
                                      FormatText(Localize("存在しないコモンEv%dを呼び出そうとしました"), 7),
                                      unsupported}));
  EXPECT_EQ(CommonEventTable.size(), 7u);
  Game_EventInterpreter parallel;
  RunCall(parallel, Command({300}), -1, -1, {"extra.common"});
  reports = TakeReportedErrorsForTest();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].first, Localize("【エラー】並列イベント中では.commonファイルの読み込みはできません。"));
  EXPECT_EQ(Var(30), 2);
  // Five callers so far: two with extra.common, then the empty file, the damaged file and the
  // parallel one. Each went on after its call.
  EXPECT_EQ(Var(kAfterCall), 5);

  // A name that leaves the game folder is never read, even where such a file exists.
  folder_.Write("outside.common", std::string(bytes.begin(), bytes.end()));
  // The bytes are valid, so reading them would have raised the table from 7 events to 9.
  RunCall(caller, Command({300}), -1, -1, {"../outside.common"});
  EXPECT_EQ(CommonEventTable.size(), 7u);
  EXPECT_EQ(CommonEventFileMap.count("../outside.common"), 0u);
}

TEST_F(EventCallTest, ARangeWithoutAMapEventReportsTheMissingEventOncePerCommand) {
  // Map-event self variables 1,100,000 onwards, a thousand of them, twice.
  const Game_EventCommand range = Command({121, 1100000, 1, 0, 0x10004, 999});
  Game_EventInterpreter interpreter;
  interpreter.OwnCommands = {range, range, Command({-1})};
  interpreter.StartList(Game_CommandListRef::Own(), -1, -1);
  interpreter.Update();
  const auto reports = TakeReportedErrorsForTest();
  // Two thousand failed writes give two reports: the first failure silences the rest of its own
  // command, and the next command starts afresh.
  ASSERT_EQ(reports.size(), 2u);
  for (const ReportedError& r : reports) EXPECT_EQ(r.first, FormatText(Localize(kNoCallerEvent), 1100000));
  // Single writes still report each time.
  interpreter.SetInt(1100001, 1);
  interpreter.SetInt(1100002, 1);
  EXPECT_EQ(TakeReportedErrorsForTest().size(), 2u);
}

}  // namespace
