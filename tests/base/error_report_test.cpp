#include "base/error_report.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "base/debug_text.h"
#include "base/event_location.h"
#include "base/shell_globals.h"
#include "base/start_up_values.h"
#include "catalogue/localize.h"
#include "platform/files.h"
#include "platform/fonts.h"
#include "platform/fonts_testing.h"
#include "platform/graphics.h"
#include "platform/graphics_testing.h"
#include "state/game_input.h"
#include "state/game_screen.h"
#include "state/game_system_state.h"
#include "support/data_file_writer.h"
#include "support/temp_folder.h"
#include "testplay/function_keys.h"

namespace {

// What the player does at each poll of the wait.
struct Poll {
  bool decide_held = false;
  bool decide_pressed = false;
  bool mouse_held = false;
  bool mouse_pressed = false;
  bool f12 = false;
};

class FakeReportKit : public ErrorReportKit {
 public:
  std::vector<std::string> log;
  std::vector<Poll> polls;  // the last one repeats
  int inputs = 0;
  int messages = 0;
  int end_at_message = -1;  // ProcessMessages call that reports the end
  bool window_closing = false;
  // on_messages plays a window handler that the message processing dispatches.
  std::function<void()> on_flush, on_messages;

  void FlushPendingSaves() override {
    log.push_back("flush");
    if (on_flush) on_flush();
  }
  bool WindowAskedToClose() override { return window_closing; }
  void Flip() override { log.push_back("flip"); }
  int ProcessMessages() override {
    if (on_messages) on_messages();
    return messages++ == end_at_message ? 1 : 0;
  }
  void UpdateInput() override {
    const Poll p = polls.empty() ? Poll{} : polls[std::min<size_t>(inputs, polls.size() - 1)];
    ++inputs;
    log.push_back("input");
    Input.Buttons[kButtonDecide] = p.decide_held || p.decide_pressed;
    Input.ButtonsPressed[kButtonDecide] = p.decide_pressed;
    Input.MouseButtons[kMouseIndexLeft] = p.mouse_held || p.mouse_pressed;
    Input.MouseButtonsPressed[kMouseIndexLeft] = p.mouse_pressed;
    Input.F12Held = Input.F12Pressed = p.f12;
  }
  void WaitMs(int ms) override { log.push_back("wait " + std::to_string(ms)); }
};

class ErrorReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old_folder_ = platform::GetCurrentFolder();
    ASSERT_TRUE(platform::SetCurrentFolder(folder_.path()));
    platform::SetScreenMode(640, 480);
    platform::testing::ResetGraphics();
    ScreenWidth = 640;
    ScreenScale = 1;
    Screen = Game_Screen();
    Screen.SceneState = 1;
    Input = Game_Input();
    DebugText.clear();
    GameFolder = "/games/demo/";
    RunningMapEventId = 3;
    RunningCommonEventId = -1;
    RunningLineNumber = 12;
    LanguageIndex = 0;
    kit_.polls = {{.decide_pressed = true}};
    SetErrorReportKitForTest(&kit_);
    TakeReportedErrorsForTest();
  }
  void TearDown() override {
    SetErrorReportKitForTest(nullptr);
    ResetFunctionKeys();
    Screen = Game_Screen();
    Input = Game_Input();
    DebugText.clear();
    GameFolder.clear();
    LanguageIndex = 1;
    platform::testing::ResetGraphics();
    platform::SetCurrentFolder(old_folder_);
  }
  std::string ErrorLog() const { return folder_.Read("Game_ErrorLog.txt"); }

  test_support::TempFolder folder_;
  std::string old_folder_;
  FakeReportKit kit_;
};

TEST_F(ErrorReportTest, SilentWhileNoSceneRunsOrAResetIsPending) {
  struct Case {
    int32_t scene_state;
    uint8_t reset_pending;
  };
  for (const Case c : {Case{0, 0}, Case{-1, 0}, Case{1, 1}}) {
    Screen.SceneState = c.scene_state;
    Screen.ResetPending = c.reset_pending;
    Screen.ErrorText = "before";
    EXPECT_TRUE(ErrorReportIsSilent());
    ReportError("a", "b", "c");
    EXPECT_EQ(ErrorLog(), "");
    EXPECT_EQ(Screen.ErrorText, "before");
    EXPECT_EQ(DebugText, "");
    EXPECT_TRUE(kit_.log.empty());
    EXPECT_EQ(TakeReportedErrorsForTest().size(), 1u);  // tests still see it
  }
  Screen.SceneState = 1;
  Screen.ResetPending = 0;
  EXPECT_FALSE(ErrorReportIsSilent());
}

