// The hero's movement half: the scroll that follows it and stops at the map's edges,
// the wrap on looping maps, its own route and the contact checks of pixel moves.
#include <climits>

#include "hero_fixture.h"

namespace map_test {
namespace {

class HeroScrollTest : public HeroTest {
 protected:
  // A 40 x 30 tile map (1280 x 960 pixels) under the 640 x 480 screen.
  void SetUp() override {
    HeroTest::SetUp();
    Resize(40, 30);
  }
  static void Resize(int32_t w, int32_t h) {
    MapBuilder(Map, w, h);
    Map.Events.reserve(16);
  }
  // One step in `direction` from half tile (x, y), walked to its end.
  static void StepFrom(int32_t x, int32_t y, int32_t direction) {
    Stand(x, y);
    StepByDirection(Player, direction, true);
    Arrive();
  }
};

TEST_F(HeroScrollTest, TheScrollFollowsOncePastTheMiddlePlusTheOffset) {
  // The hero's left edge is X x 16 pixels from the screen's; half a screen less half a
  // tile is 304 pixels.
  struct Case {
    int32_t cx;
    int32_t x;
    int32_t scroll;  // after one step right
  };
  const Case cases[] = {{0, 18, 0}, {0, 19, 64}, {16, 19, 0}, {16, 20, 64}, {-16, 18, 64}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "cx " << c.cx << " x " << c.x);
    Map.ScrollX = 0;
    SystemState.ScrollMarginX = c.cx;
    StepFrom(c.x, 10, 6);
    EXPECT_EQ(Map.ScrollX, c.scroll);
  }
}

TEST_F(HeroScrollTest, TheScrollStopsAtTheFourEdges) {
  struct Case {
    int32_t direction;
    int32_t x, y;
    int32_t scroll_x, scroll_y;
    int32_t expected_x, expected_y;
  };
  const Case cases[] = {
      {6, 70, 20, 2540, 0, 2560, 0},     // right edge: (1280 - 640) x 4
      {4, 2, 20, 16, 0, 0, 0},           // left edge
      {2, 20, 50, 0, 1900, 0, 1920},     // bottom edge: (960 - 480) x 4
      {8, 20, 2, 0, 16, 0, 0},           // top edge
      {6, 30, 20, 100, 0, 164, 0},       // in between the scroll just follows
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "direction " << c.direction);
    Map.ScrollX = c.scroll_x;
    Map.ScrollY = c.scroll_y;
    StepFrom(c.x, c.y, c.direction);
    EXPECT_EQ(Map.ScrollX, c.expected_x);
    EXPECT_EQ(Map.ScrollY, c.expected_y);
  }
}

TEST_F(HeroScrollTest, AMapSmallerThanTheScreenAndALockedScrollStayPut) {
  Resize(15, 10);
  StepFrom(24, 16, 3);
  EXPECT_EQ(Map.ScrollX, 0);
  EXPECT_EQ(Map.ScrollY, 0);
  Resize(40, 30);
  SystemState.ScrollLimitFlag = 1;
  StepFrom(40, 40, 3);
  EXPECT_EQ(Map.ScrollX, 0);
  EXPECT_EQ(Map.ScrollY, 0);
}

TEST_F(HeroScrollTest, ALoopingMapScrollsLeftRoundItsEnd) {
  Map.LoopHorizontal = 1;
  Map.ScrollX = 16;
  StepFrom(2, 20, 4);
  EXPECT_EQ(Map.ScrollX, 40 * 32 * 4 + 16 - 64);
}

TEST_F(HeroScrollTest, OnALoopingMapTheHeroWrapsOnceItArrivesWithoutAJump) {
  // Width 20, whole-tile steps, the hero at X = 38 past the screen's middle.
  Resize(20, 15);
  Map.LoopHorizontal = 1;
  WholeTileSteps(true);
  for (bool locked : {false, true}) {
    SCOPED_TRACE(locked);
    SystemState.ScrollLimitFlag = locked ? 1 : 0;
    Stand(38, 10);
    Map.ScrollX = 38 * 64 - 4 * 320;
    const int32_t scroll = Map.ScrollX;
    StepByDirection(Player, 6, true);
    int frames = 0;
    for (; frames < 100 && Player.X != 0; ++frames) {
      // Until it arrives the hero stays past the edge.
      EXPECT_EQ(Player.X, 40);
      if (!locked) {
        EXPECT_EQ(Player.DrawnX - Map.ScrollX, 38 * 64 - scroll);
      }
      Player.Update(0, 1);
    }
    EXPECT_EQ(Player.X, 0);
    EXPECT_EQ(Player.DrawnX, 0);
    EXPECT_EQ(Map.ScrollX, locked ? scroll : scroll + 128 - 2560);
    if (!locked) {
      EXPECT_EQ(Player.DrawnX - Map.ScrollX, 38 * 64 - scroll);
    }
  }
}

