// What makes an event ask the main interpreter for a start by itself: an automatic
// page, a contact-and-range page that the hero stands in, or that steps into the hero.
#include "interpreter/main_interpreter.h"
#include "map_event_fixture.h"

namespace map_test {
namespace {

class EventStartTest : public MapEventTest {};

TEST_F(EventStartTest, AnAutomaticPageAsksOnlyWithCommandsAndNotWhileErasing) {
  EXPECT_EQ(AddOne(1, 5, 5, PageBuilder().Start(1).Commands(Counting(0))).StartRequest, 1);
  Game_Event& empty = AddOne(2, 6, 5, PageBuilder().Start(1));
  EXPECT_EQ(empty.StartRequest, 0);
  empty.Update();
  EXPECT_EQ(empty.StartRequest, 0);
  Game_Event& erasing = AddOne(3, 7, 5, PageBuilder().Start(1).Commands(Counting(0)));
  erasing.StartRequest = 0;
  erasing.EraseStartOpacity = 255;
  erasing.EraseCountdown = erasing.EraseDuration = 30;
  erasing.Update();
  EXPECT_EQ(erasing.StartRequest, 0);
}

TEST_F(EventStartTest, OtherStartTypesNeverAskByThemselves) {
  // The hero stands on each walk-on event, and each steps toward the hero.
  Player.X = 10;
  Player.Y = 10;
  for (uint8_t type : {0, 3, 7}) {
    SCOPED_TRACE(int{type});
    Game_Event& event = AddOne(type, 5, 5, PageBuilder().Start(type).Commands(Counting(0)).Reach(2, 2));
    for (int frame = 0; frame < 3; ++frame) event.Update();
    event.MoveRight(true);
    EXPECT_EQ(event.StartRequest, 0);
  }
}

TEST_F(EventStartTest, AWalkOnEventAsksWhileTheHeroIsInItsRange) {
  // Event at half tile (10, 10), reaches 0, a hero two rows tall.
  Player.TwoRowsTall = true;
  for (bool event_tall : {false, true}) {
    Map.Events.clear();
    Game_Event& event = AddOne(1, 5, 5, PageBuilder().Start(4).Commands(Counting(0)).Options(event_tall ? 0x20 : 0));
    for (int32_t hy = 8; hy <= 12; ++hy) {
      for (int32_t hx = 8; hx <= 12; ++hx) {
        SCOPED_TRACE(testing::Message() << "tall " << event_tall << " hero " << hx << "," << hy);
        Player.X = hx;
        Player.Y = hy;
        event.StartRequest = 0;
        event.UpdateStartRequest();
        const bool in_rows = hy >= 9 && hy <= (event_tall ? 10 : 11);
        EXPECT_EQ(event.StartRequest, in_rows && hx >= 9 && hx <= 11 ? 1 : 0);
      }
    }
  }
}

TEST_F(EventStartTest, TheWalkOnRangeGrowsWithTheReachesAndWaitsForTheMainInterpreter) {
  Game_Event& event = AddOne(1, 5, 5, PageBuilder().Start(4).Commands(Counting(0)).Reach(3, 2));
  Player.X = 10 + 4;
  Player.Y = 10 + 2;
  event.UpdateStartRequest();
  EXPECT_EQ(event.StartRequest, 1);
  event.StartRequest = 0;
  Player.X = 10 + 5;
  event.UpdateStartRequest();
  EXPECT_EQ(event.StartRequest, 0);
  Player.X = 10;
  RunScriptInMainInterpreter();
  event.UpdateStartRequest();
  EXPECT_EQ(event.StartRequest, 0);
  // A request is never taken back by the checks; a jumping event does not ask.
  MainInterpreter = Game_EventInterpreter();
  event.JumpCounter = 3;
  event.UpdateStartRequest();
  EXPECT_EQ(event.StartRequest, 0);
  event.JumpCounter = 0;
  event.StartRequest = 1;
  Player.X = 30;
  event.UpdateStartRequest();
  EXPECT_EQ(event.StartRequest, 1);
}

TEST_F(EventStartTest, ASolidEventAsksOnlyWhenItStepsTowardTheHero) {
  Game_Event& event = AddOne(1, 5, 5, PageBuilder().Start(4).Look("guard.png").Commands(Counting(0)));
  Player.X = 12;
  Player.Y = 10;
  event.UpdateStartRequest();
  EXPECT_EQ(event.StartRequest, 0);
  event.MoveLeft(true);
  EXPECT_EQ(event.StartRequest, 0);
  event.X = 10;
  // Blocked by the hero at its destination; it still turns.
  RunScriptInMainInterpreter();
  event.MoveRight(true);
  EXPECT_EQ(event.StartRequest, 0);
  MainInterpreter = Game_EventInterpreter();
  event.MoveRight(true);
  EXPECT_EQ(event.StartRequest, 1);
  EXPECT_EQ(event.Direction, 6);
  // A walk-on event does not ask by its step.
  Game_Event& walk_on = AddOne(2, 5, 4, PageBuilder().Start(4).Commands(Counting(0)).Reach(1, 0));
  Player.Y = 30;
  walk_on.UpdateStartRequest();
  Player.X = 12;
  Player.Y = 8;
  walk_on.MoveRight(true);
  EXPECT_EQ(walk_on.StartRequest, 0);
}

TEST_F(EventStartTest, AStepWithReachesChecksEvenWhenItIsFree) {
  // Reach 1 sideways: a free step with the hero two columns past its destination.
  Game_Event& event = AddOne(1, 5, 5, PageBuilder().Start(4).Look("guard.png").Commands(Counting(0)).Reach(1, 0));
  Player.X = 13;
  Player.Y = 10;
  event.MoveRight(true);
  EXPECT_EQ(event.X, 11);
  EXPECT_EQ(event.StartRequest, 1);
}

TEST_F(EventStartTest, APixelMoveBothWaysChecksTheCornerItReached) {
  struct Case {
    int32_t move_x, move_y, shift_x, hero_x, hero_y;
    bool asks;
  };
  // Event at (10, 10): right and down look at (11, 11); left with a shift at (10, 9).
  const Case cases[] = {
      {3, 2, 0, 12, 11, true},  {3, 2, 0, 12, 12, false}, {3, 0, 0, 11, 10, false},
      {-3, -2, 1, 9, 9, true},  {-3, -2, 0, 8, 9, true},  {-3, -2, 0, 8, 10, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.move_x << "," << c.move_y << " hero " << c.hero_x << "," << c.hero_y);
    Map.Events.clear();
    Game_Event& event = AddOne(1, 5, 5, PageBuilder().Start(4).Look("guard.png").Commands(Counting(0)));
    Player.X = c.hero_x;
    Player.Y = c.hero_y;
    event.PixelMoveX = c.move_x;
    event.PixelMoveY = c.move_y;
    event.PixelShiftX = c.shift_x;
    event.Update();
    EXPECT_EQ(event.StartRequest, c.asks ? 1 : 0);
    EXPECT_EQ(event.PixelMoveX, 0);
    EXPECT_EQ(event.PixelMoveY, 0);
  }
}

}  // namespace
}  // namespace map_test
