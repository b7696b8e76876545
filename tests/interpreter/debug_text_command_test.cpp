// The debug text command: message boxes, the picture and variable watches, and lines
// for the debug window with their script location; and the command that empties it.
#include <set>
#include <string>

#include "interpreter_fixture.h"
#include "testplay/debug_window.h"

namespace {

using test_support::ScriptBuilder;

// Runs the debug text command and its clearing companion, then compares the watch sets, the debug
// text, its changed flag and the message boxes. These are global, so every case empties them
// before it seeds its own values and runs one interpreter update. Most tests repeat with the debug
// window open and closed, because the window decides whether text is kept while watches and
// message boxes work either way.
constexpr int32_t kDebugText = 106;
constexpr int32_t kCommonEvent = 12;
constexpr int32_t kMapEvent = 3;
constexpr int32_t kNoEvent = -1;

class DebugTextCommandTest : public test_support::InterpreterTest {
 protected:
  void SetUp() override {
    InterpreterTest::SetUp();
    Clear();
    // The table needs 13 entries for index 12 to exist.
    CommonEventTable.resize(kCommonEvent + 1);
    platform::testing::TakeMessageBoxes();
  }
  void TearDown() override {
    Clear();
    // Destroying the window here also covers a test that stopped early at a failed assertion with
    // its window still open.
    DestroyDebugWindow();
    InterpreterTest::TearDown();
  }
  static void Clear() {
    PictureWatchSet.clear();
    ValWatchSet.clear();
    DebugText.clear();
    DebugTextChanged = false;
  }
  // Runs one 106 command with `text` at line 0 of map event `map_event` or, without
  // one, of common event 12 (not prepared, as in test play).
  static void Run(const std::string& text, int32_t map_event) {
    std::vector<Game_EventCommand> list = ScriptBuilder().Add({kDebugText}, 0, {text}).Build();
    Game_EventInterpreter interpreter;
    // A common event's commands are read from the table, so the list is stored there first. A map
    // event runs from the interpreter's own list, and the unused event number is passed as -1.
    if (map_event == kNoEvent) {
      CommonEventTable[kCommonEvent].Commands = list;
      interpreter.StartList(Game_CommandListRef::CommonEvent(kCommonEvent), kNoEvent, kCommonEvent);
    } else {
      interpreter.OwnCommands = list;
      interpreter.StartList(Game_CommandListRef::Own(), map_event, kNoEvent);
    }
    interpreter.Update();
  }
};

TEST_F(DebugTextCommandTest, WatchesAreSetWithTheWindowOpenOrClosed) {
  struct Case {
    const char* text;
    int32_t map_event;
    std::set<int32_t> pictures_before, pictures_after, values_before, values_after;
    const char* line;
  };
  // The text after the colon is expanded and read as a number, and without ON= at the start the
  // watch ends. Self variable numbers are turned into stored ones first: 1600003 in common event
  // 12 gives 15,000,000 + 12 * 100 + 3 = 15001203, and 1100002 in map event 3 gives 1,000,000 + 3
  // * 10 + 2 = 1000032. Ending a watch that was not set leaves the set alone but still writes its
  // line.
  const Case cases[] = {
      {"PictureWatch:ON=5", kMapEvent, {}, {5}, {}, {}, "# Start monitoring Pic 5"},
      {"PictureWatch:5", kMapEvent, {5}, {}, {}, {}, "# End monitoring  Pic 5"},
      {"PictureWatch:OFF=5", kMapEvent, {5, 6}, {6}, {}, {}, "# End monitoring  Pic 5"},
      // Only a keyword at the start counts: the rest reads as 0.
      {"PictureWatch: ON=5", kMapEvent, {0, 5}, {5}, {}, {}, "# End monitoring  Pic 0"},
      {"PictureWatch:OFF=9", kMapEvent, {5}, {5}, {}, {}, "# End monitoring  Pic 9"},
      {"PictureWatch:ON=\\v[3]", kMapEvent, {}, {77}, {}, {}, "# Start monitoring Pic 77"},
      {"PictureWatch:ON= -12x", kMapEvent, {}, {-12}, {}, {}, "# Start monitoring Pic -12"},
      {"ValWatch:ON=1600003", kNoEvent, {}, {}, {}, {15001203}, "# Start monitoring Val=> 15001203"},
      {"ValWatch:ON=1100002", kMapEvent, {}, {}, {}, {1000032}, "# Start monitoring Val=> 1000032"},
      {"ValWatch:ON=9190004", kMapEvent, {}, {}, {}, {9100034}, "# Start monitoring Val=> 9100034"},
      {"ValWatch:2000005", kMapEvent, {}, {}, {2000005, 7}, {7}, "# End monitoring Val=> 2000005"},
      {"ValWatch:ON=abc", kMapEvent, {}, {}, {}, {0}, "# Start monitoring Val=> 0"},
  };
  VariableStore.NumberSets[0][3] = 77;
  for (bool open : {true, false}) {
    if (open) CreateDebugWindow();
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.text << (open ? " open" : " closed"));
      // Clear has to come before the seeding, since it empties the watch sets too.
      Clear();
      PictureWatchSet = c.pictures_before;
      ValWatchSet = c.values_before;
      Run(c.text, c.map_event);
      EXPECT_EQ(PictureWatchSet, c.pictures_after);
      EXPECT_EQ(ValWatchSet, c.values_after);
      EXPECT_EQ(DebugText, open ? std::string(c.line) + "\r\n" : "");
      // The changed flag is raised even with the window closed, when no line is written.
      EXPECT_TRUE(DebugTextChanged);
    }
    DestroyDebugWindow();
  }
  EXPECT_TRUE(TakeReportedErrorsForTest().empty());
}

