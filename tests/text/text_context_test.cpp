/*
 * Checks a text context's own calculations: font size limits, line metrics, measured size, the
 * colour table and copying. The tests start from the globals that TextTest::SetUp stores, change
 * the ones under test, then call the context directly and read its public fields. Where a table or
 * metric has to exist first, a layout pass, Render with false, fills it.
 */
#include <gtest/gtest.h>

#include "text_codes.h"
#include "text_fixture.h"

namespace {

using namespace text_test;

class TextContextTest : public TextTest {};

// The old-platform replacements depend on the scale: 22 becomes 21 at scale 1 but stays 22 at
// scale 2. Limits hold there too, so size 3 at scale 1 and version 220 gives 4.
TEST_F(TextContextTest, NormaliseFontSizeClampsByScaleVersionAndMapsOldPlatformSizes) {
  struct Case {
    int scale, version, platform_id, size, expected;
  };
  const Case cases[] = {
      // Scale 1: minimum 7 and a cap of 128 below 220, minimum 4 from 220.
      {1, 219, 2, 3, 7}, {1, 220, 2, 3, 4}, {1, 219, 2, 200, 128}, {1, 220, 2, 200, 128},
      {1, 220, 2, 22, 22}, {1, 220, 2, 8, 8}, {1, 219, 2, 100, 100},
      // Old platforms lack some sizes.
      {1, 220, 1, 22, 21}, {1, 220, 1, 8, 7}, {1, 219, 1, 11, 9}, {1, 220, 1, 26, 25}, {1, 220, 1, 3, 4},
      // Scale 2: 80 first below 220, then at most 64; minimum 2.
      {2, 219, 2, 200, 64}, {2, 220, 2, 200, 64}, {2, 219, 2, 70, 64}, {2, 220, 2, 1, 2}, {2, 219, 2, -5, 2},
      {2, 220, 2, 5, 5}, {2, 220, 1, 5, 6}, {2, 220, 1, 4, 3}, {2, 219, 1, 9, 8}, {2, 220, 1, 13, 12},
      {2, 220, 1, 22, 22},
  };
  for (const Case& c : cases) {
    // Scale, version and platform are read from globals, not passed in, so a case must set all
    // three or it would run with values left by the one before.
    ScreenScale = c.scale;
    Game_Settings::SetValue(kSettingValueDataVersion, static_cast<int16_t>(c.version));
    Screen.OsVersion.PlatformId = c.platform_id;
    EXPECT_EQ(NormaliseFontSize(c.size), c.expected)
        << "scale " << c.scale << " version " << c.version << " platform " << c.platform_id << " size " << c.size;
  }
}

TEST_F(TextContextTest, RecordLineMetricsOnALaterLineFillsTheEarlierOnesWithZero) {
  Game_TextContext c;
  c.layoutScale = 4;
  c.lineIndex = 5;
  c.cursorX = 81;
  c.cursorY = 120;
  c.RecordLineMetrics(30);
  for (const auto* v : {&c.lineWidths, &c.lineTops, &c.lineHeights, &c.lineEndX}) {
    // Line index 5 needs entries 0 to 5. The assertion leaves the test before a shorter vector
    // could be indexed.
    ASSERT_EQ(v->size(), 6u);
    for (int i = 0; i < 5; ++i) EXPECT_EQ((*v)[i], 0);
  }
  EXPECT_EQ(c.lineWidths[5], 40);  // 81 x 2 / 4, truncated
  EXPECT_EQ(c.lineEndX[5], 81);
  // The top follows the same rule as the width: 120 x 2 / 4.
  EXPECT_EQ(c.lineTops[5], 60);
  EXPECT_EQ(c.lineHeights[5], 30);
  EXPECT_EQ(c.maxLineWidth, 40);
  EXPECT_EQ(c.maxLineEndX, 81);

  // A narrower cursor keeps the width and end but always sets top and height.
  c.cursorX = 10;
  // The new width would be 10 x 2 / 4 = 5, below the recorded 40, so 40 stays; the top becomes 8 x
  // 2 / 4 = 4.
  c.cursorY = 8;
  c.RecordLineMetrics(12);
  EXPECT_EQ(c.lineWidths[5], 40);
  EXPECT_EQ(c.lineEndX[5], 81);
  EXPECT_EQ(c.lineTops[5], 4);
  EXPECT_EQ(c.lineHeights[5], 12);
}

TEST_F(TextContextTest, MeasureGivesTheWidestLineAndTheBottomOfTheLowest) {
  // Starting at -1 shows that Measure writes both results even for an empty text.
  int width = -1, height = -1;
  Game_TextContext empty;
  empty.Measure(width, height);
  EXPECT_EQ(width, 0);
  EXPECT_EQ(height, 0);

  Game_TextContext c = Context("ab\n" + FontSize(40) + "abc");
  // No Render comes first, so Measure has to lay the text out itself.
  c.Measure(width, height);
  EXPECT_EQ(width, std::max(Width("ab", 24), Width("abc", 40)));
  // The second line starts below the first (24) and its spacing (6), and is 40 high.
  EXPECT_EQ(height, 24 + 6 + 40);
}

TEST_F(TextContextTest, ColourTableComesFromTheSystemDatabaseWithNegativesAsZero) {
  // Types are numbered in the order they are added, so twelve empty ones put the colours at type
  // 12.
  database_test::AddType(SystemDatabase, {}, 0);  // types 0..11 without colours
  for (int t = 1; t < 12; ++t) database_test::AddType(SystemDatabase, {}, 0);
  database_test::AddType(SystemDatabase, {1000, 1001, 1002}, 2, "colours");
  SystemDatabase.SetInt(12, 0, 0, 255);
  SystemDatabase.SetInt(12, 0, 1, -40);
  SystemDatabase.SetInt(12, 0, 2, 16);
  // Above the range, 300 comes out as 255 in the check of colour 1, whose unset fields count as 0.
  SystemDatabase.SetInt(12, 1, 1, 300);

  Game_TextContext c = Context("a");
  c.Render(false, 0, 1, 1);
  ASSERT_EQ(c.colours.size(), 2u);
  EXPECT_EQ(c.rebuildColours, 0);
  EXPECT_EQ(c.ColourByIndex(0), platform::ColorOf(255, 0, 16));
  EXPECT_EQ(c.ColourByIndex(1), platform::ColorOf(0, 255, 0));
  EXPECT_EQ(c.ColourByIndex(-1), platform::ColorOf(0, 0, 0));
  EXPECT_EQ(c.ColourByIndex(2), platform::ColorOf(0, 0, 0));

  // Without the type every colour is black; the table is rebuilt only when asked.
  database_test::ResetGlobalDatabases();
  // rebuildColours is 0 after the first pass, so the two old entries outlive the reset of the
  // database.
  c.Render(false, 0, 1, 1);
  EXPECT_EQ(c.colours.size(), 2u);
  c.rebuildColours = 1;
  c.Render(false, 0, 1, 1);
  EXPECT_TRUE(c.colours.empty());
  EXPECT_EQ(c.ColourByIndex(0), platform::ColorOf(0, 0, 0));
}

TEST_F(TextContextTest, CopiesAreDeepAndConstructionSetsTheDefaultFont) {
  // Type and thickness are first set to something else, so the checks below pass only if
  // construction changes them.
  platform::SetDefaultFontType(platform::kFontTypeNormal);
  platform::SetDefaultFontThickness(2);
  Game_TextContext a = Context("ab");
  EXPECT_EQ(platform::GetDefaultFontType(), platform::kFontTypeAntialiasing8x8);
  EXPECT_EQ(platform::GetDefaultFontThickness(), 5);
  EXPECT_EQ(a.fontSize, 24);
  EXPECT_EQ(a.revealSpeed, 240.0);
  EXPECT_EQ(a.layoutScale, 1);
  EXPECT_EQ(a.outlineColourIndex, -1);
  EXPECT_EQ(a.shadowColourIndex, -1);
  // The layout pass gives lineWidths its entry 0, which the lines below index.
  a.Render(false, 0, 1, 1);
  Game_TextContext b = a;
  b.lineWidths[0] = 999;
  b.sourceText = "x";
  EXPECT_NE(a.lineWidths[0], 999);
  EXPECT_EQ(a.sourceText, "ab");
  // Assignment is checked as well as copy construction: the 999 written into b must now arrive in
  // a.
  a = b;
  EXPECT_EQ(a.lineWidths[0], 999);
}

}  // namespace
