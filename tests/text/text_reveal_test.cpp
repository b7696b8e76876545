// Reveal and stepping of the renderer's draw pass, read from the platform's text log.
#include <gtest/gtest.h>

#include "text_codes.h"
#include "text_fixture.h"

namespace {

using namespace text_test;

class TextRevealTest : public TextTest {
 protected:
  // The glyphs one draw pass shows with `revealed` units.
  std::string Shown(Game_TextContext& c, double revealed) {
    c.Render(true, 0, 1, 1);  // resets on a new text
    c.revealed = revealed;
    Drawn();
    c.Render(true, 0, 1, 1);
    return DrawnTexts();
  }
};

TEST_F(TextRevealTest, OneByteCharactersCountOneAndLongerOnesTwo) {
  Game_TextContext c = Context("aé漢b", false);
  const std::pair<double, const char*> cases[] = {{0, ""},      {1, "a"},      {2, "a"},         {3, "aé"},
                                                  {4.9, "aé"}, {5, "aé漢"}, {6, "aé漢b"}};
  for (const auto& [revealed, shown] : cases) EXPECT_EQ(Shown(c, revealed), shown) << revealed;
}

TEST_F(TextRevealTest, APauseTakesEffectWithTheNextUnitAndDoesNotTriggerAgain) {
  Game_TextContext c = Context("ab" + Pause() + "c", false);
  EXPECT_EQ(Shown(c, 2), "ab");
  EXPECT_EQ(c.pauseFrames, 0);
  EXPECT_EQ(Shown(c, 3), "ab");
  EXPECT_EQ(c.pauseFrames, 16);
  EXPECT_EQ(c.pausePos, 6);
  c.revealed = 10;
  c.Render(true, 0, 1, 1);
  EXPECT_EQ(DrawnTexts(), "ab");  // still paused
  c.pauseFrames = 0;
  c.Render(true, 0, 1, 1);
  EXPECT_EQ(DrawnTexts(), "abc");
  EXPECT_EQ(c.pauseFrames, 0);
}

TEST_F(TextRevealTest, AKeyWaitStopsDrawPassesUntilClearedAndOnlyThere) {
  Game_TextContext c = Context("a" + KeyWait() + "b");
  c.Render(false, 0, 1, 1);
  EXPECT_EQ(c.keyWait, 0);  // a layout pass does not wait
  c.Render(true, 0, 1, 1);
  EXPECT_EQ(DrawnTexts(), "a");
  EXPECT_EQ(c.keyWait, 1);
  EXPECT_EQ(c.waitPos, 4);
  c.Render(true, 0, 1, 1);
  EXPECT_EQ(DrawnTexts(), "a");
  c.keyWait = 0;
  c.Render(true, 0, 1, 1);
  EXPECT_EQ(DrawnTexts(), "ab");
  EXPECT_EQ(c.keyWait, 0);

  Game_TextContext choice = Context("a" + KeyWait() + "b");
  choice.choiceLayout = 1;
  choice.Render(true, 0, 1, 1);
  EXPECT_EQ(DrawnTexts(), "ab");
  EXPECT_EQ(choice.keyWait, 0);
}

TEST_F(TextRevealTest, InstantTextRevealsUpToTheCodeThatEndsIt) {
  Game_TextContext c = Context(InstantOn() + "abc" + InstantOff() + "de", false);
  EXPECT_EQ(Shown(c, 0), "");  // the code itself waits for its unit
  // The end code raises the reveal once more, so it takes effect with "d".
  EXPECT_EQ(Shown(c, 1), "abcd");
  EXPECT_EQ(c.revealed, 4.0);
  EXPECT_EQ(Shown(c, 5), "abcde");
}

TEST_F(TextRevealTest, TheFirstSpeedCodeCapsTheRevealSpeedByItsPosition) {
  struct Case {
    int position, frame_factor;
    double speed, expected;
  };
  const Case cases[] = {{3, 1, 240, 120}, {100, 1, 240, 240}, {3, 2, 240, 60}, {0, 1, 240, 30}, {0, 4, 240, 7}};
  for (const Case& k : cases) {
    FrameFactor = k.frame_factor;
    Game_TextContext c = Context(std::string(static_cast<size_t>(k.position), 'x') + Speed(500));
    c.revealSpeed = k.speed;
    c.Render(false, 0, 1, 1);
    EXPECT_EQ(c.revealSpeed, k.expected) << k.position << " " << k.frame_factor;
  }
}

TEST_F(TextRevealTest, SpeedCodesSetTheSpeedInDrawPassesOnly) {
  SystemState.PictureTextSpeed = 77;
  Game_TextContext c = Context("a" + Speed(500) + "b" + Speed(0) + "c");
  c.revealSpeed = 1000;
  c.Render(false, 0, 1, 1);
  EXPECT_EQ(c.revealSpeed, 60.0);  // only the cap of the reset
  c.Render(true, 0, 1, 1);
  EXPECT_EQ(c.revealSpeed, 77.0);  // 0 means the default speed
}

}  // namespace