// A game that reports the same missing image every frame while reports are silent
// must not grow: only the newest reports are kept.
TEST_F(ErrorReportTest, AMillionSilentReportsKeepOnlyTheNewest) {
  Screen.ResetPending = 1;
  ReportError("warm up", "b", "c");
  TakeReportedErrorsForTest();
  const size_t heap_before = mallinfo2().uordblks;
  for (int i = 0; i < 1000000; ++i) ReportError("画像が見つかりません", "Picture/missing.png", std::to_string(i));
  const size_t heap_after = mallinfo2().uordblks;
  EXPECT_LT(heap_after, heap_before + (1u << 20));  // sanitizers report 0 for both
  auto kept = TakeReportedErrorsForTest();
  ASSERT_EQ(kept.size(), kReportedErrorsKept);
  EXPECT_EQ(kept.back().third, "999999");
  EXPECT_EQ(kept.front().third, std::to_string(1000000 - kReportedErrorsKept));
  EXPECT_EQ(DebugText, "");
  EXPECT_TRUE(kit_.log.empty());
}

TEST_F(ErrorReportTest, LogsDebugTextAndErrorTextWithoutTheGameFolder) {
  ReportError("読めません /games/demo/Data/a.png", "/games/demo/Data/b.png", "x /games/demo/c\nnext");
  // Only the folder's text leaves the first line; the others lose it only at their start.
  EXPECT_EQ(ErrorLog(),
            "読めません Data/a.png\r\nData/b.png\r\nx /games/demo/c\r\nnext\r\n--------------------\r\n");
  EXPECT_EQ(Screen.ErrorText, "読めません Data/a.png\nData/b.png\nx /games/demo/c\nnext");
  const std::string debug_utf8 =
      "読めません Data/a.png\r\nData/b.png\r\nx /games/demo/c\nnext -->[MapEv3/12行]\r\n";
  EXPECT_EQ(DebugText, testsupport::CodePageBytes(debug_utf8));
  EXPECT_FALSE(DebugTextChanged);  // the report has shown the text in the window at once
  EXPECT_EQ(kit_.log.front(), "flush");

  // A second report: ErrorText holds only it, the log and the debug text hold both.
  RunningMapEventId = -1;
  RunningCommonEventId = 7;
  ReportError("", "", "");
  EXPECT_EQ(Screen.ErrorText, "\n\n");
  EXPECT_TRUE(ErrorLog().ends_with("--------------------\r\n\r\n\r\n\r\n--------------------\r\n"));
  EXPECT_TRUE(DebugText.ends_with(testsupport::CodePageBytes("\r\n\r\n -->[ｺﾓﾝ7/12行]\r\n")));
}

TEST_F(ErrorReportTest, PanelDrawsOverTheScreenAndFlipsOnce) {
  platform::testing::StartDrawLog();
  platform::testing::StartTextLog();
  SystemState.SystemFontSize = 18;
  // Wider than the screen: cut in two near its middle, never inside a character.
  const std::string wide(200, 'W');
  const std::string first = wide + "あ" + wide;
  ReportError(first, "detail", "hint");
  const auto draws = platform::testing::TakeDrawLog();
  const auto texts = platform::testing::TakeTextLog();
  platform::testing::StopDrawLog();
  platform::testing::StopTextLog();

  ASSERT_FALSE(draws.empty());
  const auto& box = draws.front();
  EXPECT_EQ(box.operation, "DrawBox");
  EXPECT_EQ(box.args[0], 0);
  EXPECT_EQ(box.args[1], kErrorPanelTop);
  EXPECT_EQ(box.args[2], 640);
  EXPECT_EQ(box.args[3], kErrorPanelBottom);
  EXPECT_EQ(box.context.blend_mode, platform::kBlendAlpha);
  EXPECT_EQ(box.context.blend_param, kErrorPanelAlpha);

  ASSERT_EQ(texts.size(), 4u);
  EXPECT_EQ(texts[0].text, wide);
  EXPECT_EQ(texts[1].text, "あ" + wide);
  EXPECT_EQ(texts[1].y, kErrorFirstTextY + kErrorSecondHalfOffset);
  EXPECT_EQ(texts[2].text, "detail");
  EXPECT_EQ(texts[2].y, kErrorSecondTextY);
  EXPECT_EQ(texts[3].text, "hint");
  EXPECT_EQ(texts[3].y, kErrorThirdTextY);
  for (const auto& t : texts) {
    EXPECT_EQ(t.x, kErrorTextX);
    EXPECT_EQ(t.color, 0xFFFFFFu);
    EXPECT_EQ(t.edge_color, 0u);
  }
  EXPECT_EQ(std::count(kit_.log.begin(), kit_.log.end(), "flip"), 1);
  EXPECT_LT(std::find(kit_.log.begin(), kit_.log.end(), "flip"),
            std::find(kit_.log.begin(), kit_.log.end(), "input"));
  EXPECT_EQ(platform::GetDefaultFontSize(), 18);
  SystemState.SystemFontSize = 12;
}

