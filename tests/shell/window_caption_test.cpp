/*
 * Checks the text ComposeWindowCaption builds from the language, the software mode flag and the
 * game settings, and that UpdateWindowCaption hands the same text to the platform window. A step
 * from 0 up gives the start-up gauge, and -1 gives the title form.
 */
#include "shell/window_caption.h"

#include <gtest/gtest.h>

#include <string>

#include "base/shell_globals.h"
#include "catalogue/localize.h"
#include "data/game_settings.h"
#include "platform/system.h"

namespace {

// Language, settings and soft mode are global, so they are put back after each test.
class WindowCaptionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    language_ = LanguageIndex.load();
    Game_Settings::SetDefaults();
    SoftModeFlag = 0;
  }
  void TearDown() override {
    LanguageIndex = language_;
    Game_Settings::SetDefaults();
    SoftModeFlag = 0;
  }
  int language_ = 1;
};

// The step is the number of filled marks out of four, and larger steps such as 9 show a full
// gauge. A soft mode flag of 1 or 3 adds the same suffix.
TEST_F(WindowCaptionTest, StartUpGauge) {
  struct Case {
    int language, step, soft;
    const char* caption;
  } cases[] = {
      {0, 0, 0, "起動中です、初期化処理を行っています □ □ □ □   "},
      {0, 2, 0, "起動中です、初期化処理を行っています ■ ■ □ □   "},
      {0, 4, 0, "起動中です、初期化処理を行っています ■ ■ ■ ■   "},
      {0, 9, 0, "起動中です、初期化処理を行っています ■ ■ ■ ■   "},
      {0, 1, 1, "起動中です、初期化処理を行っています ■ □ □ □   【ソフトウェアモード】"},
      {0, 1, 3, "起動中です、初期化処理を行っています ■ □ □ □   【ソフトウェアモード】"},
      {1, 0, 0, "Starting up, running initialization ||||  "},
      {1, 3, 1, "Starting up, running initialization ///|  [Software Mode]"},
  };
  for (const Case& c : cases) {
    LanguageIndex = c.language;
    SoftModeFlag = c.soft;
    EXPECT_EQ(ComposeWindowCaption(c.step), c.caption) << c.language << " " << c.step << " " << c.soft;
  }
}

// A title may itself contain placeholders. "A<TITLE_PLUS>" with "+" becomes "A++", because the
// later pass also fills the inserted one, whereas an inserted <TITLE> stays as text since its pass
// is over.
TEST_F(WindowCaptionTest, TitleForm) {
  struct Case {
    int language;
    const char* title;
    const char* title_plus;
    const char* caption;
  } cases[] = {
      {0, "Demo", " Ver1", "Demo Ver1　 　 F4:画面変更 / F8:情報変更"},
      {1, "Demo", "", "Demo      F4:Change Display / F8:Change Info"},
      // The passes run in turn over the whole caption, but each only once.
      {0, "A<TITLE_PLUS>", "+", "A++　 　 F4:画面変更 / F8:情報変更"},
      {0, "<TITLE><SOFT>", "", "<TITLE>　 　 F4:画面変更 / F8:情報変更"},
  };
  for (const Case& c : cases) {
    LanguageIndex = c.language;
    SoftModeFlag = 1;  // never shown in the title form
    Game_Settings::SetString(0, c.title);
    Game_Settings::SetString(8, c.title_plus);
    EXPECT_EQ(ComposeWindowCaption(-1), c.caption) << c.title;
  }
}

TEST_F(WindowCaptionTest, UpdateSetsTheWindowCaption) {
  LanguageIndex = 0;
  Game_Settings::SetString(0, "Caption Game");
  UpdateWindowCaption(-1);
  EXPECT_EQ(platform::WindowCaption(), ComposeWindowCaption(-1));
  UpdateWindowCaption(2);
  EXPECT_EQ(platform::WindowCaption(), ComposeWindowCaption(2));
}

}  // namespace
