// Drawn text compared with reviewed images.
#include <gtest/gtest.h>

#include "support/golden_images.h"
#include "text_codes.h"
#include "text_fixture.h"

namespace {

using namespace text_test;

// Draw does the work for the tests: it renders one text to an off-screen picture and returns the
// result of the comparison, which is an empty string on a match.
class TextGoldenTest : public TextTest {
 protected:
  void SetUp() override {
    // This must come first, since it resets the databases and the shadow offset that the lines
    // below fill in.
    TextTest::SetUp();
    // Colours 0..13: white, then a few bright ones; 13 is the ruby colour.
    for (int t = 0; t < 12; ++t) database_test::AddType(SystemDatabase, {}, 0);
    database_test::AddType(SystemDatabase, {1000, 1001, 1002}, 14, "colours");
    const int rgb[14][3] = {{255, 255, 255}, {255, 220, 80}, {40, 40, 160}, {120, 255, 160}, {0, 0, 0},
                            {0, 0, 0},       {0, 0, 0},      {0, 0, 0},     {0, 0, 0},       {0, 0, 0},
                            {0, 0, 0},       {0, 0, 0},      {0, 0, 0},     {255, 160, 200}};
    for (int i = 0; i < 14; ++i)
      for (int f = 0; f < 3; ++f) SystemDatabase.SetInt(12, i, f, rgb[i][f]);
    SystemState.TextShadowOffset = 2;
    icon_ = platform::MakeScreen(12, 12, true);
    std::vector<uint32_t> pixels(144);
    // Diagonal stripes two pixels wide: at x 0, y 0 the sum is 0 and gives the first colour, at x
    // 2, y 1 it is 3 and gives the second.
    for (int i = 0; i < 144; ++i) pixels[i] = (i % 12 + i / 12) % 4 < 2 ? 0xFF30C0F0u : 0xFF2060A0u;
    platform::testing::WriteImagePixels(icon_, pixels);
    FontCache.IconHandles = {0, icon_};
    // The sizes are kept apart from the picture, so 12 here has to match the 12 x 12 screen made
    // above.
    FontCache.IconWidths.assign(10000, 12);
    FontCache.IconHeights.assign(10000, 12);
  }

  // Lays the text out, then draws it on a grey screen of the size.
  std::string Draw(const std::string& name, const std::string& text, int width, int height, float x, float y,
                   double angle = 0, double zoom_x = 1, double zoom_y = 1) {
    const int screen = platform::MakeScreen(width, height, false);
    platform::SetDrawTarget(screen);
    platform::SetBlendMode(platform::kBlendNone, 255);
    // The background is written with blending off; alpha blending is then switched on so that
    // glyph edges mix with this grey.
    platform::DrawBox(0, 0, width, height, platform::ColorOf(60, 60, 70), true);
    platform::SetBlendMode(platform::kBlendAlpha, 255);
    platform::SetDrawMode(platform::kDrawBilinear);
    Game_TextContext c = Context(text);
    c.originX = x;
    c.originY = y;
    // Alignment uses line ends recorded by a layout pass, so this goes before the draw. Angle and
    // zoom are given to the draw pass alone.
    c.Render(false, 0, 1, 1);
    c.Render(true, angle, zoom_x, zoom_y);
    return test_support::CompareWithGolden(name, platform::testing::ReadImagePixels(screen), width, height);
  }

  int icon_ = -1;
};

// Starts with the shadow off because a non-zero offset in the system state draws one from the
// first glyph. The second line has its own text, outline and shadow colours (3, 2 and 4), and its
// outline size changes just before "edge".
const std::string kTwoLines = ShadowOff() + "Text " + Colour(1) + FontSize(32) + "大きい" + Colour(0) + FontSize(20) + " small\n" +
                              OutlineOn() + OutlineColour(2) + ShadowOn() + ShadowColour(4) + Colour(3) +
                              "かな漢字 " + OutlineSize(3) + "edge";

TEST_F(TextGoldenTest, TwoLinesWithColoursSizesOutlineAndShadow) {
  EXPECT_EQ(Draw("text_two_lines", kTwoLines, 300, 80, 6, 4), "");
}

TEST_F(TextGoldenTest, CentredAndRightAlignedLinesWithRubyAndIcons) {
  // The first line is the longest, which leaves the other two room to shift.
  const std::string text = "First line, the longest\n" + Centre() + Ruby("漢字", "かんじ") + " and " +
                           Icon(1) + "\n" + Right() + Ruby("字", "じ") + "end" + Icon(1);
  EXPECT_EQ(Draw("text_aligned_ruby", text, 320, 100, 4, 10), "");
}

TEST_F(TextGoldenTest, TurnedAndZoomedAsAStringPictureDrawsIt) {
  // The two zooms differ, so exchanging the axes would change the picture.
  EXPECT_EQ(Draw("text_turned", kTwoLines + Icon(1), 320, 240, 30, 20, 0.35, 1.3, 1.1), "");
}

}  // namespace
