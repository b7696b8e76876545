// Damaged escaped text: every pass ends, reads nothing outside the text and keeps its
// values bounded where they index.
#include <gtest/gtest.h>

#include "text_codes.h"
#include "text_fixture.h"

namespace {

using namespace text_test;

class TextDamagedTest : public TextTest {
 protected:
  void SetUp() override {
    TextTest::SetUp();
    FontCache.IconHandles = {0, platform::MakeScreen(8, 8, true)};
    FontCache.IconWidths.assign(10000, 8);
    FontCache.IconHeights.assign(10000, 8);
  }
  // Layout and draw passes at several reveals and transforms.
  static void AllPasses(const std::string& text) {
    Game_TextContext c = Context(text, false);
    for (const double angle : {0.0, 0.4})
      for (const double revealed : {0.0, 3.0, 1e6}) {
        c.Render(false, angle, 1, 1);
        c.revealed = revealed;
        c.Render(true, angle, 1.5, 0.5);
        ASSERT_LE(c.readPos, static_cast<int>(text.size()));
        ASSERT_GE(c.readPos, 0);
      }
  }
};

TEST_F(TextDamagedTest, TextsCutAtEveryByteEndTheirPasses) {
  for (const std::string& text : escaped_text_writer::DamagedTexts()) AllPasses(text);
  const std::string whole = "a" + Colour(3) + Ruby("漢", "かん") + Icon(1) + Image("x.png") + "é" + OutlineSize(2) +
                            FontSize(30) + Speed(9) + LineSpacing(-3) + "\nb";
  for (size_t cut = 0; cut <= whole.size(); ++cut) AllPasses(whole.substr(0, cut));
  TakeReportedErrorsForTest();
}

TEST_F(TextDamagedTest, MalformedSequencesAreSteppedOverOrEndThePass) {
  struct Case {
    std::string text, shown;
  };
  using escaped_text_writer::Damage;
  using escaped_text_writer::Damaged;
  const std::string neg = std::string(3, '\x05');
  const Case cases[] = {
      {Damaged(Damage::kCutAfterCode), "A"},  // a cut sequence ends the pass
      {Damaged(Damage::kLengthZero), "A"},
      {Damaged(Damage::kLengthOne), "A"},
      {Damaged(Damage::kUnknownCode), "AB"},
      {Damaged(Damage::kShortKnownCode), "AB"},
      {Damaged(Damage::kLowDigits), "AB"},  // a negative icon
      {"a" + Seq(35, neg.substr(0, 2) + '\x01') + " b", "a b"},  // negative outline size
      {"a" + Seq(17, "\xF0\x01") + "b", "ab"},                  // font slot far out of range
      {Damaged(Damage::kLeadByteAtEnd), Damaged(Damage::kLeadByteAtEnd)},
  };
  for (const Case& k : cases) {
    Game_TextContext c = Context(k.text);
    c.Render(false, 0, 1, 1);
    Drawn();
    c.Render(true, 0, 1, 1);
    EXPECT_EQ(DrawnTexts(), k.shown) << testing::PrintToString(k.text);
    EXPECT_GE(c.outlineSize, 0);
    EXPECT_LE(c.outlineSize, 9);
    EXPECT_GE(c.fontSlot, 0);
    EXPECT_LE(c.fontSlot, 3);
  }
  // The negative icon neither drew nor moved the cursor.
  Game_TextContext icon = Context("a" + Seq(22, neg) + "b");
  icon.Render(true, 0, 1, 1);
  const auto drawn = Drawn();
  ASSERT_EQ(drawn.size(), 2u);
  EXPECT_EQ(drawn[1].x, Width("a", 24));
}

TEST_F(TextDamagedTest, HugeMovesAndSizesStayInRange) {
  std::string text;
  for (int i = 0; i < 2000; ++i) text += Seq(24, "\xFF\xFF\x01") + Seq(37, "\xFF\xFF\xFF") + Icon(1);
  text += Seq(23) + "x]" + Seq(4, "\xFF\xFF\x01") + "\n" + Seq(3, "\xFF\xFF\x01") + "a";
  AllPasses(text);
  SystemState.SystemValue23 = 2000000000;
  AllPasses(Ruby("a", "b"));
  TakeReportedErrorsForTest();
}

// A text picture may be zoomed to any size: a centred or right-aligned line's shift
// stays an int.
TEST_F(TextDamagedTest, AlignedLinesUnderAHugeZoomStayInRange) {
  for (const std::string& text : {"wide line\n" + Centre() + "a", "wide line\n" + Right() + "a"}) {
    Game_TextContext c = Context(text, false);
    c.Render(false, 0, 1, 1);
    c.revealed = 1e6;
    c.Render(true, 0, 1e9, 1);
    c.Render(true, 0.4, -1e9, 1);
    EXPECT_EQ(c.readPos, static_cast<int>(text.size()));
  }
}

}  // namespace
