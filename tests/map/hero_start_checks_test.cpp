// The hero's start checks: standing on an event, facing it (the decide key, across a
// counter) and walking into it; which start types each looks at, and which events may
// start at all.
#include "hero_fixture.h"
#include "interpreter/main_interpreter.h"

namespace map_test {
namespace {

class HeroStartCheckTest : public HeroTest {
 protected:
  static constexpr Game_StartMask kEveryType{1, 1, 1, 1, 1};
  static const Game_StartMask& Mask(Game_Player::StartMaskKind kind) { return Game_Player::kStartMasks[kind]; }
};

TEST_F(HeroStartCheckTest, DecideStartsTheEventUnderfootAndTheOneInFront) {
  Game_Event& under = WalkOn(1, 10, 10, Game_Event::kStartDecideKey);
  Game_Event& front = Solid(2, 10, 11, Game_Event::kStartDecideKey);
  Game_Event& behind = Solid(3, 10, 8, Game_Event::kStartDecideKey);
  PressDecide();
  Player.Update(1, 0);
  EXPECT_EQ(under.StartRequest, 1);
  EXPECT_EQ(front.StartRequest, 1);
  EXPECT_EQ(behind.StartRequest, 0);
}

TEST_F(HeroStartCheckTest, FacingDownWithWholeTileStepsReachesOneTileAheadAndASideHalfTile) {
  // d = 2, w = 2: the target is (X, Y + 2); reaches 0.
  WholeTileSteps(true);
  Game_Event& event = Solid(1, 0, 0, Game_Event::kStartDecideKey);
  for (int32_t ey = 11; ey <= 13; ++ey) {
    for (int32_t ex = 8; ex <= 12; ++ex) {
      SCOPED_TRACE(testing::Message() << ex << "," << ey);
      event.X = ex;
      event.Y = ey;
      event.StartRequest = 0;
      const bool expected = ey == 12 && ex >= 9 && ex <= 11;
      EXPECT_EQ(Player.CheckFacing(Mask(Game_Player::kDecideMask)), expected);
      EXPECT_EQ(event.StartRequest, expected ? 1 : 0);
    }
  }
}

TEST_F(HeroStartCheckTest, FacingTargetsFollowTheDirectionTheTallHeroAndThePixelShifts) {
  struct Case {
    int16_t direction;
    bool tall;
    int32_t shift_x, shift_y;
    int32_t ex, ey;  // an event found there, reaches 0
  };
  const Case cases[] = {
      {6, false, 0, 0, 12, 10},  // target (11, 10), columns 10..12
      {4, false, 0, 0, 8, 10},   // target (9, 10)
      {4, false, 5, 0, 11, 10},  // shifted right: target (10, 10)
      {8, false, 0, 0, 10, 9},   // target (10, 9)
      {8, true, 0, 0, 10, 8},    // a tall hero looks two half tiles up
      {8, false, 0, 5, 10, 10},  // shifted down: target (10, 10)
      {9, false, 0, 0, 12, 9},   // target (11, 9)
      {6, true, 0, 0, 11, 9},    // sideways a tall hero reaches one row up
      {6, false, 0, 5, 11, 11},  // shifted down, sideways: one row lower too
      {2, false, 5, 0, 12, 11},  // shifted right, facing down: one column further
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "d " << c.direction << " tall " << c.tall << " at " << c.ex << "," << c.ey);
    Map.Events.clear();
    Player.Direction = c.direction;
    Player.TwoRowsTall = c.tall;
    Player.PixelShiftX = c.shift_x;
    Player.PixelShiftY = c.shift_y;
    Game_Event& event = Solid(1, c.ex, c.ey, Game_Event::kStartDecideKey);
    EXPECT_TRUE(Player.CheckFacing(Mask(Game_Player::kDecideMask)));
    EXPECT_EQ(event.StartRequest, 1);
  }
}

TEST_F(HeroStartCheckTest, ACounterBetweenLetsTheDecideKeyReachTheEventBeyond) {
  // Whole-tile steps; the hero at tile (5, 5) faces down over tile (5, 6) to an event
  // on tile (5, 7).
  WholeTileSteps(true);
  MapBuilder(Map, kMapWidth, kMapHeight).Tile(0, 5, 6, 33);
  Map.Events.reserve(16);
  Game_Event& event = Solid(1, 10, 14, Game_Event::kStartDecideKey);
  for (bool counter : {false, true}) {
    SCOPED_TRACE(counter);
    Map.Flags[33] = counter ? kTileCounter : 0;
    event.StartRequest = 0;
    EXPECT_EQ(Player.CheckFacing(Mask(Game_Player::kDecideMask)), counter);
    EXPECT_EQ(event.StartRequest, counter ? 1 : 0);
  }
}

TEST_F(HeroStartCheckTest, FacingFindsOnlyTheFirstSolidEventAndNeverAWalkOnOne) {
  Game_Event& walk_on = WalkOn(1, 10, 11, Game_Event::kStartDecideKey);
  Game_Event& first = Solid(2, 10, 11, Game_Event::kStartDecideKey);
  Game_Event& second = Solid(3, 11, 11, Game_Event::kStartDecideKey);
  EXPECT_TRUE(Player.CheckFacing(Mask(Game_Player::kDecideMask)));
  EXPECT_EQ(walk_on.StartRequest, 0);
  EXPECT_EQ(first.StartRequest, 1);
  EXPECT_EQ(second.StartRequest, 0);
  // Standing on the walk-on event, the decide key starts it.
  Stand(10, 11);
  PressDecide();
  Player.Update(1, 0);
  EXPECT_EQ(walk_on.StartRequest, 1);
}

TEST_F(HeroStartCheckTest, StandingOnReachesOneHalfTileFurtherSidewaysForContactAndRange) {
  struct Case {
    int32_t start_type;
    int32_t ex;
    bool found;
  };
  const Case cases[] = {
      {3, 10, true}, {3, 11, false}, {4, 11, true}, {4, 12, false}, {4, 9, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.start_type << " at " << c.ex);
    Map.Events.clear();
    Game_Event& event = WalkOn(1, c.ex, 10, static_cast<uint8_t>(c.start_type));
    EXPECT_EQ(Player.CheckStandingOn(Mask(Game_Player::kAfterStepMask)), c.found);
    EXPECT_EQ(event.StartRequest, c.found ? 1 : 0);
  }
}

TEST_F(HeroStartCheckTest, EachMaskLooksAtItsOwnStartTypes) {
  // Every start type stands under the hero; which of them each mask starts.
  struct Case {
    Game_Player::StartMaskKind kind;
    std::vector<int> started;
  };
  const Case cases[] = {
      {Game_Player::kDecideMask, {0}},
      {Game_Player::kAfterStepMask, {3, 4}},
      {Game_Player::kStandingStillMask, {4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    Map.Events.clear();
    for (uint8_t type = 0; type <= 4; ++type) WalkOn(type + 1, 10, 10, type);
    for (Game_Event& event : Map.Events) event.StartRequest = 0;
    Player.CheckStandingOn(Mask(c.kind));
    std::vector<int> started;
    for (const Game_Event& event : Map.Events)
      if (event.StartRequest) started.push_back(event.StartType);
    EXPECT_EQ(started, c.started);
  }
}

TEST_F(HeroStartCheckTest, EventsThatCannotStartAreNeverAskedTo) {
  // No commands, being erased, a start type past the masks (a damaged map byte).
  Game_Event& empty = AddOne(1, 0, 0, PageBuilder().Start(3).Look("npc.png"));
  Game_Event& erasing = Solid(2, 0, 0, Game_Event::kStartHeroContact);
  erasing.EraseDuration = erasing.EraseCountdown = 30;
  Game_Event& odd = Solid(3, 0, 0, 7);
  ASSERT_EQ(odd.StartType, 7);
  for (Game_Event* event : {&empty, &erasing, &odd}) {
    event->X = 10;
    event->Y = 11;
  }
  Player.CheckStandingOn(kEveryType);
  Player.CheckFacing(kEveryType);
  Player.CheckContactAt(10, 11, 0);
  for (const Game_Event& event : Map.Events) EXPECT_EQ(event.StartRequest, 0) << event.Id;
}

TEST_F(HeroStartCheckTest, NothingStartsWhileAScriptRunsOrTheEventJumps) {
  Game_Event& under = WalkOn(1, 10, 10, Game_Event::kStartDecideKey);
  Game_Event& front = Solid(2, 10, 11, Game_Event::kStartHeroContact);
  MainInterpreter.CommandList = Game_CommandListRef::Own();
  EXPECT_FALSE(Player.CheckStandingOn(kEveryType));
  EXPECT_FALSE(Player.CheckFacing(kEveryType));
  EXPECT_FALSE(Player.CheckContactAt(10, 11, 0));
  MainInterpreter = Game_EventInterpreter();
  under.JumpCounter = front.JumpCounter = 4;
  EXPECT_FALSE(Player.CheckStandingOn(kEveryType));
  EXPECT_FALSE(Player.CheckFacing(kEveryType));
  EXPECT_FALSE(Player.CheckContactAt(10, 11, 0));
  EXPECT_EQ(under.StartRequest + front.StartRequest, 0);
}

TEST_F(HeroStartCheckTest, ContactStartsEverySolidContactEventInTheBox) {
  Game_Event& a = Solid(1, 11, 10, Game_Event::kStartHeroContact);
  Game_Event& b = Solid(2, 12, 10, Game_Event::kStartContactAndRange);
  Game_Event& decide = Solid(3, 11, 10, Game_Event::kStartDecideKey);
  Game_Event& walk_on = WalkOn(4, 11, 10, Game_Event::kStartHeroContact);
  Game_Event& below = Solid(5, 11, 11, Game_Event::kStartHeroContact);
  EXPECT_TRUE(Player.CheckContactAt(11, 10, 0));
  EXPECT_EQ(a.StartRequest + b.StartRequest, 2);
  EXPECT_EQ(decide.StartRequest + walk_on.StartRequest + below.StartRequest, 0);
  // Shifted down, a sideways contact reaches one row lower.
  Player.PixelShiftY = 3;
  EXPECT_TRUE(Player.CheckContactAt(11, 10, 6));
  EXPECT_EQ(below.StartRequest, 1);
}

}  // namespace
}  // namespace map_test