TEST_F(HeroScrollTest, PartyMembersWrapOnceTheyArrive) {
  Resize(20, 15);
  Map.LoopHorizontal = 1;
  Map.LoopVertical = 1;
  Game_Character& member = Player.Party[0];
  member.X = -1;
  member.DrawnX = -64 + 32;
  member.Y = 30;
  member.DrawnY = 30 * 64;
  Player.Update(0, 1);
  EXPECT_EQ(member.Y, 0);
  EXPECT_EQ(member.DrawnY, 0);
  EXPECT_EQ(member.X, -1);
  for (int i = 0; i < 10; ++i) Player.Update(0, 1);
  EXPECT_EQ(member.X, 39);
  EXPECT_EQ(member.DrawnX, 39 * 64);
}

TEST_F(HeroScrollTest, ALoopingMapWithoutWidthNeitherWrapsNorHangs) {
  Resize(0, 0);
  Map.LoopHorizontal = Map.LoopVertical = 1;
  Player.X = -3;
  Player.Y = 5;
  Player.DrawnX = -3 * 64 + 32;
  Player.DrawnY = 5 * 64 - 32;
  Player.Party[0].X = -3;
  Player.Party[0].DrawnX = -3 * 64;
  for (int i = 0; i < 10; ++i) Player.Update(1, 1);
  EXPECT_EQ(Player.X, -3);
  EXPECT_EQ(Player.DrawnX, -3 * 64);
  EXPECT_EQ(Player.Party[0].X, -3);
}

TEST_F(HeroScrollTest, TheHerosRouteWaitsForTwentyTimesTheFrequencySquared) {
  struct Case {
    int16_t frequency;
    int32_t counter;
    bool steps;
  };
  const Case cases[] = {{2, 79, false}, {2, 80, true}, {20000, INT32_MAX - 5, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.frequency << " " << c.counter);
    Stand(10, 10);
    Player.Route.Commands = {Game_MoveCommand{2, {}, {}}};
    Player.RoutePosition = 0;
    Player.MoveType = 1;
    Player.MoveFrequency = c.frequency;
    // Standing still adds one frame to the counter before the route is looked at.
    Player.MoveCounter = c.counter;
    Player.Update(0, 1);
    EXPECT_EQ(Player.X, c.steps ? 11 : 10);
  }
}

TEST_F(HeroScrollTest, APixelMoveChecksContactOnTheSideItMovesAndTurnsThatWay) {
  struct Case {
    int32_t dx, dy;
    int32_t shift_x, shift_y;
    int32_t x, y;  // the checked position, from (10, 10)
    int16_t direction;
  };
  const Case cases[] = {
      {0, 3, 0, 0, 10, 11, 2},  {0, -3, 0, 0, 10, 9, 8},   {0, -3, 0, 4, 10, 10, 8},
      {3, 0, 0, 0, 11, 10, 6},  {3, 3, 0, 0, 11, 11, 3},   {3, -3, 0, 4, 11, 10, 9},
      {-3, 0, 0, 0, 9, 10, 4},  {-3, 0, 4, 0, 10, 10, 4},  {-3, 3, 4, 0, 10, 11, 1},
      {-3, -3, 0, 0, 9, 9, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
    Map.Events.clear();
    Stand(10, 10);
    Player.PixelShiftX = c.shift_x;
    Player.PixelShiftY = c.shift_y;
    Player.DrawnX += 4 * c.shift_x;
    Player.DrawnY += 4 * c.shift_y;
    // An event on the checked row, and one on each row beside it.
    Game_Event& at = Solid(1, c.x, c.y, Game_Event::kStartHeroContact);
    Game_Event& above = Solid(2, c.x, c.y - 1, Game_Event::kStartHeroContact);
    Game_Event& below = Solid(3, c.x, c.y + 1, Game_Event::kStartHeroContact);
    Player.RequestedPixelMoveX = c.dx;
    Player.RequestedPixelMoveY = c.dy;
    Player.Update(0, 1);
    EXPECT_EQ(at.StartRequest, 1);
    EXPECT_EQ(below.StartRequest, 0);
    EXPECT_EQ(above.StartRequest, 0);
    EXPECT_EQ(Player.Direction, c.direction);
    EXPECT_EQ(Player.RequestedPixelMoveX, 0);
  }
}

TEST_F(HeroScrollTest, AfterAStepTheHeroStartsWhatItStandsOn) {
  Game_Event& contact = WalkOn(1, 11, 10, Game_Event::kStartHeroContact);
  Game_Event& range = WalkOn(2, 12, 10, Game_Event::kStartContactAndRange);
  // Standing still only contact-and-range events reach the hero.
  Player.Update(0, 1);
  EXPECT_EQ(contact.StartRequest, 0);
  EXPECT_EQ(range.StartRequest, 0);
  Stand(11, 10);
  Player.Update(0, 1);
  EXPECT_EQ(contact.StartRequest, 0);
  EXPECT_EQ(range.StartRequest, 1);
  // A step by input onto the contact event starts it once the step ends.
  range.StartRequest = 0;
  Stand(10, 10);
  Hold(6);
  Player.Update(1, 0);
  Hold(0);
  // The contact check before the step passes over an event the hero may stand on.
  EXPECT_EQ(contact.StartRequest, 0);
  while (Player.IsMoving()) {
    EXPECT_EQ(contact.StartRequest, 0);
    Player.Update(0, 1);
  }
  Player.Update(0, 1);
  EXPECT_EQ(contact.StartRequest, 1);
  EXPECT_FALSE(Player.MovedByInput);
}

}  // namespace
}  // namespace map_test
