// Compound moves: approaching and fleeing, random and backward steps, jumps and turns.
#include <climits>

#include "move_fixture.h"

namespace map_test {
namespace {

// Runs the moves that work out their own direction: approach, flight, random, target and backward
// steps, jumps and turns. A typical row places the hero or a blocking event, builds a walker,
// makes one call and compares where the walker stands or how it faces. Settings, Map, Player and
// the random generator are shared by the rows of a test, so a row must set again whatever an
// earlier one may have changed, before the walker moves. Positions are half tiles, with y growing
// downward.
struct Place {
  int32_t x, y;
};

// Adds nothing to MoveTest; the separate name groups these tests into a suite of their own.
class CharacterMovesTest : public MoveTest {};

// The step follows the offset to the hero. An offset of 1 across and 3 down still gives a
// diagonal, from (9, 11) to (8, 10), while an axis with offset 0 gets no step.
TEST_F(CharacterMovesTest, ApproachInEightDirectionsSteps) {
  struct Case {
    const char* name;
    Place from, hero, to;
  };
  const Case cases[] = {
      {"one right, three below: up-left", {9, 11}, {8, 8}, {8, 10}},
      {"two to the left: left", {10, 8}, {8, 8}, {9, 8}},
      {"below: down", {8, 8}, {8, 12}, {8, 9}},
      {"above and right: up-right", {8, 8}, {12, 4}, {9, 7}},
      {"on the hero: nothing", {8, 8}, {8, 8}, {8, 8}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeroAt(c.hero.x, c.hero.y);
    // The step from (10, 8) ends at x 9, one column from the hero at 8, where a solid hero can
    // stop a character that has a look.
    Player.PassThrough = true;
    Game_Character walker = Walker(c.from.x, c.from.y);
    walker.MoveTowardPlayer();
    EXPECT_EQ(walker.X, c.to.x);
    EXPECT_EQ(walker.Y, c.to.y);
  }
  // The approach lets its diagonal steps slide.
  Game_Character walker = Walker(9, 11);
  HeroAt(8, 8);
  walker.MoveTowardPlayer();
  // The flag is still set after the call, although the diagonal to (8, 10) was free and needed no
  // slide.
  EXPECT_TRUE(walker.SlidesForThisApproach);
}

TEST_F(CharacterMovesTest, FourDirectionApproachBreaksTiesWithOneDraw) {
  Directions(4);
  HeroAt(6, 6);  // dx = dy = 2
  struct Case {
    uint32_t seed;
    Place to;
  };
  // An odd draw tries the vertical axis first, an even one the horizontal.
  ASSERT_EQ(SeedAndPeek(1) % 2, 1u);
  // The seeds are picked for the parity of their first draw. Should the generator change, these
  // asserts stop the test before the table compares the wrong axis.
  ASSERT_EQ(SeedAndPeek(2) % 2, 0u);
  for (const Case& c : {Case{1, {8, 7}}, Case{2, {7, 8}}}) {
    SCOPED_TRACE(c.seed);
    Random(kRandomSeed, c.seed);
    Random(kRandomDraw);
    // The second number after the seed is noted and the seed set again. If the move takes exactly
    // one draw, the next number is this one; with no draw it would be the first, with two the
    // third.
    const uint32_t second = Random(kRandomDraw);
    Random(kRandomSeed, c.seed);
    Game_Character walker = Walker(8, 8);
    walker.MoveTowardPlayer();
    EXPECT_EQ(walker.X, c.to.x);
    EXPECT_EQ(walker.Y, c.to.y);
    EXPECT_EQ(Random(kRandomDraw), second);
  }
}

TEST_F(CharacterMovesTest, FourDirectionApproachFallsBackToTheOtherAxis) {
  Directions(4);
  Blocker(6, 8);  // closes the step left from (8, 8)
  HeroAt(4, 7);   // dx 4, dy 1: left first
  Game_Character walker = Walker(8, 8);
  walker.MoveTowardPlayer();
  // Left is refused because x 7 is one column from the event at 6. The other axis, dy 1, then
  // leads up to (8, 7), outside the event's row.
  EXPECT_EQ(walker.X, 8);
  EXPECT_EQ(walker.Y, 7);
  EXPECT_EQ(walker.Direction, 8);

  // Straight in line there is no other axis to try.
  HeroAt(4, 8);
  walker = Walker(8, 8);
  walker.MoveTowardPlayer();
  EXPECT_EQ(walker.X, 8);
  EXPECT_EQ(walker.Y, 8);
  // The walker stays but faces left, the way it tried to go.
  EXPECT_EQ(walker.Direction, 4);
}

TEST_F(CharacterMovesTest, ApproachTakesTheShortWayAcrossALoopingEdge) {
  // The map is 20 half tiles wide: from x 2 this hero is 16 to the right, or 20 - 16 = 4 to the
  // left across the edge.
  HeroAt(18, 8);
  for (int8_t directions : {8, 4}) {
    Directions(directions);
    for (uint8_t loop : {0, 1}) {
      SCOPED_TRACE(testing::Message() << "directions " << int{directions} << " loop " << int{loop});
      Map.LoopHorizontal = loop;
      Game_Character walker = Walker(2, 8);
      walker.MoveTowardPlayer();
      // Looping, the hero lies 4 half tiles to the left.
      EXPECT_EQ(walker.X, loop ? 1 : 3);
    }
  }
}

// The offset from the hero decides. From (4, 7) it is 4 and 1, so the walker goes straight right;
// from (5, 7) it is 3 and 1, which gives the diagonal to (9, 9) in version 220 but the longer axis
// alone in 219.
TEST_F(CharacterMovesTest, FleeingUsesTheDiagonalBandFromVersion220) {
  struct Case {
    const char* name;
    int8_t directions;
    int16_t version;
    Place hero;
    bool blocked_right;
    Place to;
  };
  const Case cases[] = {
      {"ratio 4: straight right", 8, 220, {4, 7}, false, {9, 8}},
      {"ratio 3: down-right", 8, 220, {5, 7}, false, {9, 9}},
      {"in line vertically: down", 8, 220, {8, 5}, false, {8, 9}},
      {"version 219: the longer axis only", 8, 219, {5, 7}, false, {9, 8}},
      {"neither 8 nor 4: the four-direction rule", 0, 220, {5, 7}, false, {9, 8}},
      {"eight directions never try again", 8, 220, {4, 7}, true, {8, 8}},
      {"four directions fall back", 4, 220, {4, 7}, true, {8, 9}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Directions(c.directions);
    Version(c.version);
    Map.Events.clear();
    // Both event lists are emptied so that the blocker of one row cannot stop the walker of the
    // next.
    Map.Data.Events.clear();
    // The event at x 10 is one column from the destination (9, 8), so the step right is refused.
    if (c.blocked_right) Blocker(10, 8);
    HeroAt(c.hero.x, c.hero.y);
    Game_Character walker = Walker(8, 8);
    walker.MoveAwayFromPlayer();
    EXPECT_EQ(walker.X, c.to.x);
    EXPECT_EQ(walker.Y, c.to.y);
  }
}

TEST_F(CharacterMovesTest, RandomStepsTakeTheDrawnDirectionWithoutTurning) {
  // The draw modulo 8 is an index into this table, so the order of its entries matters: a
  // remainder of 4 means direction 1, down-left.
  const int32_t eight[] = {2, 4, 6, 8, 1, 3, 7, 9};
  const uint32_t r = SeedAndPeek(77);
  // No step has direction 5, so the facing shows whether a step has set it.
  Game_Character walker = Walker(8, 8, 5);
  walker.EightDirections = true;
  walker.MoveRandom();
  const int32_t expected = eight[r % 8];
  EXPECT_EQ(walker.Direction, expected);
  // On the keypad 3, 6 and 9 lie right and 1, 4 and 7 left; the next line takes 1 to 3 as down and
  // 7 to 9 as up. Direction 7 thus expects (7, 7).
  EXPECT_EQ(walker.X - 8, expected % 3 == 0 ? 1 : expected % 3 == 1 ? -1 : 0);
  EXPECT_EQ(walker.Y - 8, expected <= 3 ? 1 : expected >= 7 ? -1 : 0);

  // Boxed in: the blocked step leaves the facing alone.
  for (Place p : {Place{8, 9}, Place{8, 7}, Place{6, 8}, Place{10, 8}}) Blocker(p.x, p.y, 60 + p.x + p.y);
  // Four events close all eight ways. The one at (8, 9) also stops both downward diagonals, whose
  // destinations x 7 and 9 are one column from it, and the one at (8, 7) does the same above.
  walker = Walker(8, 8, 5);
  walker.MoveRandom();
  EXPECT_EQ(walker.Direction, 5);

  // Neither eight nor four directions: no step, though a draw is taken.
  Map.Events.clear();
  Directions(0);
  walker = Walker(8, 8, 2);
  walker.MoveRandom();
  EXPECT_EQ(walker.X, 8);
  EXPECT_EQ(walker.Y, 8);
}

// For a character target, a is an event id, or -2 for the hero, or -3 and below for the party,
// where -3 is member 0 and -8 would be member 5. For a position, a and b are tiles: (2, 4) becomes
// half tile (4, 8), so the walker goes left.
TEST_F(CharacterMovesTest, StepTowardATarget) {
  struct Case {
    const char* name;
    bool by_character;
    int32_t a, b;
    int32_t target_shift;
    Place to;
  };
  // Event 50 stands at (5, 7); party member 0 at (12, 8).
  const Case cases[] = {
      {"an event: up-left toward (5, 7)", true, 50, 0, 7, {7, 7}},
      {"an event shifted a quarter tile: aimed at (6, 8)", true, 50, 0, 8, {7, 8}},
      {"a missing event", true, 99, 0, 0, {8, 8}},
      {"-1 names no one", true, -1, 0, 0, {8, 8}},
      {"party member 0", true, -3, 0, 0, {9, 8}},
      {"a member beyond the party", true, -8, 0, 0, {8, 8}},
      {"the hero", true, -2, 0, 0, {8, 9}},
      {"a position in tiles", false, 2, 4, 0, {7, 8}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Map.Events.clear();
    Map.Data.Events.clear();
    // The event lies up-left, the party member to the right and the hero below, so the end
    // position tells which of them was the target.
    Blocker(5, 7).PixelShiftX = c.target_shift;
    Player.Party[0].X = 12;
    Player.Party[0].Y = 8;
    HeroAt(8, 12);
    Game_Character walker = Walker(8, 8);
    walker.MoveTowardTarget(c.by_character, c.a, c.b);
    EXPECT_EQ(walker.X, c.to.x);
    EXPECT_EQ(walker.Y, c.to.y);
  }
  // Without map events the hero and the party are still targets.
  Map.Events.clear();
  Map.Data.Events.clear();
  // The hero still stands at (8, 12) from the last row, hence the step down to y 9.
  Game_Character walker = Walker(8, 8);
  walker.MoveTowardTarget(true, -2, 0);
  EXPECT_EQ(walker.Y, 9);
  walker.MoveTowardTarget(true, 0, 0);  // no event 0
  EXPECT_EQ(walker.Y, 9);
}

TEST_F(CharacterMovesTest, BackwardStepKeepsTheFacing) {
  Game_Character walker = Walker(8, 8, 2);
  walker.MoveBackward();
  EXPECT_EQ(walker.Y, 7);
  EXPECT_EQ(walker.Direction, 2);
  // The facing is kept without leaving the character fixed afterwards.
  EXPECT_FALSE(walker.DirectionFixed);

  // Facing 5 has no opposite way, so no step follows.
  walker = Walker(8, 8, 5);
  walker.MoveBackward();
  EXPECT_EQ(walker.X, 8);
  EXPECT_EQ(walker.Y, 8);
}

// The landing spot is the start plus dx and dy times StepWidth: 3 at width 2 leads from x 8 to 14.
// The peaks fit 6 plus the length in whole tiles, rounded down: 6 half tiles give 9, 3 give 7.
// INT32_MAX times 2 does not fit in 32 bits, and that jump must be refused after the turn.
TEST_F(CharacterMovesTest, JumpTable) {
  Wall(4, 3);  // a character at (8, 6) would stand in it
  struct Case {
    const char* name;
    int32_t width, dx, dy;
    bool fixed;
    bool blocked_by_event;
    Place to;
    int16_t direction;
    int32_t peak;
  };
  const Case cases[] = {
      {"free landing", 2, 3, 0, false, false, {14, 8}, 6, 9},
      {"diagonal: faces down", 2, 1, 1, false, false, {10, 10}, 2, 7},
      {"onto an event: turns only", 2, 3, 0, false, true, {8, 8}, 6, 0},
      {"into a wall: turns only", 1, 0, -2, false, false, {8, 8}, 8, 0},
      {"in place", 2, 0, 0, false, false, {8, 8}, 4, 6},
      {"direction fixed", 1, 3, 0, true, false, {11, 8}, 4, 7},
      {"beyond any position: turns only", 2, INT32_MAX, 0, false, false, {8, 8}, 6, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Map.Events.clear();
    if (c.blocked_by_event) Blocker(14, 8);
    Game_Character jumper = Walker(8, 8, 4);
    jumper.StepWidth = c.width;
    jumper.DirectionFixed = c.fixed;
    jumper.Pattern = 0;
    jumper.MoveCounter = 40;
    // Another mark: a real jump clears it to 0, a refused one leaves it at 6.
    jumper.DirectionBeforeStart = 6;
    jumper.Jump(c.dx, c.dy);
    EXPECT_EQ(jumper.X, c.to.x);
    EXPECT_EQ(jumper.Y, c.to.y);
    EXPECT_EQ(jumper.Direction, c.direction);
    EXPECT_EQ(jumper.JumpPeak, c.peak);
    EXPECT_EQ(jumper.JumpCounter, 2 * c.peak);
    // Peak 0 means refused, since even the jump in place has peak 6.
    const bool jumped = c.peak != 0;
    EXPECT_EQ(jumper.Pattern, jumped ? jumper.RestPattern : 0);
    EXPECT_EQ(jumper.DirectionBeforeStart, jumped ? 0 : 6);
  }
}

TEST_F(CharacterMovesTest, TurnTables) {
  // The order runs once round the keypad, so the clockwise table for eight directions is this one
  // shifted by one place: 2 to 1, 1 to 4. With four directions 2 goes to 4 and diagonals stay; 5
  // never turns.
  const int16_t start[] = {2, 1, 4, 7, 8, 9, 6, 3, 5};
  const int16_t clockwise_eight[] = {1, 4, 7, 8, 9, 6, 3, 2, 5};
  const int16_t clockwise_four[] = {4, 1, 8, 7, 6, 9, 2, 3, 5};
  const int16_t counter_eight[] = {3, 2, 1, 4, 7, 8, 9, 6, 5};
  const int16_t counter_four[] = {6, 1, 2, 7, 4, 9, 8, 3, 5};
  for (size_t i = 0; i < std::size(start); ++i) {
    for (bool eight : {true, false}) {
      for (bool clockwise : {true, false}) {
        SCOPED_TRACE(testing::Message() << start[i] << (eight ? " eight" : " four") << (clockwise ? " cw" : " ccw"));
        Game_Character c = Walker(8, 8, start[i]);
        c.EightDirections = eight;
        c.MoveCounter = 9;
        if (clockwise) {
          c.TurnClockwise();
        } else {
          c.TurnCounterClockwise();
        }
        const int16_t expected =
            clockwise ? (eight ? clockwise_eight : clockwise_four)[i] : (eight ? counter_eight : counter_four)[i];
        EXPECT_EQ(c.Direction, expected);
        // The counter is cleared only when the facing really changes.
        EXPECT_EQ(c.MoveCounter, expected == start[i] ? 9 : 0);
      }
    }
  }
  Game_Character fixed = Walker(8, 8, 2);
  fixed.DirectionFixed = true;
  fixed.TurnClockwise();
  EXPECT_EQ(fixed.Direction, 2);
}

// With 32-pixel tiles a quarter is 8 pixels: a shift of 8 puts the hero at x 9, on the character,
// and neither turn changes the facing, while 7 leaves the hero at 8, one to the left. In the
// wrapped rows 1 - 19 = -18 becomes 2 on a width of 20, and 2 to 6 is still diagonal.
TEST_F(CharacterMovesTest, FacingTowardAndAwayFromTheHero) {
  struct Case {
    const char* name;
    Place at;
    int16_t facing;
    bool eight, loop;
    int16_t version;
    Place hero;
    int32_t hero_shift_x;
    int16_t toward, away;
  };
  const Case cases[] = {
      {"straight above", {8, 8}, 2, false, false, 220, {8, 4}, 0, 8, 2},
      {"a hero shifted a quarter tile counts one on", {9, 8}, 2, false, false, 220, {8, 8}, 8, 2, 2},
      {"less than a quarter tile does not", {9, 8}, 2, false, false, 220, {8, 8}, 7, 4, 6},
      // Across the edge the wrapped offset 2 replaces the shifted one and, with dy 6,
      // lies in the diagonal band.
      {"wrapped, diagonal", {1, 10}, 2, true, true, 220, {19, 4}, 8, 7, 3},
      {"wrapped, before version 220 away is straight", {1, 10}, 2, true, true, 219, {19, 4}, 8, 7, 2},
      // Only the turn away tests for the hero's spot before the wrap.
      {"same spot once wrapped", {0, 8}, 2, false, true, 220, {20, 8}, 0, 2, 8},
      // Diagonals 7 toward and 3 away: a four-direction character faces the vertical
      // part unless it faced against the horizontal one.
      {"four directions facing right", {8, 8}, 6, false, false, 220, {6, 6}, 0, 4, 2},
      {"four directions facing left", {8, 8}, 4, false, false, 220, {6, 6}, 0, 8, 6},
  };
  for (const Case& c : cases) {
    for (bool toward : {true, false}) {
      SCOPED_TRACE(testing::Message() << c.name << (toward ? " toward" : " away"));
      Version(c.version);
      Map.LoopHorizontal = c.loop;
      HeroAt(c.hero.x, c.hero.y);
      // Written in each row, as a shift left on the global hero would move the next row's target.
      Player.PixelShiftX = c.hero_shift_x;
      // Each turn gets its own walker, because the result can depend on the facing before it.
      Game_Character c2 = Walker(c.at.x, c.at.y, c.facing);
      c2.EightDirections = c.eight;
      if (toward) {
        c2.TurnTowardPlayer();
      } else {
        c2.TurnAwayFromPlayer();
      }
      EXPECT_EQ(c2.Direction, toward ? c.toward : c.away);
    }
  }
  Game_Character fixed = Walker(8, 8, 2);
  fixed.DirectionFixed = true;
  HeroAt(8, 4);
  fixed.TurnTowardPlayer();
  fixed.TurnAwayFromPlayer();
  EXPECT_EQ(fixed.Direction, 2);
}

}  // namespace
}  // namespace map_test
