// F2: which text reaches the clipboard.
#include <gtest/gtest.h>

#include <string>

#include "pictures/game_picture_list.h"
#include "platform/dialogs.h"
#include "platform/input_testing.h"
#include "testplay/function_key_fixture.h"

namespace testplay_test {
namespace {

constexpr int kMouseX = 30, kMouseY = 20;

// A picture drawn at (10, 10) over 100 x 40 pixels, as the last frame left it.
Game_Picture Picture(int32_t number, bool string, int32_t drawn_opacity, int32_t x, const std::string& text) {
  Game_Picture p;
  p.number = number;
  p.hidden = 0;
  p.isString = string ? 1 : 0;
  p.xTarget = p.xStart = x;
  p.yTarget = p.yStart = 10;
  p.cellWidth = 100;
  p.cellHeight = 40;
  p.opacityTarget = p.opacityStart = 255;
  p.drawnOpacity = drawn_opacity;
  p.sourceName = text;
  p.textContext.sourceText = text;
  return p;
}

// Gives F2 five pictures that differ in one respect each: 3 is transparent, 4 is no string picture
// and 5 lies away from the mouse. Only 1 and 2 qualify, and 2 is the higher.
class ClipboardCopyTest : public FunctionKeyTest {
 protected:
  void SetUp() override {
    FunctionKeyTest::SetUp();
    SelectedText_to_ClipBoard_F2 = 1;
    // Highest number last: the copy takes the topmost that qualifies.
    PictureList.records = {Picture(1, true, 255, 10, "lowest"), Picture(2, true, 255, 10, "under"),
                           Picture(3, true, 0, 10, "transparent"), Picture(4, false, 255, 10, "image.png"),
                           Picture(5, true, 255, 300, "elsewhere")};
    PictureList.RebuildIndex();
    platform::testing::InjectMouseMove(kMouseX, kMouseY);
    Step();
    // The choice by position rests on this property, so it is checked first: picture 2 spans x 10
    // to 110 and y 10 to 50, around the mouse at (30, 20), while picture 5 starts at x 300.
    ASSERT_EQ(PictureList.records[1].GetProperty(8), 1);
    ASSERT_EQ(PictureList.records[4].GetProperty(8), 0);
    Screen.ChoiceTexts[0] = "North road";
    Screen.ChoiceTexts[9] = "Tenth line";
  }
};

TEST_F(ClipboardCopyTest, ChoiceLineUnderTheCursorElseTheTopmostVisibleStringPictureUnderTheMouse) {
  const struct {
    int32_t cursor;
    int32_t f2_setting;
    const char* copied;
  } cases[] = {
      {0, 1, "North road"}, {9, 1, "Tenth line"}, {-1, 1, "under"}, {10, 1, "under"}, {0, 2, "before"},
  };
  for (const auto& c : cases) {
    // Refilled for each case, so that text left by the case before cannot pass for a new copy.
    platform::SetClipboardText("before");
    // Cursors 0 and 9 pick a choice line; -1 and 10 lie outside the ten lines and fall back to the
    // pictures. With the setting at 2 even a valid cursor copies nothing.
    Screen.ChoiceCursor = c.cursor;
    SelectedText_to_ClipBoard_F2 = c.f2_setting;
    Press({key::kF2});
    EXPECT_EQ(platform::GetClipboardText(), c.copied) << c.cursor << " " << c.f2_setting;
  }
}

TEST_F(ClipboardCopyTest, NothingIsCopiedWhenNoStringPictureQualifies) {
  // Picture 1 would qualify by kind and position, so its opacity of 0 alone rules it out.
  PictureList.records.resize(1);
  PictureList.records[0].drawnOpacity = 0;
  PictureList.RebuildIndex();
  platform::SetClipboardText("before");
  Screen.ChoiceCursor = -1;
  Press({key::kF2});
  EXPECT_EQ(platform::GetClipboardText(), "before");
}

}  // namespace
}  // namespace testplay_test
