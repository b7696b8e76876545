// Layout of lines, sizes, spacing and alignment, from the layout pass's metrics and the
// positions a draw pass gives the platform.
#include <gtest/gtest.h>

#include "text_codes.h"
#include "text_fixture.h"

namespace {

using namespace text_test;

// Top reads the metrics a layout pass leaves in the context, while DrawPass returns what the draw
// pass sent to the platform. Both lay the text out first.
class TextLayoutTest : public TextTest {
 protected:
  // Top of `line` after a layout pass.
  int Top(const std::string& text, int line, bool choice = false) {
    Game_TextContext c = Context(text);
    c.choiceLayout = choice ? 1 : 0;
    c.Render(false, 0, 1, 1);
    // A line the layout did not record gives -1, so the expectation fails instead of reading past
    // the vector.
    return line < static_cast<int>(c.lineTops.size()) ? c.lineTops[line] : -1;
  }
  // x and y of each glyph one draw pass (after a layout pass) gives the platform.
  std::vector<platform::testing::DrawnText> DrawPass(Game_TextContext& c) {
    c.Render(false, 0, 1, 1);
    // Empties the log, so the list returned below holds the draw pass alone.
    Drawn();
    c.Render(true, 0, 1, 1);
    return Drawn();
  }
};

// Glyphs are placed from left to right with the height known so far. When c is reached the line is
// 40 high, so a 24-pixel glyph sits at 40 - 24 = 16, while a was already placed at 0.
TEST_F(TextLayoutTest, GlyphsAlignToTheTallestSoFarAndTheLayoutRecordsTheFullHeight) {
  Game_TextContext c = Context("a" + FontSize(40) + "b" + FontSize(24) + "c");
  const auto drawn = DrawPass(c);
  ASSERT_EQ(drawn.size(), 3u);
  EXPECT_EQ(drawn[0].y, 0);   // drawn while the line was 24 high: higher than b's bottom
  EXPECT_EQ(drawn[1].y, 0);
  EXPECT_EQ(drawn[2].y, 16);  // bottom-aligned to b
  EXPECT_EQ(drawn[1].x, Width("a", 24));
  EXPECT_EQ(drawn[2].x, Width("a", 24) + Width("b", 40));
  EXPECT_EQ(c.lineHeights[0], 40);
}

TEST_F(TextLayoutTest, LineSpacingFollowsTheSettingOrTheSpacingCodeScaledByTileSize) {
  struct Case {
    int tile;
    std::string prefix;
    int setting, expected;
  };
  // Spacing shrinks with tiles below 32 but does not grow above: 10 at tile 16 gives 10 x 16 / 32
  // = 5, and at tile 48 stays 10. The spacing code replaces the setting, and a negative one pulls
  // the next line up, here to 20.
  const Case cases[] = {
      {16, "", 6, 24 + 3},  {48, "", 6, 24 + 6},  {32, "", 10, 24 + 10},           {16, LineSpacing(10), 6, 24 + 5},
      {48, LineSpacing(10), 6, 24 + 10}, {48, LineSpacing(-4), 6, 24 - 4},
  };
  for (const Case& k : cases) {
    TileSize = k.tile;
    Game_Settings::SetByte(11, static_cast<int8_t>(k.setting));
    EXPECT_EQ(Top(k.prefix + "a\nb", 1), k.expected) << k.tile;
  }
}

TEST_F(TextLayoutTest, EmptyLinesTakeHeightExceptInAChoice) {
  Screen.ChoiceCount = 3;
  Game_TextContext normal = Context("a\n\nb");
  normal.Render(false, 0, 1, 1);
  EXPECT_EQ(normal.lineTops[2], 60);
  EXPECT_EQ(normal.lineHeights, (std::vector<int32_t>{24, 24, 24}));

  // The same text as a choice: the blank line has height 0 and adds no spacing, so the third line
  // starts at 24 + 6 = 30 instead of 60.
  Game_TextContext choice = Context("a\n\nb");
  choice.choiceLayout = 1;
  choice.Render(false, 0, 1, 1);
  EXPECT_EQ(choice.lineTops[2], 30);
  EXPECT_EQ(choice.lineHeights, (std::vector<int32_t>{24, 0, 24}));
  // With two choices, layout records two lines although the text has three.
  Screen.ChoiceCount = 2;
  choice.sourceText = "a\nb\nc";
  choice.Render(false, 0, 1, 1);
  EXPECT_EQ(choice.lineHeights.size(), 2u);
}

TEST_F(TextLayoutTest, LineFeedRulesFollowTheDataVersion) {
  struct Case {
    int version;
    std::string text;
    int line, expected;
  };
  const std::string set_y = FontSize(40) + "a" + FontSize(24) + SetY(100) + "b\nc";
  // At version 202, two line feeds before any glyph move the text down by one spacing of 6, not
  // two. Once a glyph has come, each feed moves it by 24 + 6.
  const Case cases[] = {
      {220, set_y, 1, 100 + 24 + 6},   // \ay[ starts the line's height afresh
      {219, set_y, 1, 100 + 40 + 6},
      {202, "\n\na", 2, 6},            // no glyph yet: line feeds add only spacing
      {203, "\n\na", 2, 24 + 24 + 6},  // empty lines are a font size high
      {202, "x\n\na", 2, 30 + 30},
  };
  for (const Case& k : cases) {
    Game_Settings::SetValue(kSettingValueDataVersion, static_cast<int16_t>(k.version));
    EXPECT_EQ(Top(k.text, k.line), k.expected) << k.version << " " << k.line;
  }
}

// Without the speed code the same two line feeds give a top of 6 in this version; with it the top
// is 30. The glyph's y must equal the recorded top, or the two passes would disagree about where
// lines start.
TEST_F(TextLayoutTest, ASpeedCodeCountsAsAGlyphInBothPassesOfOldData) {
  Game_Settings::SetValue(kSettingValueDataVersion, 202);
  Game_TextContext c = Context(Speed(100) + "\n\na");
  const auto drawn = DrawPass(c);
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(c.lineTops[2], 30);
  EXPECT_EQ(drawn[0].y, 30);
}

TEST_F(TextLayoutTest, CentredAndRightAlignedLinesShiftByTheRecordedEnds) {
  Game_TextContext c = Context("abcd\n" + Centre() + "ab\n" + Right() + "ab");
  const auto drawn = DrawPass(c);
  // Four glyphs, then two, then two: index 4 starts the centred line and index 6 the right-aligned
  // one. Centring takes half of the difference in width, right alignment all of it.
  ASSERT_EQ(drawn.size(), 8u);
  const int difference = Width("abcd", 24) - Width("ab", 24);
  EXPECT_EQ(drawn[0].x, 0);
  EXPECT_EQ(drawn[4].x, difference / 2);
  EXPECT_EQ(drawn[6].x, difference);
}

TEST_F(TextLayoutTest, CharacterSpacingAndTheLetterSpacingSetting) {
  struct Case {
    std::string text;
    int letter_byte, expected;
  };
  // A positive spacing code tightens the text and a negative one widens it. The setting also
  // tightens: a value of 2 takes 1 pixel off a one-byte letter and 2 off a longer one, on top of
  // the code's own 4 in the second case.
  const Case cases[] = {
      {CharSpacing(4) + "ab", 0, Width("a", 24) - 4},
      {CharSpacing(4) + "ab", 2, Width("a", 24) - 4 - 1},
      {"漢字", 2, Width("漢", 24) - 2},  // two bytes or more count double
      {CharSpacing(-6) + "ab", 0, Width("a", 24) + 6},
  };
  for (const Case& k : cases) {
    Game_Settings::SetByte(10, static_cast<int8_t>(k.letter_byte));
    Game_TextContext c = Context(k.text);
    const auto drawn = DrawPass(c);
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[1].x, k.expected) << k.letter_byte;
  }
}

