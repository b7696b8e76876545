// The debug window on the platform's headless window: opening, the close box, what
// a refresh shows, and the log the save button writes.
#include "testplay/debug_window.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/debug_text.h"
#include "base/error_report.h"
#include "base/shell_globals.h"
#include "catalogue/localize.h"
#include "platform/debug_window.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/fonts_testing.h"
#include "platform/system.h"
#include "platform/testing.h"
#include "state/game_input.h"
#include "state/game_screen.h"
#include "support/acknowledging_report_kit.h"
#include "support/data_file_writer.h"
#include "support/temp_folder.h"
#include "testplay/debug_log.h"

namespace {

// UTF-8, as this source is. Game_ErrorLog.txt is searched for it as it stands, while DebugText
// holds code page bytes, so the tests convert the notice with CodePageBytes before looking for it
// there.
const char* kSavedNotice = "デバッグウィンドウの内容をDebugLog.txtにセーブしました";

// The window, its text, the error reports and the current folder are shared by the whole process,
// so SetUp brings them to a known state and TearDown undoes it for the tests that follow.
class DebugWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old_folder_ = platform::GetCurrentFolder();
    // The log is opened by its bare name, DebugLog.txt, so the current folder has to be the
    // temporary one as well as GameFolder.
    ASSERT_TRUE(platform::SetCurrentFolder(folder_.path()));
    GameFolder = folder_.path();
    LanguageIndex = 0;
    Screen = Game_Screen();
    Screen.SceneState = 1;
    SetErrorReportKitForTest(&report_kit_);
    // Taking the lists empties them. Leftovers from an earlier test would upset the exact
    // comparisons of message boxes and desktop requests below.
    platform::testing::TakeMessageBoxes();
    platform::testing::TakeDesktopRequests();
  }
  void TearDown() override {
    DestroyDebugWindow();
    platform::ProcessMessages();  // drops presses left for a closed window
    // The kit is a member of the fixture and dies with it, so the global pointer must be cleared
    // first.
    SetErrorReportKitForTest(nullptr);
    TakeReportedErrorsForTest();
    DebugText.clear();
    DebugTextChanged = false;
    Screen = Game_Screen();
    Input = Game_Input();
    LanguageIndex = 1;
    GameFolder.clear();
    platform::SetCurrentFolder(old_folder_);
  }

  test_support::TempFolder folder_;
  std::string old_folder_;
  test_support::AcknowledgingReportKit report_kit_;
};

TEST_F(DebugWindowTest, OpensEmptyClosesByItsBoxAndOpensEmptyAgain) {
  DebugText = "a report made while closed\r\n";
  CreateDebugWindow();
  EXPECT_EQ(DebugWindowOpen, 1);
  EXPECT_TRUE(platform::IsDebugWindowOpen());
  EXPECT_EQ(DebugText, "");
  // Emptying the text counts as a change, so the next refresh carries the empty text to the
  // window.
  EXPECT_TRUE(DebugTextChanged);

  // Opening again (F3 and the start-up token can meet) keeps the one window.
  DebugText = "line\r\n";
  CreateDebugWindow();
  EXPECT_EQ(DebugWindowOpen, 1);
  EXPECT_EQ(DebugText, "");

  DebugText = "line\r\n";
  // The press is only queued here; the window closes when ProcessMessages delivers it.
  platform::testing::PressDebugWindowClose();
  platform::ProcessMessages();
  EXPECT_EQ(DebugWindowOpen, 0);
  EXPECT_FALSE(platform::IsDebugWindowOpen());

  CreateDebugWindow();
  EXPECT_EQ(DebugWindowOpen, 1);
  EXPECT_EQ(DebugText, "");
  RefreshDebugWindow();
  EXPECT_EQ(platform::DebugWindowText(), "");

  DestroyDebugWindow();
  EXPECT_EQ(DebugWindowOpen, 0);
  EXPECT_FALSE(platform::IsDebugWindowOpen());
}

// A refresh shows at most the last 2,000 bytes. "x" and 1,000 two-byte characters make 2,001
// bytes, so the cut falls between characters. "line", CR LF, the same characters and "z" make
// 2,007, so the cut drops 7 bytes and lands on the second byte of the first character, leaving 999
// whole ones and "z".
TEST_F(DebugWindowTest, RefreshShowsTheEndOfTheText) {
  const std::string pair = testsupport::CodePageBytes("ぁ");
  ASSERT_EQ(pair.size(), 2u);
  std::string pairs;
  for (int i = 0; i < 1000; ++i) pairs += pair;
  const std::string utf8_pairs = [] {
    std::string s;
    for (int i = 0; i < 999; ++i) s += "ぁ";
    return s;
  }();
  const struct {
    const char* name;
    std::string text, shown;
  } cases[] = {
      {"whole characters", "x" + pairs, utf8_pairs + "ぁ"},
      {"last 2,000 of 2,500 bytes", std::string(500, 'a') + std::string(1999, 'b') + "c",
       std::string(1999, 'b') + "c"},
      {"a NUL ends it", std::string("one\r\ntwo", 8) + std::string(1, '\0') + "three", "one\r\ntwo"},
      // The tail would start on the second byte of a character (itself a first byte):
      // a mark stands for that character and the rest reads as written.
      {"inside a character", "line\r\n" + pairs + "z", "\uFFFD" + utf8_pairs + "z"},
  };
  CreateDebugWindow();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DebugText = c.text;
    // The test assigns DebugText directly, so it must raise the flag itself for the refresh to
    // pick up the new text.
    DebugTextChanged = true;
    RefreshDebugWindow();
    EXPECT_EQ(platform::DebugWindowText(), c.shown);
    EXPECT_FALSE(DebugTextChanged);
  }

  // Closed: nothing shown changes, and the flag still clears.
  const std::string shown = platform::DebugWindowText();
  DestroyDebugWindow();
  DebugText = "later";
  DebugTextChanged = true;
  RefreshDebugWindow();
  EXPECT_FALSE(DebugTextChanged);
  EXPECT_EQ(platform::DebugWindowText(), shown);
}

