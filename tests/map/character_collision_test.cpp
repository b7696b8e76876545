// The collision test of one step, the event test of a half tile and the eight steps
// with their slides and pixel-shift corrections, on an 8 x 6 floor (16 x 12 half tiles).
#include <functional>
#include <string>

#include "character_fixture.h"

namespace map_test {
namespace {

using SetUpFn = std::function<void(MapBuilder&, Game_Character&)>;

// Checks in tables how a Game_Character decides on and carries out a single step. A row gets a
// floor on the global Map, then its own set-up or starting values, then the one call under test,
// whose results are compared with the row. The first two tables put yes-or-no questions to CanMove
// and IsFreeOfEvents; the later ones run the move methods and read back position, facing and other
// state. Map and Player are globals, so tables whose rows place events renew Map before building
// the floor. Positions count half tiles, and directions are keypad digits: 2 down, 4 left, 6
// right, 8 up.
Game_Event& EventWithLook(MapBuilder& b, int32_t id, int32_t x, int32_t y) {
  Game_Event& e = b.Event(id, x, y);
  e.SetGraphic("event.png");
  return e;
}

// One question to CanMove: may a character at half tile (x, y) leave in direction d? The set-up
// can add events, alter the map or adjust the mover before the question is put.
struct CanMoveCase {
  std::string name;
  SetUpFn set_up;
  int32_t x, y, d;
  bool can;
};

// The destination is the start plus StepWidth along d. With w 1 a step right from x 13 asks for
// 14, the last column allowed on this floor, and one from 14 asks for 15 and fails; with w 2 the
// same two destinations are reached from 12 and 13.
TEST_F(CharacterTest, CanMoveRules) {
  auto none = [](MapBuilder&, Game_Character&) {};
  auto look = [](Game_Character& c) { c.SetGraphic("mover.png"); };
  const CanMoveCase cases[] = {
      // The right bound is 2W - 1: a character covers two columns.
      {"w 1 to nx 14", none, 13, 4, 6, true},
      {"w 1 to nx 15", none, 14, 4, 6, false},
      {"w 2 to nx 14", [](MapBuilder&, Game_Character& c) { c.StepWidth = 2; }, 12, 4, 6, true},
      {"w 2 to nx 15", [](MapBuilder&, Game_Character& c) { c.StepWidth = 2; }, 13, 4, 6, false},
      {"left edge", none, 0, 4, 4, false},
      {"top edge", none, 4, 0, 8, false},
      {"wall", [](MapBuilder& b, Game_Character&) { b.Tile(0, 3, 2, kWallTile); }, 4, 3, 6, false},
      {"pass-through crosses the wall",
       [](MapBuilder& b, Game_Character& c) {
         // The step leads to x 5, so the mover's two columns are 5 and 6. Wall tile (3, 2) holds
         // half-tile columns 6 and 7, which is why the same step is refused in the row before.
         b.Tile(0, 3, 2, kWallTile);
         c.PassThrough = true;
       },
       4, 3, 6, true},
      {"pass-through through an event",
       [](MapBuilder& b, Game_Character& c) {
         EventWithLook(b, 1, 4, 4);
         c.PassThrough = true;
       },
       2, 4, 6, true},
      {"pass-through still stops at the edge", [](MapBuilder&, Game_Character& c) { c.PassThrough = true; }, 14,
       4, 6, false},
      {"looping map wraps the destination", [](MapBuilder&, Game_Character&) { Map.LoopHorizontal = 1; }, 15, 4,
       6, true},
      {"an event past the seam blocks",
       [](MapBuilder& b, Game_Character&) {
         // From 15 the step wraps to column 0, one column from the event at 1. Without looping the
         // right bound would already refuse it, and the event would not be what is tested.
         Map.LoopHorizontal = 1;
         EventWithLook(b, 1, 1, 4);
       },
       15, 4, 6, false},
      {"map without size", [](MapBuilder&, Game_Character&) { Map.Data.Header.Width = 0; }, 4, 4, 6, false},
      // Events: three columns around the destination, one row or two for tall ones.
      {"event with a look", [](MapBuilder& b, Game_Character&) { EventWithLook(b, 1, 4, 4); }, 2, 4, 6, false},
      {"event two columns on", [](MapBuilder& b, Game_Character&) { EventWithLook(b, 1, 5, 4); }, 2, 4, 6, true},
      {"event without a look blocks events", [](MapBuilder& b, Game_Character&) { b.Event(1, 4, 4); }, 2, 4, 6,
       false},
      {"the hero walks through an event without a look",
       [](MapBuilder& b, Game_Character& c) {
         // The same event stops a plain mover in the row before, so the result rests on IsHero
         // alone.
         b.Event(1, 4, 4);
         c.IsHero = true;
       },
       2, 4, 6, true},
      {"so does a party member",
       [](MapBuilder& b, Game_Character& c) {
         b.Event(1, 4, 4);
         c.PartyMember = true;
       },
       2, 4, 6, true},
      {"the hero is blocked by an event with a look",
       [](MapBuilder& b, Game_Character& c) {
         EventWithLook(b, 1, 4, 4);
         c.IsHero = true;
       },
       2, 4, 6, false},
      {"pass-through event",
       [](MapBuilder& b, Game_Character&) { EventWithLook(b, 1, 4, 4).PassThrough = true; }, 2, 4, 6, true},
      {"the mover's own id", [](MapBuilder& b, Game_Character&) { EventWithLook(b, 50, 4, 4); }, 2, 4, 6, true},
      {"tall event blocks the row above it",
       [](MapBuilder& b, Game_Character&) { EventWithLook(b, 1, 4, 5).TwoRowsTall = true; }, 2, 4, 6, false},
      {"tall event, two rows above",
       [](MapBuilder& b, Game_Character&) { EventWithLook(b, 1, 4, 5).TwoRowsTall = true; }, 2, 3, 6, true},
      {"tall event, the row below",
       [](MapBuilder& b, Game_Character&) { EventWithLook(b, 1, 4, 5).TwoRowsTall = true; }, 2, 6, 6, true},
      {"plain event, the row above", [](MapBuilder& b, Game_Character&) { EventWithLook(b, 1, 4, 5); }, 2, 4, 6,
       true},
      // The hero blocks characters that have a look, whatever its own.
      {"the hero blocks a character with a look",
       [&](MapBuilder& b, Game_Character& c) {
         // This moves the hero from its parking corner to one column beside the destination, x 3.
         // The next row differs only in leaving out the mover's graphic, and there the step is
         // allowed.
         b.Hero(4, 4);
         look(c);
       },
       2, 4, 6, false},
      {"the hero lets a character without a look pass", [](MapBuilder& b, Game_Character&) { b.Hero(4, 4); }, 2,
       4, 6, true},
      {"a pass-through hero",
       [&](MapBuilder& b, Game_Character& c) {
         b.Hero(4, 4);
         Player.PassThrough = true;
         look(c);
       },
       2, 4, 6, true},
      {"a tall hero covers the row above",
       [&](MapBuilder& b, Game_Character& c) {
         // A tall figure extends upward here: the hero's own row is 5, and TwoRowsTall adds row 4,
         // which the mover enters.
         b.Hero(4, 5);
         Player.TwoRowsTall = true;
         look(c);
       },
       2, 4, 6, false},
      // A tall character with step width 1 must move its upper row as well.
      {"tall mover, w 1",
       [](MapBuilder& b, Game_Character& c) {
         // The event stands one row above the destination (3, 4). A tall mover fills rows 3 and 4
         // there, so its upper row meets the event.
         EventWithLook(b, 1, 4, 3);
         c.TwoRowsTall = true;
       },
       2, 4, 6, false},
      {"tall mover, w 2",
       [](MapBuilder& b, Game_Character& c) {
         // With w 2 the destination is (4, 4), directly below the event, and the step is still
         // allowed: the upper row does not count at this width.
         EventWithLook(b, 1, 4, 3);
         c.TwoRowsTall = true;
         c.StepWidth = 2;
       },
       2, 4, 6, true},
      {"plain mover", [](MapBuilder& b, Game_Character&) { EventWithLook(b, 1, 4, 3); }, 2, 4, 6, true},
  };
  for (const CanMoveCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Rows leave behind events, looping, a zero width or a tall or pass-through hero, so both
    // globals start anew each time.
    Map = Game_Map();
    Player = Game_Player();
    MapBuilder b = Floor(8, 6);
    // No destination in the table is near this corner, so the hero blocks nothing unless a row
    // moves it.
    b.Hero(0, 11);
    Game_Character mover;
    // The id must differ from the events' usual id 1, because a mover ignores the event that
    // carries its own id.
    mover.Id = 50;
    // This comes after the floor and the parked hero because rows override both, for example with
    // Width = 0 or b.Hero(4, 4).
    c.set_up(b, mover);
    EXPECT_EQ(mover.CanMove(c.x, c.y, c.d), c.can);
  }
}

// The area differs from the one CanMove tests. An event at (4, 4) takes columns 4 and 5 but not 3,
// and a tall one adds row 5 below it, whereas for CanMove it adds the row above.
TEST_F(CharacterTest, IsFreeOfEventsCoversTheColumnAndTheRowBelowATallEvent) {
  struct Case {
    std::string name;
    std::function<void(MapBuilder&)> set_up;
    int32_t x, y;
    bool free;
  };
  auto event = [](std::function<void(Game_Event&)> adjust) {
    // The capture is by copy because the returned function runs after event() has ended and its
    // parameter adjust is gone.
    return [=](MapBuilder& b) { adjust(EventWithLook(b, 1, 4, 4)); };
  };
  auto plain = event([](Game_Event&) {});
  auto tall = event([](Game_Event& e) { e.TwoRowsTall = true; });
  const Case cases[] = {
      {"its column", plain, 4, 4, false},
      {"the column right of it", plain, 5, 4, false},
      {"left of it", plain, 3, 4, true},
      {"two right", plain, 6, 4, true},
      {"the row below", plain, 4, 5, true},
      {"tall: the row below", tall, 4, 5, false},
      {"tall: the row above", tall, 4, 3, true},
      {"no look", [](MapBuilder& b) { b.Event(1, 4, 4); }, 4, 4, true},
      {"pass-through", event([](Game_Event& e) { e.PassThrough = true; }), 4, 4, true},
      {"the hero is not an event",
       [](MapBuilder& b) {
         b.Hero(4, 4);
         // The graphic rules out a missing look as the reason why the hero does not count.
         Player.SetGraphic("hero.png");
       },
       4, 4, true},
      {"columns wrap", [](MapBuilder& b) { EventWithLook(b, 1, -1, 4); }, 0, 4, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Map = Game_Map();
    Player = Game_Player();
    MapBuilder b = Floor(8, 6);
    c.set_up(b);
    EXPECT_EQ(IsFreeOfEvents(c.x, c.y), c.free);
  }
}

using StepFn = void (Game_Character::*)(bool);

// A step that succeeds turns the character even when turn is false; the argument matters when the
// step is refused. At x 0, MoveLeft(false) keeps facing 2, while MoveLeft(true) turns to 4.
// DirectionFixed prevents the turn but not the step.
TEST_F(CharacterTest, StraightStepsTurnMoveAndRecord) {
  struct Case {
    std::string name;
    StepFn step;
    int32_t x, y;
    bool turn, fixed;
    int32_t want_x, want_y;
    int16_t want_direction;
    int32_t want_counter;
  };
  const Case cases[] = {
      {"free", &Game_Character::MoveRight, 4, 4, false, false, 5, 4, 6, 0},
      {"free, up", &Game_Character::MoveUp, 4, 4, false, false, 4, 3, 8, 0},
      {"blocked", &Game_Character::MoveLeft, 0, 4, false, false, 0, 4, 2, 9},
      {"blocked, turning", &Game_Character::MoveLeft, 0, 4, true, false, 0, 4, 4, 0},
      {"fixed, turning", &Game_Character::MoveDown, 4, 4, true, true, 4, 5, 8, 0},
      {"fixed and blocked", &Game_Character::MoveUp, 4, 0, true, true, 4, 0, 8, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Floor(8, 6);
    Game_Character ch = At(c.x, c.y);
    // A fixed character starts at 8 so that a wrong turn by MoveDown, which would give 2, shows
    // up.
    ch.Direction = c.fixed ? 8 : 2;
    ch.DirectionFixed = c.fixed;
    // A nonzero mark: it must read 0 after a step or a turn and stay 9 when neither happened.
    ch.MoveCounter = 9;
    (ch.*c.step)(c.turn);
    EXPECT_EQ(ch.X, c.want_x);
    EXPECT_EQ(ch.Y, c.want_y);
    EXPECT_EQ(ch.Direction, c.want_direction);
    EXPECT_EQ(ch.MoveCounter, c.want_counter);
    const bool moved = c.want_x != c.x || c.want_y != c.y;
    // Looking at X first is enough, since these steps change one axis: y from 4 to 3 gives 8. A
    // blocked row also yields 8 here, but moved is false and 0 is expected instead.
    const int32_t way = c.want_x != c.x ? (c.want_x > c.x ? 6 : 4) : (c.want_y > c.y ? 2 : 8);
    EXPECT_EQ(ch.LastStepDirection, moved ? way : 0);
  }
}

// Shift corrections: pixel shift 5 on both axes before the step. The right edge is at
// x = 14 and the lowest row at y = 10, where steps right and down are refused.
struct CorrectionCase {
  std::string name;
  StepFn step;
  int32_t x, y;
  int32_t want_x, want_y;
  int32_t want_shift_x, want_shift_y;
};

// Right and down clear their shift when the step lands on the last column or row, but not when it
// is refused: from x 13 the X shift drops to 0, from 14 it stays 5. Left and up do the reverse,
// clearing it when refused at 0.
TEST_F(CharacterTest, StepsCorrectThePixelShift) {
  // Slides differ by diagonal. Down-right from (14, 9) slides to (14, 10) and clears only Y,
  // though x is on the edge; up-right from (14, 4) slides to (14, 3) and clears X.
  const CorrectionCase cases[] = {
      {"down onto the lowest row", &Game_Character::MoveDown, 4, 9, 4, 10, 5, 0},
      {"down with room below", &Game_Character::MoveDown, 4, 5, 4, 6, 5, 5},
      {"down, blocked", &Game_Character::MoveDown, 4, 10, 4, 10, 5, 5},
      {"left, blocked", &Game_Character::MoveLeft, 0, 4, 0, 4, 0, 5},
      {"left", &Game_Character::MoveLeft, 4, 4, 3, 4, 5, 5},
      {"right onto the edge", &Game_Character::MoveRight, 13, 4, 14, 4, 0, 5},
      {"right, blocked", &Game_Character::MoveRight, 14, 4, 14, 4, 5, 5},
      {"up, blocked", &Game_Character::MoveUp, 4, 0, 4, 0, 5, 0},
      // Diagonals: the diagonal itself, then slides along the edges (vertical first).
      {"down-right onto the corner", &Game_Character::MoveDownRight, 13, 9, 14, 10, 0, 0},
      {"down-right in the open", &Game_Character::MoveDownRight, 4, 4, 5, 5, 5, 5},
      {"down-right, vertical slide: the Y check only", &Game_Character::MoveDownRight, 14, 9, 14, 10, 5, 0},
      {"down-right, horizontal slide: the X check only", &Game_Character::MoveDownRight, 13, 10, 14, 10, 0, 5},
      {"down-left onto the lowest row", &Game_Character::MoveDownLeft, 4, 9, 3, 10, 5, 0},
      {"down-left, horizontal slide", &Game_Character::MoveDownLeft, 4, 10, 3, 10, 5, 0},
      {"down-left, vertical slide", &Game_Character::MoveDownLeft, 0, 4, 0, 5, 0, 5},
      {"up-left", &Game_Character::MoveUpLeft, 4, 4, 3, 3, 5, 5},
      {"up-left, horizontal slide", &Game_Character::MoveUpLeft, 4, 0, 3, 0, 5, 0},
      {"up-left, vertical slide", &Game_Character::MoveUpLeft, 0, 4, 0, 3, 0, 5},
      {"up-right onto the edge", &Game_Character::MoveUpRight, 13, 4, 14, 3, 0, 5},
      {"up-right, horizontal slide onto the edge", &Game_Character::MoveUpRight, 13, 0, 14, 0, 0, 0},
      {"up-right, vertical slide", &Game_Character::MoveUpRight, 14, 4, 14, 3, 0, 5},
  };
  for (const CorrectionCase& c : cases) {
    SCOPED_TRACE(c.name);
    Floor(8, 6);
    Game_Character ch = At(c.x, c.y);
    // The slide rows need this flag, since a refused diagonal otherwise stays where it is.
    ch.SlidesOnBlockedDiagonals = true;
    ch.PixelShiftX = ch.PixelShiftY = 5;
    (ch.*c.step)(false);
    EXPECT_EQ(ch.X, c.want_x);
    EXPECT_EQ(ch.Y, c.want_y);
    EXPECT_EQ(ch.PixelShiftX, c.want_shift_x);
    EXPECT_EQ(ch.PixelShiftY, c.want_shift_y);
  }
}

// With eight directions the facing becomes the diagonal's own digit, 3 or 7. With four it becomes
// the vertical part unless the character faced against the horizontal one: facing 4, MoveDownRight
// gives 6, but MoveUpLeft gives 8.
TEST_F(CharacterTest, DiagonalFacing) {
  struct Case {
    StepFn step;
    bool eight;
    int16_t before, want;
  };
  const Case cases[] = {
      {&Game_Character::MoveDownRight, true, 2, 3},  {&Game_Character::MoveUpLeft, true, 2, 7},
      {&Game_Character::MoveDownRight, false, 8, 2}, {&Game_Character::MoveUpLeft, false, 2, 8},
      // Facing against the horizontal way turns to it.
      {&Game_Character::MoveDownRight, false, 4, 6}, {&Game_Character::MoveUpLeft, false, 6, 4},
      {&Game_Character::MoveUpLeft, false, 4, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.before << " eight " << c.eight);
    Floor(8, 6);
    Game_Character ch = At(4, 4);
    ch.EightDirections = c.eight;
    ch.Direction = c.before;
    (ch.*c.step)(false);
    EXPECT_EQ(ch.Direction, c.want);
  }
}

// LastStepDirection sets the order of the slide. After a step down (2) it tries right first and
// ends at (5, 4); with 0 or 6 it tries down first and ends at (4, 5).
TEST_F(CharacterTest, BlockedDiagonalSlidesVerticallyFirstUnlessItJustWentThatWay) {
  struct Case {
    std::string name;
    bool slides, approach;
    int32_t last_step;
    int32_t want_x, want_y, want_last;
  };
  // An event diagonally ahead blocks only the diagonal: both straight steps are free.
  const Case cases[] = {
      {"vertical first", true, false, 0, 4, 5, 2},
      {"horizontal after a vertical step", true, false, 2, 5, 4, 6},
      {"the approach flag slides too", false, true, 6, 4, 5, 2},
      {"no slide flag: nothing", false, false, 0, 4, 4, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Map = Game_Map();
    MapBuilder b = Floor(8, 6);
    // The diagonal leads to (5, 5), one column from this event. Down leads to (4, 5), two columns
    // away, and right to (5, 4), in another row.
    EventWithLook(b, 1, 6, 5);
    Game_Character ch = At(4, 4);
    ch.SlidesOnBlockedDiagonals = c.slides;
    ch.SlidesForThisApproach = c.approach;
    ch.LastStepDirection = c.last_step;
    ch.EightDirections = false;
    ch.Direction = 8;
    ch.MoveCounter = 9;
    ch.MoveDownRight(true);
    EXPECT_EQ(ch.X, c.want_x);
    EXPECT_EQ(ch.Y, c.want_y);
    // A want_last of 0 stands for no step, so the recorded direction must still be the one set
    // above.
    EXPECT_EQ(ch.LastStepDirection, c.want_last == 0 ? c.last_step : c.want_last);
    // The turn comes first, moved or not.
    EXPECT_EQ(ch.Direction, 2);
    EXPECT_EQ(ch.MoveCounter, 0);
  }
}

}  // namespace
}  // namespace map_test