TEST_F(TextLayoutTest, AnOutlinedSpaceAdvancesTwoMoreAndOutlinedLettersDoNot) {
  Game_TextContext space = Context(OutlineOn() + " b");
  auto drawn = DrawPass(space);
  ASSERT_EQ(drawn.size(), 2u);
  // Widths are measured with the outlined font handle, the one drawn with, so the extra 2 is what
  // the renderer itself adds for a space.
  EXPECT_EQ(drawn[1].x, Width(" ", 24, 1) + 2);

  Game_TextContext letters = Context(OutlineOn() + "ab");
  drawn = DrawPass(letters);
  ASSERT_EQ(drawn.size(), 2u);
  EXPECT_EQ(drawn[1].x, Width("a", 24, 1));
}

TEST_F(TextLayoutTest, AShadowIsDrawnFirstShiftedInItsOwnColour) {
  // Fills types 0 to 11 so that the colours land at type 12: colour 0 is red, 1 green and 2 blue,
  // which tells apart the text, outline and shadow colours below.
  for (int t = 0; t < 12; ++t) database_test::AddType(SystemDatabase, {}, 0);
  database_test::AddType(SystemDatabase, {1000, 1001, 1002}, 3, "colours");
  SystemDatabase.SetInt(12, 0, 0, 200);
  SystemDatabase.SetInt(12, 1, 1, 200);
  SystemDatabase.SetInt(12, 2, 2, 200);
  SystemState.TextShadowOffset = 3;
  Game_TextContext c = Context("a" + ShadowOff() + "b" + ShadowColour(2) + OutlineColour(1) + ShadowOn() + "c");
  const auto drawn = DrawPass(c);
  // The order is a's shadow, a, b without a shadow, c's shadow, then c. No shadow colour is set
  // before a, so its shadow is black.
  ASSERT_EQ(drawn.size(), 5u);  // the default offset draws a shadow from the start
  const uint32_t black = platform::ColorOf(0, 0, 0), blue = platform::ColorOf(0, 0, 200);
  EXPECT_EQ(drawn[0].x, 3);
  EXPECT_EQ(drawn[0].y, 3);
  EXPECT_EQ(drawn[0].color, black);
  EXPECT_EQ(drawn[1].color, platform::ColorOf(200, 0, 0));
  EXPECT_EQ(drawn[2].text, "b");
  EXPECT_EQ(drawn[3].color, blue);
  // A shadow's edge takes the shadow colour too, while the glyph over it keeps the outline colour.
  EXPECT_EQ(drawn[3].edge_color, blue);
  EXPECT_EQ(drawn[3].x - drawn[4].x, 3);
  EXPECT_EQ(drawn[4].edge_color, platform::ColorOf(0, 200, 0));
  SystemState.TextShadowOffset = 0;
  // The context is used again with a new text; DrawPass lays it out afresh, so the old metrics do
  // not matter.
  c.sourceText = ShadowOn() + "d";
  EXPECT_EQ(DrawPass(c)[0].x, 1);  // at least one pixel
}

}  // namespace
