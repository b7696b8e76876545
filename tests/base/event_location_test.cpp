// The location text of error reports and the chain of callers.
#include "interpreter/interpreter_fixture.h"

#include "catalogue/localize.h"
#include "interpreter/event_call_stack.h"

namespace {

// Language 0 selects the Japanese wording that the expected texts are written in. TearDown sets 1
// again, so tests that run later in the same process do not inherit the change.
class EventLocationTest : public test_support::InterpreterTest {
 protected:
  void SetUp() override {
    InterpreterTest::SetUp();
    LanguageIndex = 0;
  }
  void TearDown() override {
    LanguageIndex = 1;
    InterpreterTest::TearDown();
  }
  // An id of -1 drops that event's part from the formatted text, so a case can describe a map
  // event, a common event, both or neither.
  static void Name(Game_EventInterpreter& level, int32_t map_event, int32_t common_event, int32_t line) {
    level.MapEventId = map_event;
    level.CommonEventId = common_event;
    level.CurrentLine = line;
  }
};

TEST_F(EventLocationTest, CurrentInterpreterOrPublishedValues) {
  Game_EventInterpreter main;
  Name(main, 8, -1, 0);
  Game_EventInterpreter parallel;
  Name(parallel, -1, 4, 10);
  struct Case {
    Game_EventInterpreter* current;
    int32_t published_map_event, published_common_event, published_line;
    const char* expected;
  };
  // The published values of 1 in the first two rows are decoys: none of them may show up while an
  // interpreter is current. Only a null interpreter lets the published values through.
  const Case cases[] = {
      {&main, 1, 1, 1, "処理地点:【マップEv 8 行 0 】"},
      {&parallel, 1, 1, 1, "処理地点:【コモンEv 4 行 10 】"},
      {nullptr, -1, -1, 0, "処理地点:【行 0 】"},
      {nullptr, 3, 12, 7, "処理地点:【マップEv 3 コモンEv 12 行 7 】"},
  };
  for (const Case& c : cases) {
    Screen.RunningInterpreter = c.current;
    RunningMapEventId = c.published_map_event;
    RunningCommonEventId = c.published_common_event;
    RunningLineNumber = c.published_line;
    EXPECT_EQ(FormatEventLocation(), c.expected);
  }
  // The pointer refers to a local of this test and must be cleared before that local is destroyed.
  Screen.RunningInterpreter = nullptr;
}

TEST_F(EventLocationTest, ACalledScriptNamesItsCallersInBothDirections) {
  Game_EventInterpreter map_event;
  Name(map_event, 5, -1, 4);
  Game_EventInterpreter& common = map_event.Children.Append();
  // The chain is followed upwards from the innermost script, so each child needs its Parent link.
  common.Parent = &map_event;
  Name(common, 5, 2, 7);
  Game_EventInterpreter& innermost = common.Children.Append();
  innermost.Parent = &common;
  Name(innermost, 5, 9, 1);
  Screen.RunningInterpreter = &innermost;
  // Callers show one line less than their CurrentLine: 7 gives line6 and 4 gives line3. The
  // innermost script keeps its own value, so 1 stays line1.
  EXPECT_EQ(FormatEventLocation(),
            "処理地点:【マップEv 5 コモンEv 9 行 1 】       <=[ Ev5 Common2 line6 <- Ev5  line3 ]");
  EXPECT_EQ(BuildCallStackText(&innermost, true), "Ev5 Common9 line1 <- \r\nEv5 Common2 line6 <- \r\nEv5  line3");
  EXPECT_EQ(BuildCallStackText(&innermost, false), "Ev5  line3 -> \r\nEv5 Common2 line6 -> \r\nEv5 Common9 line1");
  EXPECT_EQ(BuildCallStackText(nullptr, true), "");

  // Without any id only the line part is left, and its leading blank stays.
  Game_EventInterpreter anonymous;
  Name(anonymous, -1, -1, 4);
  EXPECT_EQ(BuildCallStackText(&anonymous, false), " line4");
  Game_EventInterpreter parallel;
  Name(parallel, -1, 3, 0);
  EXPECT_EQ(BuildCallStackText(&parallel, true), "Common3 line0");
  Screen.RunningInterpreter = nullptr;
}

}  // namespace
