// A character frame by frame: walking speeds, animation patterns, jumps, effects, pixel
// moves and the turn toward an angle, on an 8 x 6 floor (16 x 12 half tiles) with
// 32-pixel tiles (64 quarter pixels a half tile).
#include <climits>
#include <string>
#include <vector>

#include "character_fixture.h"

namespace map_test {
namespace {

std::vector<int32_t> DrawnXs(Game_Character& ch, int frames) {
  std::vector<int32_t> out;
  for (int i = 0; i < frames; ++i) {
    ch.UpdateMove();
    out.push_back(ch.DrawnX);
  }
  return out;
}

// One step right goes from 0 to 64 quarter pixels. Speed 4 gives 2^4 = 16 a frame, so it takes
// four frames; a frame factor of 2 doubles that to 32. A speed of -3 walks 1 a frame, as speed 0
// would, and 9 covers the step in one frame.
TEST_F(CharacterTest, WalkingSpeedComesFromTheTableOfTheCharactersKind) {
  struct Case {
    std::string name;
    int16_t move_speed;
    int32_t frame_factor;
    bool hero, party_member;
    std::vector<int32_t> drawn;
  };
  // Default setting values: 2^speed for both tables; the hero's speed 4 is made 32.
  const Case cases[] = {
      {"event speed 4", 4, 1, false, false, {16, 32, 48, 64, 64}},
      {"two frames a step", 4, 2, false, false, {32, 64, 64}},
      {"party member on the hero table", 4, 1, false, true, {32, 64, 64}},
      {"the hero", 4, 1, true, false, {32, 64, 64}},
      {"speed above the table", 9, 1, false, false, {64, 64}},
      {"speed below the table", -3, 1, false, false, {1, 2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Game_Settings::SetValue(9, 32);
    FrameFactor = c.frame_factor;
    Floor(8, 6);
    Game_Character ch = At(0, 4);
    ch.MoveSpeed = c.move_speed;
    ch.IsHero = c.hero;
    ch.PartyMember = c.party_member;
    ch.MoveRight(false);
    EXPECT_EQ(DrawnXs(ch, static_cast<int>(c.drawn.size())), c.drawn);
  }
}

TEST_F(CharacterTest, MoveCounterCountsOnArrivalAndWhileStanding) {
  Floor(8, 6);
  Game_Character ch = At(0, 4);
  ch.MoveSpeed = 5;  // 32 a frame
  ch.MoveRight(false);
  // At 32 a frame the 64 quarter pixels take two frames: the first is still under way and counts
  // nothing, the second arrives and counts, the third stands and counts.
  ch.UpdateMove();
  EXPECT_EQ(ch.MoveCounter, 0);
  EXPECT_TRUE(ch.Moving);
  ch.UpdateMove();
  EXPECT_EQ(ch.MoveCounter, 1);
  ch.UpdateMove();
  EXPECT_EQ(ch.MoveCounter, 2);
  EXPECT_FALSE(ch.Moving);
  EXPECT_TRUE(ch.MovingTwoFramesAgo);
}

// At 16 a frame, 50 percent leaves 8, so -64 becomes -56; 0 percent is raised to 1, giving -63.
// With Y only 4 away, its step of 8 stops on the target, and X then moves the whole 16 in the same
// frame, to -48.
TEST_F(CharacterTest, DiagonalAxesWalkAtTheirPercentageUntilTheOtherHasArrived) {
  struct Case {
    std::string name;
    int32_t percent;
    int32_t start_dx, start_dy;  // drawn position minus the target
    int32_t want_dx, want_dy;
  };
  const Case cases[] = {
      {"half speed", 50, -64, -64, -56, -56},
      {"zero still moves one", 0, -64, -64, -63, -63},
      // Straight is decided per axis: Y arrives first, then X walks at full speed.
      {"down arrives, then right straight", 50, -64, -4, -48, 0},
      {"left arrives, then up straight", 50, 4, 64, 0, 48},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SystemState.DiagonalSpeedX = c.percent;
    SystemState.DiagonalSpeedY = c.percent;
    Floor(8, 6);
    Game_Character ch = At(4, 4);
    ch.MoveSpeed = 4;  // 16 a frame
    ch.DrawnX += c.start_dx;
    ch.DrawnY += c.start_dy;
    // The last two cases depend on the order within a frame: down is worked out before right, and
    // left before up.
    ch.UpdateMove();
    EXPECT_EQ(ch.DrawnX - 4 * 64, c.want_dx);
    EXPECT_EQ(ch.DrawnY - 4 * 64, c.want_dy);
  }
}

TEST_F(CharacterTest, PatternsCycleWhileWalking) {
  struct Case {
    std::string name;
    int8_t patterns, modulo;
    std::vector<int16_t> want;
  };
  const Case cases[] = {
      {"three patterns", 3, 0, {2, 1, 0, 1, 2, 1}},
      {"five patterns", 5, 0, {3, 4, 3, 2, 1, 0, 1, 2, 3}},
      {"three patterns in a row", 3, 1, {2, 0, 1, 2}},
      {"no count to cycle through", 0, 1, {1, 1}},
      {"a count without a sequence", 4, 0, {1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Setting 7 is the number of patterns and 34 the way they cycle: 0 goes to the end and back, 1
    // starts over after the last. With 0 or 4 patterns the character stays at 1.
    Game_Settings::SetByte(7, c.patterns);
    Game_Settings::SetByte(34, c.modulo);
    Floor(8, 6);
    Game_Character ch = At(4, 4);
    // The threshold for animation speed 0 is 0, so a new pattern is due every frame and each list
    // entry is one frame.
    ch.AnimationSpeed = 0;
    ch.MoveSpeed = 0;
    ch.DrawnX = -100000;  // a long walk
    std::vector<int16_t> patterns;
    for (size_t i = 0; i < c.want.size(); ++i) {
      ch.UpdateMove();
      patterns.push_back(ch.Pattern);
    }
    EXPECT_EQ(patterns, c.want);
  }
}

TEST_F(CharacterTest, StandingBringsBackTheRestPatternUnlessWalkingInPlace) {
  for (const bool in_place : {false, true}) {
    SCOPED_TRACE(in_place);
    Floor(8, 6);
    Game_Character ch = At(4, 4);
    ch.AnimationSpeed = 0;
    ch.MoveSpeed = 6;  // one frame a step
    ch.WalkInPlace = in_place ? 1 : 0;
    // At 64 a frame the step ends in the first update, so the other three stand. The lists part at
    // the third frame: walking in place goes on to 0, standing holds 1.
    ch.MoveRight(false);
    std::vector<int16_t> patterns;
    for (int i = 0; i < 4; ++i) {
      ch.UpdateMove();
      patterns.push_back(ch.Pattern);
    }
    const std::vector<int16_t> want = in_place ? std::vector<int16_t>{2, 1, 0, 1} : std::vector<int16_t>{2, 1, 1, 1};
    EXPECT_EQ(patterns, want);
  }
}

TEST_F(CharacterTest, StandingAnimationGathersThreeQuartersOfAFrame) {
  Floor(8, 6);
  Game_Character ch = At(4, 4);
  ch.AnimatesWhileWalking = false;
  ch.AnimatesWhileStanding = true;
  ch.AnimationSpeed = 1;  // threshold 6: passed after nine frames (6.75)
  // Eight frames of 0.75 make exactly 6.0. That equals the threshold but does not pass it, so the
  // pattern holds until the ninth frame.
  for (int i = 0; i < 8; ++i) ch.UpdateMove();
  EXPECT_EQ(ch.Pattern, 1);
  EXPECT_DOUBLE_EQ(ch.AnimationTime, 6.0);
  ch.UpdateMove();
  EXPECT_EQ(ch.Pattern, 2);
  EXPECT_EQ(ch.AnimationTime, 0.0);
}

TEST_F(CharacterTest, FivePatternThresholdsChangeOncePerRun) {
  Game_Settings::SetByte(7, 5);
  Game_Character ch;
  ch.UpdateMove();
  // Compared with the default table at the end of this test, the first five entries are halved (6
  // to 3, 24 to 12), 60 becomes 40 and 84 becomes 63.
  const std::array<int32_t, 7> changed{0, 3, 5, 8, 12, 40, 63};
  EXPECT_EQ(AnimationThresholds, changed);
  ch.UpdateMove();
  // The table is shared between characters, so neither a second update nor a new character may
  // shrink it again.
  Game_Character().UpdateMove();
  EXPECT_EQ(AnimationThresholds, changed);

  // Decided at the first update: a later switch to five patterns changes nothing.
  ResetAnimationThresholds();
  Game_Settings::SetByte(7, 3);
  ch.UpdateMove();
  Game_Settings::SetByte(7, 5);
  ch.UpdateMove();
  EXPECT_EQ(AnimationThresholds, (std::array<int32_t, 7>{0, 6, 10, 16, 24, 60, 84}));
}

TEST_F(CharacterTest, JumpsGlideAndLeaveWalkingAlone) {
  for (const int32_t f : {1, 2}) {
    SCOPED_TRACE(f);
    FrameFactor = f;
    Floor(8, 6);
    Game_Character ch = At(0, 4);
    // The jump is set up by hand: a new place plus a counter. Each frame covers the remaining way
    // divided by the frames left: 128 / 3 gives 42, then 86 / 2 gives 43 more, then the rest. With
    // a frame factor of 2 the counter of 3 lasts two frames of 64.
    ch.X = 2;  // 128 quarter pixels ahead
    ch.JumpCounter = 3;
    ch.MoveCounter = 7;
    std::vector<int32_t> want = f == 1 ? std::vector<int32_t>{42, 85, 128, 128} : std::vector<int32_t>{64, 128};
    EXPECT_EQ(DrawnXs(ch, static_cast<int>(want.size())), want);
    EXPECT_EQ(ch.JumpCounter, 0);
    // The last frame stood: only it counted.
    EXPECT_EQ(ch.MoveCounter, f == 1 ? 8 : 7);
  }
}

TEST_F(CharacterTest, FlashBlinkAndOpacityChangeRunDown) {
  struct Case {
    int32_t mode;
    std::vector<int32_t> phases;
  };
  // With a period of 3, mode 0 counts through twice the period, 0 to 5, mode 1 through one period,
  // 0 to 2, and mode 2 keeps the phase at 0.
  const Case cases[] = {{0, {1, 2, 3, 4, 5, 0, 1}}, {1, {1, 2, 0, 1, 2, 0, 1}}, {2, {0, 0, 0, 0, 0, 0, 0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    Game_Character ch;
    ch.BlinkPeriod = 3;
    ch.BlinkMode = c.mode;
    ch.FlashFramesLeft = 2;
    ch.OpacityChangeFramesLeft = 1;
    std::vector<int32_t> phases;
    for (size_t i = 0; i < c.phases.size(); ++i) {
      ch.UpdateMove();
      phases.push_back(ch.BlinkPhase);
    }
    EXPECT_EQ(phases, c.phases);
    EXPECT_EQ(ch.FlashFramesLeft, 0);
    EXPECT_EQ(ch.OpacityChangeFramesLeft, 0);
  }
}

TEST_F(CharacterTest, ShakeSwingsOutAndBackOnAlternatingSides) {
  Game_Character ch;
  ch.ShakeAmplitudeX = 6;
  ch.ShakeAmplitudeY = -4;
  ch.ShakeHalfSwingFrames = 2;
  // A timer of 4 is one whole swing: 2 frames out and 2 back. An amplitude of 6 over 2 frames
  // moves 3 a frame, first to the side opposite its sign.
  ch.ShakeTimer = 4;
  ch.ShakeSwingsLeft = 2;
  std::vector<int32_t> xs, ys;
  for (int i = 0; i < 9; ++i) {
    ch.UpdateMove();
    xs.push_back(ch.ShakeOffsetX);
    ys.push_back(ch.ShakeOffsetY);
  }
  // The last swing ends at its far point: after 6 comes 0, with no way back over 3.
  EXPECT_EQ(xs, (std::vector<int32_t>{0, -3, -6, -3, 0, 3, 6, 0, 0}));
  EXPECT_EQ(ys, (std::vector<int32_t>{0, 2, 4, 2, 0, -2, -4, 0, 0}));
  EXPECT_EQ(ch.ShakeSwingsLeft, 0);
}

TEST_F(CharacterTest, EndlessShakeKeepsSwingingAndZeroHalfSwingsCountAsOne) {
  Game_Character ch;
  ch.ShakeAmplitudeX = 4;
  ch.ShakeHalfSwingFrames = 0;
  ch.ShakeTimer = 2;
  ch.ShakeSwingsLeft = kEndlessShakeSwings;
  std::vector<int32_t> xs;
  for (int i = 0; i < 1000; ++i) {
    ch.UpdateMove();
    // Out and back on both sides takes four frames, and 996 is a multiple of four, so the last
    // four frames hold one whole cycle from its start.
    if (i >= 996) xs.push_back(ch.ShakeOffsetX);
  }
  EXPECT_GE(ch.ShakeSwingsLeft, kEndlessShakeSwings);
  // Swings of two frames: out, back, then the other side.
  EXPECT_EQ(xs, (std::vector<int32_t>{0, -4, 0, 4}));
}

TEST_F(CharacterTest, ShiftPixelsCrossesHalfTilesWhereTheWayIsOpen) {
  struct Case {
    std::string name;
    int32_t x, y, shift_x, shift_y;
    int32_t dx, dy;
    int32_t want_x, want_y, want_shift_x, want_shift_y;
    int32_t want_moved_x, want_moved_y;
    bool crossed;
  };
  // A half tile is 16 pixels, and shifts stay between 0 and 15. Going left by 5 from half tile 4,
  // shift 3, means 67 - 5 = 62 pixels, which is half tile 3, shift 14. Column 14 and row 10 are
  // the last places on this floor; a move blocked by the edge gives up the shift toward it, hence
  // a moved distance of -5. INT32_MIN covers the 4 x 16 = 64 pixels to the edge.
  const Case cases[] = {
      {"a tile to the right on a free floor", 2, 4, 0, 0, 32, 0, 4, 4, 0, 0, 32, 0, true},
      {"inside the half tile", 2, 4, 3, 0, 5, 0, 2, 4, 8, 0, 5, 0, false},
      {"against the right edge: back to shift 0", 14, 4, 5, 0, 3, 0, 14, 4, 0, 0, -5, 0, false},
      {"against the left edge: down to shift 0", 0, 4, 5, 0, -8, 0, 0, 4, 0, 0, -5, 0, false},
      {"left inside the half tile at the edge", 0, 4, 5, 0, -3, 0, 0, 4, 2, 0, -3, 0, false},
      {"left across a half tile", 4, 4, 3, 0, -5, 0, 3, 4, 14, 0, -5, 0, true},
      {"down across a half tile", 4, 4, 0, 0, 0, 20, 4, 5, 0, 4, 0, 20, true},
      {"up against the top", 4, 0, 0, 6, 0, -9, 4, 0, 0, 0, 0, -6, false},
      // Right needs the half tile ahead to go down too, unless the shift keeps to the row.
      {"right along the lowest row, shifted down", 4, 10, 0, 5, 4, 0, 4, 10, 0, 5, 0, 0, false},
      {"right along the lowest row", 4, 10, 0, 0, 4, 0, 4, 10, 4, 0, 4, 0, false},
      {"a huge move stops at the edge", 4, 4, 0, 0, INT32_MIN, 0, 0, 4, 0, 0, -64, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Floor(8, 6);
    Game_Character ch = At(c.x, c.y);
    ch.PixelShiftX = c.shift_x;
    ch.PixelShiftY = c.shift_y;
    ch.DrawnX += 4 * c.shift_x;
    ch.DrawnY += 4 * c.shift_y;
    ch.ShiftPixels(c.dx, c.dy);
    EXPECT_EQ(ch.X, c.want_x);
    EXPECT_EQ(ch.Y, c.want_y);
    EXPECT_EQ(ch.PixelShiftX, c.want_shift_x);
    EXPECT_EQ(ch.PixelShiftY, c.want_shift_y);
    // The drawn position lands on the new place at once.
    EXPECT_EQ(ch.DrawnX, c.want_x * 64 + 4 * c.want_shift_x);
    EXPECT_EQ(ch.DrawnY, c.want_y * 64 + 4 * c.want_shift_y);
    EXPECT_EQ(ch.PixelMoveX, c.want_moved_x);
    EXPECT_EQ(ch.PixelMoveY, c.want_moved_y);
    EXPECT_EQ(ch.RequestedPixelMoveX, c.dx);
    EXPECT_EQ(ch.CrossedHalfTile, c.crossed ? 1 : 0);
    EXPECT_EQ(ch.PixelMoving, 1);
  }
}

TEST_F(CharacterTest, ShiftPixelsStepsByHalfTilesWhateverTheStepWidth) {
  Floor(8, 6);
  // With its own step width of 2 the character could not step right from here.
  Game_Character ch = At(13, 4);
  ch.StepWidth = 2;
  ch.ShiftPixels(16, 0);
  EXPECT_EQ(ch.X, 14);
  EXPECT_EQ(ch.StepWidth, 2);
}

TEST_F(CharacterTest, AHugeShiftOnALoopingMapEndsAfterLessThanALap) {
  Floor(8, 6);
  Map.LoopHorizontal = 1;
  Game_Character ch = At(2, 4);
  // A lap is 256 pixels: INT32_MAX leaves 255, fifteen half tiles and 15 pixels.
  ch.ShiftPixels(INT32_MAX, 0);
  // 17 is past the 16 half tiles of the map: the place is not wrapped to 1 here, and the drawn
  // position 128 + 1020 = 1148 matches 17 x 64 + 15 x 4.
  EXPECT_EQ(ch.X, 17);
  EXPECT_EQ(ch.PixelShiftX, 15);
  EXPECT_EQ(ch.DrawnX, 2 * 64 + 255 * 4);
  EXPECT_EQ(ch.PixelMoveX, 255);
}

TEST_F(CharacterTest, TurnTowardAngleFacesTheSectorOfTheVector) {
  struct Case {
    int32_t a, b;
    int16_t want;
  };
  // The first number points right and the second down, and directions are laid out as on a number
  // pad: 6 right, 2 down, 4 left, 8 up, with the diagonals between. Each sector spans 45 degrees
  // around its direction.
  const Case cases[] = {
      {1, 0, 6},   {0, 1, 2},  {-1, 0, 4}, {0, -1, 8},  {1, 1, 3},  {-1, -1, 7}, {1, -1, 9}, {-1, 1, 1},
      {5, -2, 6},  // 68 degrees clockwise from up: the right sector begins at 67.5
      {2, -5, 8},  // 22 degrees: the up sector ends at 22.5
      {0, 0, 4},   // no vector: no turn
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << ", " << c.b);
    Game_Character ch;
    ch.EightDirections = true;
    ch.Direction = 4;
    ch.MoveCounter = 9;
    ch.TurnTowardAngle(c.a, c.b);
    EXPECT_EQ(ch.Direction, c.want);
    EXPECT_EQ(ch.MoveCounter, c.a == 0 && c.b == 0 ? 9 : 0);
  }
  // Without eight directions, or with the direction fixed, the call does not turn the character:
  // (1, 0) would give 6, yet both keep the 2 they started with.
  Game_Character four;
  four.EightDirections = false;
  four.TurnTowardAngle(1, 0);
  EXPECT_EQ(four.Direction, 2);
  Game_Character fixed;
  fixed.EightDirections = true;
  fixed.DirectionFixed = true;
  fixed.TurnTowardAngle(1, 0);
  EXPECT_EQ(fixed.Direction, 2);
}

}  // namespace
}  // namespace map_test
