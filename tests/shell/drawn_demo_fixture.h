#pragma once
// Demo tests that compare what is drawn: a fresh 640 x 480 screen and only the
// project's Gothic font, so the pixels depend on no font of the machine; the fonts are
// given back when the test ends.

#include "base/start_up_values.h"
#include "platform/fonts.h"
#include "platform/fonts_testing.h"
#include "platform/graphics_testing.h"
#include "platform/system.h"
#include "support/text_fonts.h"

namespace shell_test {

template <class Base>
class DrawnDemoTest : public Base {
 protected:
  void SetUp() override {
    Base::SetUp();
    platform::SetScreenMode(640, 480);
    platform::testing::ResetGraphics();
    ScreenWidth = 640;
    ScreenHeight = 480;
    test_support::UseOnlyTheProjectGothicFont();
  }
  void TearDown() override {
    platform::DeleteAllFontHandles();
    platform::testing::RemoveAllPrivateFonts();
    platform::testing::HideSystemFonts(false);
    Base::TearDown();
  }
};

}  // namespace shell_test
