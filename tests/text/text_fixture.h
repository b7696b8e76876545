#pragma once
// Shared set-up of the text tests: only the project's Gothic font is registered and it
// stands in every slot; a 640 x 480 screen of scale 1 with 32-pixel tiles; reports are
// silent (no scene runs) but still seen by the tests; the platform's text log runs.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/error_report.h"
#include "base/shell_globals.h"
#include "base/start_up_values.h"
#include "data/database_builders.h"
#include "data/game_settings.h"
#include "interpreter/game_variable_store.h"
#include "platform/fonts.h"
#include "platform/fonts_testing.h"
#include "platform/graphics.h"
#include "platform/graphics_testing.h"
#include "state/game_screen.h"
#include "state/game_system_state.h"
#include "support/text_fonts.h"
#include "text/game_font_cache.h"
#include "text/game_text_context.h"

namespace text_test {

class TextTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    test_support::UseOnlyTheProjectGothicFont();
  }
  static void TearDownTestSuite() {
    platform::testing::RemoveAllPrivateFonts();
    platform::testing::HideSystemFonts(false);
  }

  void SetUp() override {
    platform::testing::ResetGraphics();
    platform::SetScreenMode(640, 480);
    ScreenWidth = 640;
    ScreenHeight = 480;
    ScreenScale = 1;
    TileSize = 32;
    FrameFactor = 1;
    SoftModeFlag = 0;
    Game_Settings::SetDefaults();
    Game_Settings::SetValue(kSettingValueDataVersion, 231);
    database_test::ResetGlobalDatabases();
    Screen = Game_Screen();
    Screen.OsVersion.PlatformId = 2;
    SystemState.SystemFontSize = 24;
    SystemState.SystemValue23 = 10;
    SystemState.TextShadowOffset = 0;
    SystemState.FontThickness = 5;
    SystemState.PictureTextSpeed = 1000000;
    VariableStore.System = &SystemState;
    test_support::GiveEveryFontSlotTheProjectGothic();
    TakeReportedErrorsForTest();
    platform::testing::StartTextLog();
  }
  void TearDown() override {
    platform::testing::StopTextLog();
    FontCache.IconHandles.clear();
    FontCache.IconWidths.clear();
    FontCache.IconHeights.clear();
    FontCache.TextScale = 100;
    Game_Settings::SetDefaults();
    platform::DeleteAllFontHandles();
    FontCache = Game_FontCache();
    Screen = Game_Screen();
    platform::testing::ResetGraphics();
  }

  // The handle the renderer uses for slot 0 at a pixel size, plain outline.
  static int Handle(int pixels, int outline = 0) {
    return FontCache.GetHandle(0, pixels, 5, outline, FontCache.QualityIndex);
  }
  static int Width(const std::string& text, int pixels, int outline = 0) {
    return platform::GetFontStringWidthN(text, text.size(), Handle(pixels, outline));
  }

  // A context with `text`, fully revealed unless told otherwise.
  static Game_TextContext Context(const std::string& text, bool reveal_all = true) {
    Game_TextContext c;
    c.sourceText = text;
    c.revealAllOnReset = reveal_all ? 1 : 0;
    return c;
  }

  static std::vector<platform::testing::DrawnText> Drawn() { return platform::testing::TakeTextLog(); }
  static std::string DrawnTexts() {
    std::string s;
    for (const auto& d : platform::testing::TakeTextLog()) s += d.text;
    return s;
  }
};

}  // namespace text_test