// A filtered frame draws into its own screen; the panel must still reach the one the
// flip shows, and the frame goes on drawing where it was.
TEST_F(ErrorReportTest, PanelDrawnWhileAFrameDrawsElsewhereGoesOnTheShownScreen) {
  const int filter_screen = platform::MakeScreen(640, 480, false);
  ASSERT_GT(filter_screen, 0);
  platform::SetDrawTarget(filter_screen);
  platform::testing::StartDrawLog();
  ReportError("x");
  const auto draws = platform::testing::TakeDrawLog();
  platform::testing::StopDrawLog();
  ASSERT_FALSE(draws.empty());
  EXPECT_EQ(draws.front().operation, "DrawBox");
  EXPECT_EQ(draws.front().context.target, platform::kBackScreen);
  EXPECT_EQ(platform::GetDrawTarget(), filter_screen);
}

TEST_F(ErrorReportTest, WaitEndsOnAFreshPressOrALongHold) {
  const Poll held{.decide_held = true};
  const Poll none{};
  struct Case {
    const char* name;
    std::vector<Poll> polls;
    int expected_polls;
  };
  const Case cases[] = {
      {"fresh decide", {none, none, {.decide_pressed = true}}, 3},
      {"fresh left click", {{.mouse_pressed = true}}, 1},
      {"decide already held", {held}, kErrorHoldPolls},
      {"mouse already held", {{.mouse_held = true}}, kErrorHoldPolls},
      {"release restarts the count", {held, held, held, held, held, none, held}, 6 + kErrorHoldPolls},
  };
  for (const Case& c : cases) {
    kit_ = FakeReportKit();
    kit_.polls = c.polls;
    Input = Game_Input();
    ReportError("x");
    EXPECT_EQ(kit_.inputs, c.expected_polls) << c.name;
    EXPECT_EQ(Screen.SceneState, 1) << c.name;
    // Two message calls and one 16 ms wait around each poll but the last.
    EXPECT_EQ(kit_.messages, 2 * c.expected_polls) << c.name;
    EXPECT_EQ(std::count(kit_.log.begin(), kit_.log.end(), "wait 16"), c.expected_polls - 1) << c.name;
  }
}

// The reporting code may stand in what the return to the title clears: the key ends the
// wait and is left to the frame loop's function-key step.
TEST_F(ErrorReportTest, F12EndsTheWaitAndLeavesTheTitleToTheFrame) {
  kit_.polls = {{}, {.f12 = true}, {.decide_pressed = true}};
  ReportError("first");
  EXPECT_EQ(kit_.inputs, 2);
  EXPECT_EQ(Screen.SceneState, 1);
  EXPECT_TRUE(FunctionKeysNotedAtPanel());
  ReportError("second");  // silent now: the reset is pending
  EXPECT_EQ(kit_.inputs, 2);
  EXPECT_EQ(Screen.ErrorText, "first\n\n");
}

TEST_F(ErrorReportTest, ClosingTheWindowQuitsTheGame) {
  kit_.polls = {{}};
  kit_.end_at_message = 3;  // the second call of the second poll
  ReportError("x");
  EXPECT_EQ(kit_.inputs, 1);
  EXPECT_EQ(Screen.SceneState, -1);
  EXPECT_EQ(Screen.CommandCounter, kErrorQuitCommandCount);

  // The window already asked to close: logged, but no panel and no wait.
  Screen = Game_Screen();
  Screen.SceneState = 1;
  kit_ = FakeReportKit();
  kit_.window_closing = true;
  ReportError("y");
  EXPECT_EQ(kit_.log, std::vector<std::string>{"flush"});
  EXPECT_EQ(Screen.SceneState, -1);
  EXPECT_EQ(Screen.CommandCounter, kErrorQuitCommandCount);
  EXPECT_TRUE(ErrorLog().ends_with("y\r\n\r\n\r\n--------------------\r\n"));
}

TEST_F(ErrorReportTest, AReportRaisedWhileOneWaitsIsLoggedWithoutASecondWait) {
  int flushes = 0;
  kit_.on_flush = [&] {
    ++flushes;
    ReportError("from the flush");
  };
  kit_.polls = {{.decide_pressed = true}};
  bool raised = false;
  kit_.on_messages = [&] {  // the debug window's save button reports
    if (!std::exchange(raised, true)) ReportError("from the window");
  };
  ReportError("outer");
  // One flush, one panel and one wait: only the outer report flushes and polls.
  EXPECT_EQ(flushes, 1);
  EXPECT_EQ(kit_.inputs, 1);
  EXPECT_EQ(std::count(kit_.log.begin(), kit_.log.end(), "flip"), 1);
  const std::string log = ErrorLog();
  EXPECT_NE(log.find("from the flush"), std::string::npos);
  EXPECT_NE(log.find("outer"), std::string::npos);
  EXPECT_NE(log.find("from the window"), std::string::npos);
  EXPECT_NE(DebugText.find("from the window"), std::string::npos);
  EXPECT_EQ(Screen.ErrorText, "from the window\n\n");
  // The next report waits again.
  kit_.on_messages = nullptr;
  kit_.inputs = 0;
  ReportError("later");
  EXPECT_EQ(kit_.inputs, 1);
}

}  // namespace