TEST_F(DebugTextCommandTest, ThisEventsSelfVariableWithoutAMapEventIsReported) {
  // The existing watch on 4 shows that the failed command neither adds to the set nor empties it.
  ValWatchSet = {4};
  Run("ValWatch:ON=1100002", kNoEvent);
  EXPECT_EQ(ValWatchSet, std::set<int32_t>{4});
  const auto reports = TakeReportedErrorsForTest();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].first, "Attempted to store into a map event self variable, but there is no calling map event => 1100002");
}

TEST_F(DebugTextCommandTest, PlainTextGoesToAnOpenWindowWithItsLocation) {
  struct Case {
    const char* text;
    int32_t map_event;
    std::string expected;
  };
  // A line feed becomes a carriage return and line feed, the colour and \E codes are dropped, and
  // the location follows the text. The last case turns three characters of three UTF-8 bytes into
  // three of two bytes.
  const Case cases[] = {
      {"hello\nworld", kMapEvent, "hello\r\nworld -->[MapEv3/0line]\r\n"},
      {"\\c[2]red\\E", kNoEvent, "red -->[Common12/0line]\r\n"},
      // The window's text is in the game's code page.
      {"\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88", kMapEvent, "\x83\x65\x83\x58\x83\x67 -->[MapEv3/0line]\r\n"},
  };
  CreateDebugWindow();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Clear();
    Run(c.text, c.map_event);
    EXPECT_EQ(DebugText, c.expected);
    EXPECT_TRUE(DebugTextChanged);
  }
  DestroyDebugWindow();
  Clear();
  Run("unseen", kMapEvent);
  EXPECT_EQ(DebugText, "");
  // Unlike a watch command, plain text with the window closed leaves the changed flag down.
  EXPECT_FALSE(DebugTextChanged);
}

TEST_F(DebugTextCommandTest, MessageBoxIsShownAndThenAlsoWrittenAsText) {
  VariableStore.NumberSets[0][3] = 77;
  for (bool open : {true, false}) {
    SCOPED_TRACE(open);
    if (open) CreateDebugWindow();
    Clear();
    Run("MessageBox:hello \\v[3]", kMapEvent);
    // Taking the boxes empties the list, so the second round again expects exactly one. The box
    // text lacks the keyword, while the debug line keeps it.
    const auto boxes = platform::testing::TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Message");
    EXPECT_EQ(boxes[0].text, "hello 77");
    EXPECT_EQ(DebugText, open ? "MessageBox:hello 77 -->[MapEv3/0line]\r\n" : "");
    DestroyDebugWindow();
  }
}

TEST_F(DebugTextCommandTest, ClearEmptiesOnlyAnOpenWindow) {
  for (bool open : {true, false}) {
    SCOPED_TRACE(open);
    if (open) CreateDebugWindow();
    // Text and flag are put back in each round, so the closed round cannot pass on what the open
    // one left.
    DebugText = "old";
    DebugTextChanged = false;
    RunAsMapEvent(ScriptBuilder().Add({107}).Build());
    EXPECT_EQ(DebugText, open ? "" : "old");
    EXPECT_EQ(DebugTextChanged, open);
    DestroyDebugWindow();
  }
}

}  // namespace
