// Show, move and string show over running motions: what each command takes as the state
// shown now, and what it starts from.
#include <climits>

#include "base/start_up_values.h"
#include "map/game_map.h"
#include "picture_command_args.h"
#include "picture_fixture.h"
#include "pictures/picture_motion.h"

namespace picture_test {
namespace {

using picture_motion::ColourTerm;
using picture_motion::ShownValue;

// Runs Show, Move, ShowText and MoveFourCorner on pictures and checks the start and target fields
// they leave behind. A command takes its target from its arguments and its start from the values
// shown at that moment, which follow from the old start, target, remainingFrames and
// durationFrames. The tests set remainingFrames by hand instead of letting frames pass. The map
// scroll is global state that shifts pictures following the map, so it is zeroed before and after
// each test.
class PictureMotionTest : public PictureTest {
 protected:
  void SetUp() override {
    PictureTest::SetUp();
    FrameFactor = 1;
    Map.ScrollX = Map.ScrollY = 0;
    File("a.png", Png(64, 32));
    File("b.png", Png(10, 10));
  }
  void TearDown() override {
    Map.ScrollX = Map.ScrollY = 0;
    PictureTest::TearDown();
  }

  // A picture half-way through a 20-frame motion: opacity 0 -> 200, x 0 -> 100.
  Game_Picture& HalfMoved() {
    Game_Picture& p = Add(1);
    Show(p, {.source = "a.png", .opacity = 0});
    Move(p, {.x = 100, .opacity = 200, .duration = 20});
    p.remainingFrames = 10;
    return p;
  }
};

TEST(PictureMotionValues, ShownValuesAndColourTerms) {
  // The way still to go is taken off the target: 200 - (200 - 0) * 9 / 20 = 110.
  EXPECT_DOUBLE_EQ(ShownValue(200.0, 0.0, 9, 20), 110.0);
  EXPECT_DOUBLE_EQ(ShownValue(200.0, 0.0, 0, 20), 200.0);
  // A save may hold a running motion of duration 0.
  EXPECT_EQ(ShownValue(200, 0, 5, 0), -800);
  // The exact result lies far below the int range, so the difference must be computed in a wider
  // type and the result clamped.
  EXPECT_EQ(ShownValue(INT_MAX, INT_MIN, 3, 1), INT_MIN);
  // The distance from 100 percent is scaled to 255 and truncated toward zero: 150 gives 127.5 and
  // so 127, 50 gives -127.
  for (const auto& [percent, term] : {std::pair{200, 255}, {150, 127}, {100, 0}, {50, -127}, {0, -255}}) {
    EXPECT_EQ(ColourTerm(percent), term) << percent;
  }
  EXPECT_EQ(ColourTerm(200, 510), 510);
  EXPECT_EQ(picture_motion::SaturatingInt(1e300), INT_MAX);
}

TEST_F(PictureMotionTest, NewPictureFadesInWhereItStands) {
  Game_Picture& p = Add(1);
  // A new picture has no earlier angle, so kKeep gives 0. Position and zoom start at their
  // targets, which leaves the opacity as the value that changes over the 30 frames.
  Show(p, {.source = "a.png", .x = 50, .y = 60, .duration = 30, .zoomX = 150, .angle = kKeep});
  EXPECT_EQ(p.hidden, 0);
  EXPECT_EQ(p.opacityStart, 0);
  EXPECT_EQ(p.opacityTarget, 255);
  EXPECT_EQ(p.xStart, 50);
  EXPECT_EQ(p.xTarget, 50);
  EXPECT_EQ(p.yStart, 60);
  EXPECT_EQ(p.zoomXStart, 150);
  EXPECT_EQ(p.angleStart, 0);
  EXPECT_EQ(p.remainingFrames, 30);
  EXPECT_EQ(p.durationFrames, 30);
  EXPECT_EQ(p.cellWidth, 64);
}

TEST_F(PictureMotionTest, MoveCarriesTheOpacityOnAndShowFadesAgain) {
  Game_Picture& moved = HalfMoved();
  Move(moved, {.x = 0, .opacity = 255, .duration = 5});
  // The new command counts one more frame as passed, so 9 of 20 remain: 200 - 200 * 9 / 20 = 110,
  // and for x 100 - 100 * 9 / 20 = 55.
  EXPECT_EQ(moved.opacityStart, 110);
  EXPECT_EQ(moved.xStart, 55);

  Game_Picture& shown = HalfMoved();
  Show(shown, {.source = "a.png", .duration = 5});
  EXPECT_EQ(shown.opacityStart, 0);
  EXPECT_EQ(shown.xStart, 55);
}

TEST_F(PictureMotionTest, RelativePositionsAddToTheReachedStart) {
  Game_Picture& p = HalfMoved();
  Move(p, {.x = 10, .duration = 5, .relative = true});
  // The offset is added to the reached position, 55 + 10, not to the old target of 100.
  EXPECT_EQ(p.xTarget, 65);

  // A string show: the target is relative, the start is the bare point.
  p.remainingFrames = 0;
  p.xTarget = 100;
  p.yTarget = 50;
  p.ShowText(10, 0, 1, 255, 0, 20, 100, 100, 0, 0, kNeutralColour, 0, true, "abc");
  EXPECT_EQ(p.xTarget, 110);
  EXPECT_EQ(p.yTarget, 50);
  EXPECT_EQ(p.xStart, 10);
  EXPECT_EQ(p.yStart, 0);
  EXPECT_EQ(p.opacityStart, 0);
  EXPECT_EQ(p.isString, 1);
  EXPECT_EQ(p.imageHandle, 0);
  // The exact width depends on the font, so the test asks just for a measured one.
  EXPECT_GT(p.cellWidth, 0);
  EXPECT_EQ(p.cellWidthStart, p.cellWidth);
}

TEST_F(PictureMotionTest, ZoomKeepRules) {
  Game_Picture& p = Add(1);
  Show(p, {.source = "a.png", .zoomX = 120, .zoomY = 80});
  Move(p, {.zoomX = 150});
  // A move that sets one zoom axis alone changes neither; both have to be given. A show treats the
  // axes separately, as the last step here does with 200 and a kept 60.
  EXPECT_EQ(p.zoomXTarget, 120);
  EXPECT_EQ(p.zoomYTarget, 80);
  Move(p, {.zoomX = 150, .zoomY = 60});
  EXPECT_EQ(p.zoomXTarget, 150);
  EXPECT_EQ(p.zoomYTarget, 60);
  Show(p, {.source = "a.png", .zoomX = 200, .zoomY = kKeep});
  EXPECT_EQ(p.zoomXTarget, 200);
  EXPECT_EQ(p.zoomYTarget, 60);
}

TEST_F(PictureMotionTest, FollowingTheMapShiftsByTheScrollOnce) {
  Map.ScrollX = 403;  // quarter pixels: 100 pixels
  // The division truncates toward zero; rounding down would give -3.
  Map.ScrollY = -9;   // -2
  Game_Picture& p = Add(1);
  Show(p, {.source = "a.png", .x = 10, .y = 0, .flags = 0x100});
  EXPECT_EQ(p.followsMap, 1);
  EXPECT_EQ(p.xTarget, 110);
  EXPECT_EQ(p.yTarget, -2);
  Show(p, {.source = "a.png", .x = 5, .flags = 0x100, .relative = true});
  // The old target 110 already contains the scroll, so only the 5 is added. Adding the scroll
  // again would give 215.
  EXPECT_EQ(p.xTarget, 115);
  // Leaving the map, a relative show goes back to screen coordinates.
  Show(p, {.source = "a.png", .x = 0, .relative = true});
  EXPECT_EQ(p.followsMap, 0);
  // The 100 pixels of scroll are taken off again: 115 - 100 + 0.
  EXPECT_EQ(p.xTarget, 15);
}

TEST_F(PictureMotionTest, AnchorChangeKeepsTheStartInPlace) {
  Game_Picture& p = Add(1);
  Show(p, {.source = "a.png", .x = 100, .y = 100, .zoomX = 200, .anchor = 1});
  Show(p, {.source = "a.png", .x = 0, .y = 0, .duration = 10, .zoomX = 200, .anchor = 0});
  // Half the 64 x 32 cell at zoom 200 and 100.
  EXPECT_EQ(p.xStart, 100 - 64);
  // Anchor 1 puts the point at the cell's centre and anchor 0 at its top left, so the start moves
  // by half the drawn size and the picture does not jump.
  EXPECT_EQ(p.yStart, 100 - 16);
  EXPECT_EQ(p.anchorStart, 0);
}

TEST_F(PictureMotionTest, FourCornerPicturesMoveByTheirCornerMean) {
  Game_Picture& p = Add(1);
  ShowFourCorner(p, {.source = "a.png"}, {0, 0, 11, 0, 0, 10, 11, 10});
  ASSERT_EQ(p.fourCorner, 1);
  Move(p, {.x = 100, .y = 50});
  // The mean 5.5 is truncated to 5.
  EXPECT_EQ(p.cornerXTarget, (std::array<double, 4>{95, 106, 95, 106}));
  EXPECT_EQ(p.cornerYTarget, (std::array<double, 4>{45, 45, 55, 55}));
  Move(p, {.x = 1, .y = 2, .relative = true});
  EXPECT_EQ(p.cornerXTarget[0], 96);
  EXPECT_EQ(p.cornerYTarget[3], 57);
}

TEST_F(PictureMotionTest, MoveFourCornerStartsFromTheRectangleOnScreen) {
  Game_Picture& p = Add(1);
  Show(p, {.source = "a.png", .x = 100, .y = 100, .anchor = 1});
  // The last argument makes the points relative to the corners on screen: the right edge goes from
  // 132 to 133 and the bottom from 116 to 117.
  p.MoveFourCorner({0, 0, 1, 0, 0, 1, 1, 1}, kKeep, kKeep, 15, 10, kKeep, kKeep, kKeep, Game_Picture::kKeepColour, 0,
                   true);
  EXPECT_EQ(p.fourCorner, 1);
  EXPECT_EQ(p.drawnBox, (std::array<double, 4>{68, 132, 84, 116}));
  EXPECT_EQ(p.cornerXStart, (std::array<double, 4>{68, 132, 68, 132}));
  EXPECT_EQ(p.cornerXTarget, (std::array<double, 4>{68, 133, 68, 133}));
  EXPECT_EQ(p.cornerYTarget, (std::array<double, 4>{84, 84, 117, 117}));

  // Entered during a running motion, the corners start from the rectangle shown now.
  Game_Picture& running = Add(3);
  Show(running, {.source = "a.png", .x = 0, .y = 0});
  Move(running, {.x = 100, .duration = 10});
  running.MoveFourCorner({0, 0, 1, 0, 0, 1, 1, 1}, kKeep, kKeep, 15, 10, kKeep, kKeep, kKeep,
                         Game_Picture::kKeepColour, 0, false);
  // No frame has passed since the move began, so the rectangle still stands at x 0, not at the
  // target 100.
  EXPECT_EQ(running.drawnBox, (std::array<double, 4>{0, 64, 0, 32}));
  EXPECT_EQ(running.cornerXStart, (std::array<double, 4>{0, 64, 0, 64}));

  // A string picture takes a plain move to the first point.
  Game_Picture& text = Add(2);
  text.ShowText(0, 0, 1, 255, 0, 0, 100, 100, 0, 0, kNeutralColour, 0, false, "x");
  text.MoveFourCorner({7, 8, 0, 0, 0, 0, 0, 0}, kKeep, kKeep, 15, 0, kKeep, kKeep, kKeep, 0, 0, false);
  EXPECT_EQ(text.fourCorner, 0);
  EXPECT_EQ(text.xTarget, 7);
  EXPECT_EQ(text.yTarget, 8);
}

TEST_F(PictureMotionTest, PatternBeyondTheCellsKeepsTargetsButNotTheTiming) {
  Game_Picture& p = Add(3);
  Show(p, {.source = "a.png", .dx = 2});
  // Empties the error list, so that the reports read below come from the move alone.
  TakeReportedErrorsForTest();
  Move(p, {.x = 40, .pattern = 3, .duration = 9});
  const std::vector<ReportedError> reports = TakeReportedErrorsForTest();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].first, "ｴﾗｰ【ピクチャ】パターン番号が大きすぎます！ >ID3 パターン3(Max2)");
  EXPECT_EQ(p.xTarget, 40);
  EXPECT_EQ(p.pattern, 3);
  // The move stops before it stores its duration of 9, but the pattern 3 stays in the record. Code
  // that picks a cell by pattern must therefore check it against the number of cells.
  EXPECT_EQ(p.remainingFrames, -1);
}

}  // namespace
}  // namespace picture_test
