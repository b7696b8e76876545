#include "platform/debug_window.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/fonts_testing.h"
#include "platform/system.h"

namespace {

using namespace platform;
namespace hooks = platform::testing;

class DebugWindow : public ::testing::Test {
 protected:
  void TearDown() override {
    CloseDebugWindow();
    SetDebugWindowText("");
    SetDebugWindowSaveCallback(nullptr);
    SetDebugWindowCloseCallback(nullptr);
    ProcessMessages();  // drops presses left for a closed window
  }
  const DebugWindowTexts texts_{"Debug", "F3: toggle", "Save"};
};

TEST_F(DebugWindow, OpensShowsTextAndReportsItsButtonsThroughMessageProcessing) {
  int saves = 0, closes = 0;
  SetDebugWindowSaveCallback([&] { ++saves; });
  SetDebugWindowCloseCallback([&] {
    ++closes;
    EXPECT_FALSE(IsDebugWindowOpen()) << "the window is closed before the callback runs";
  });
  ASSERT_TRUE(OpenDebugWindow(texts_));
  EXPECT_TRUE(IsDebugWindowOpen());
  SetDebugWindowText("first\r\nsecond\r\n");
  EXPECT_EQ(DebugWindowText(), "first\r\nsecond\r\n");
  EXPECT_EQ(DebugWindowVisibleText(), "first\nsecond\n");

  hooks::PressDebugWindowSave();
  EXPECT_EQ(saves, 0) << "presses wait for message processing";
  ProcessMessages();
  EXPECT_EQ(saves, 1);
  EXPECT_TRUE(IsDebugWindowOpen());

  hooks::PressDebugWindowClose();
  hooks::PressDebugWindowSave();  // after the close: dropped
  ProcessMessages();
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(saves, 1);
  EXPECT_FALSE(IsDebugWindowOpen());
}

TEST_F(DebugWindow, ShowsOnlyTheLastLinesThatFit) {
  ASSERT_TRUE(OpenDebugWindow(texts_));
  std::string text;
  for (int i = 0; i < 100; ++i) text += "line " + std::to_string(i) + "\r\n";
  SetDebugWindowText(text);
  std::string shown = DebugWindowVisibleText();
  EXPECT_EQ(shown.substr(shown.size() - 8), "line 99\n");
  EXPECT_EQ(shown.find("line 0\n"), std::string::npos);
  // A tail cut inside a character and a last line without its break.
  SetDebugWindowText(std::string("\xE3\x81") + "x\ny");
  EXPECT_EQ(DebugWindowVisibleText(), "\xE3\x81x\ny\n");
  SetDebugWindowText("");
  EXPECT_EQ(DebugWindowVisibleText(), "");
}

TEST_F(DebugWindow, ACallbackThatProcessesMessagesGetsEachPressOnce) {
  // Saving the log reports the save and waits for a key, processing messages inside
  // the callback.
  int saves = 0;
  SetDebugWindowSaveCallback([&] {
    ++saves;
    for (int i = 0; i < 3; ++i) ProcessMessages();
  });
  ASSERT_TRUE(OpenDebugWindow(texts_));
  hooks::PressDebugWindowSave();
  hooks::PressDebugWindowSave();
  ProcessMessages();
  EXPECT_EQ(saves, 2);
  ProcessMessages();
  EXPECT_EQ(saves, 2);
}

TEST_F(DebugWindow, CallbacksMayReopenOrCloseAndClosingTwiceIsHarmless) {
  SetDebugWindowSaveCallback([&] { CloseDebugWindow(); });
  ASSERT_TRUE(OpenDebugWindow(texts_));
  hooks::PressDebugWindowSave();
  hooks::PressDebugWindowSave();
  ProcessMessages();
  EXPECT_FALSE(IsDebugWindowOpen());
  CloseDebugWindow();
  // Opening an open window keeps it and its text.
  ASSERT_TRUE(OpenDebugWindow(texts_));
  SetDebugWindowText("kept");
  ASSERT_TRUE(OpenDebugWindow(texts_));
  EXPECT_EQ(DebugWindowText(), "kept");
}

}  // namespace