// The CRs straight before an LF go and the LF stays, so "a\r\r\n" gives "a\n". The file itself
// ends its lines with CR LF, as the save test below checks.
TEST_F(DebugWindowTest, LogFileEndsEachLineWithOneCrLf) {
  const struct {
    std::string text, log;
  } cases[] = {
      {"a\r\r\nb\r\n", "a\nb\n"},
      {"\r\n\r\n", "\n\n"},
      {"a\rb\r", "a\rb\r"},  // a CR without LF stays
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(DebugLogTextOf(c.text), c.log) << c.text;
}

TEST_F(DebugWindowTest, SaveButtonWritesOpensAndReportsTheLog) {
  CreateDebugWindow();
  DebugText = "a\r\r\nb\r\n";
  platform::testing::PressDebugWindowSave();
  platform::ProcessMessages();

  // The log holds the text as it was before the press: the notice is added to DebugText but is
  // absent from the file. DebugText also keeps its doubled CR, since only the log's line ends are
  // tidied.
  EXPECT_EQ(folder_.Read("DebugLog.txt"), "a\r\nb\r\n");
  EXPECT_EQ(platform::testing::TakeDesktopRequests(), std::vector<std::string>{"DebugLog.txt"});
  EXPECT_TRUE(DebugText.starts_with("a\r\r\nb\r\n" + testsupport::CodePageBytes(kSavedNotice) + "\r\n\r\n"));
  EXPECT_NE(folder_.Read("Game_ErrorLog.txt").find(kSavedNotice), std::string::npos);
  EXPECT_TRUE(platform::testing::TakeMessageBoxes().empty());
  EXPECT_EQ(platform::RunWhileInactive(), KeepRunningInactive != 0);
}

// A failed write adds one message box and stops nothing: the desktop request, the notice in
// DebugText and the line in the error log come as after a good save.
TEST_F(DebugWindowTest, UnwritableLogShowsTheMessageBoxAndTheRestStillRuns) {
  // A folder in the log's place: the write fails whatever the user's rights.
  std::filesystem::create_directory(folder_ / "DebugLog.txt");
  CreateDebugWindow();
  DebugText = "kept\r\n";
  platform::testing::PressDebugWindowSave();
  platform::ProcessMessages();

  const auto boxes = platform::testing::TakeMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].text.find("DebugLog.txt"), std::string::npos);
  EXPECT_EQ(platform::testing::TakeDesktopRequests(), std::vector<std::string>{"DebugLog.txt"});
  EXPECT_NE(folder_.Read("Game_ErrorLog.txt").find(kSavedNotice), std::string::npos);
  EXPECT_NE(DebugText.find(testsupport::CodePageBytes(kSavedNotice)), std::string::npos);
}

// The player presses the button again while the save's report waits for decide.
class PressingAgainKit : public test_support::AcknowledgingReportKit {
 public:
  // Runs inside the wait of the first save's report, so the second press is delivered while that
  // save is still under way. The flag limits it to one extra press; otherwise every turn of the
  // wait would add another.
  int ProcessMessages() override {
    if (!pressed_) {
      pressed_ = true;
      platform::testing::PressDebugWindowSave();
    }
    return platform::ProcessMessages();
  }

 private:
  bool pressed_ = false;
};

TEST_F(DebugWindowTest, SecondPressDuringTheSaveReportIsIgnored) {
  PressingAgainKit kit;
  SetErrorReportKitForTest(&kit);
  CreateDebugWindow();
  DebugText = "x\r\n";
  platform::testing::PressDebugWindowSave();
  platform::ProcessMessages();
  platform::ProcessMessages();  // anything left over would be delivered now

  EXPECT_EQ(TakeReportedErrorsForTest().size(), 1u);
  EXPECT_EQ(platform::testing::TakeDesktopRequests().size(), 1u);
  // The local kit is destroyed at the end of this body, before TearDown handles messages, so the
  // fixture's kit goes back first.
  SetErrorReportKitForTest(&report_kit_);
}

}  // namespace
