// Which page an event shows and what taking a page changes: looks, direction, pattern,
// route, commands, flags and the parallel page's own interpreter.
#include "map_event_fixture.h"

namespace map_test {
namespace {

class EventRefreshTest : public MapEventTest {};

// Page 0 never holds, page 1 always, page 2 never, page 3 while self variable 0 is 0.
Game_MapEventData FourPages() {
  // The condition has to be in use, since the first unused one ends the test with success.
  // Comparison 7 then fails for 0 against 0, which rejects pages 0 and 2 whatever the variables
  // hold.
  const uint8_t never = InUse(7);
  return EventDefinition(2, 5, 5,
                         {PageBuilder().Condition(0, never, 0, 0).Look("zero.png"),
                          PageBuilder()
                              .Look("one.png", 4, 0)
                              .Route({3})
                              .Commands(Counting(0, 1))
                              .Moves(1, 4, 0x08),
                          PageBuilder().Condition(0, never, 0, 0).Look("two.png"),
                          PageBuilder()
                              .WhenSelf(0, 0)
                              .Look("three.png", 8, 2)
                              .Route({1, 1})
                              .Commands(Counting(0, 2))
                              .Moves(2, 5)});
}

// Pages are tried from the highest index down. With self variable 0 at 0, page 3 holds and hides
// page 1, which has no condition. At 1, page 3 fails, page 2 cannot hold, and the search falls to
// page 1.
TEST_F(EventRefreshTest, TheHighestHoldingPageIsShownAndAFallBackAppliesTheLowerOne) {
  Game_Event& event = Add(FourPages());
  EXPECT_EQ(event.ActivePageIndex, 3);
  EXPECT_EQ(event.GraphicFile, "three.png");
  EXPECT_EQ(event.Direction, 8);
  EXPECT_EQ(event.Pattern, 2);
  EXPECT_EQ(event.MoveType, 2);
  EXPECT_FALSE(event.PassThrough);

  // Emptying the route and moving its position to 1 makes sure that the single command and
  // position 0 found below come from page 1 being applied.
  event.Route.Commands.clear();
  event.RoutePosition = 1;
  SetSelf(2, 0, 1);
  event.Refresh();
  EXPECT_EQ(event.ActivePageIndex, 1);
  EXPECT_EQ(event.GraphicFile, "one.png");
  EXPECT_EQ(event.Direction, 4);
  EXPECT_EQ(event.Pattern, 0);
  EXPECT_EQ(event.RestPattern, 0);
  ASSERT_EQ(event.Route.Commands.size(), 1u);
  EXPECT_EQ(event.Route.Commands[0].Code, 3);
  EXPECT_EQ(event.RoutePosition, 0);
  EXPECT_EQ(event.RunningCommands.size(), 2u);  // one addition and the end
  EXPECT_EQ(event.MoveType, 1);
  EXPECT_EQ(event.MoveFrequency, 4);
  // The third argument of page 1's Moves, 0x08, is the pass-through bit. Page 3 left it out, so
  // the flag was false before.
  EXPECT_TRUE(event.PassThrough);
  EXPECT_EQ(event.ActivePage.GraphicFile, "one.png");
}

// Refresh compares the page it finds with the active one and applies nothing when they match. Page
// 0 is found both times, so the values set by hand here survive instead of being replaced by the
// page's own.
TEST_F(EventRefreshTest, TheSamePageAgainChangesNothing) {
  Game_Event& event = AddOne(2, 5, 5, PageBuilder().Look("a.png", 2).Commands(Counting(0)));
  event.Direction = 6;
  event.StartRequest = 1;
  event.Opacity = 10;
  event.Refresh();
  EXPECT_EQ(event.Direction, 6);
  EXPECT_EQ(event.StartRequest, 1);
  EXPECT_EQ(event.Opacity, 10);
}

// The only page needs self variable 0 to be 0, so setting it to 1 leaves no page at all. Refresh
// must then clear what the page gave and also what was added to the event later, such as the
// overlay and the pending start request.
TEST_F(EventRefreshTest, NoPageLeavesNoLookNoScriptAndPassThrough) {
  Game_Event& event =
      AddOne(2, 5, 5, PageBuilder().WhenSelf(0, 0).TileLook(40).Start(2).Commands(Counting(0)).Moves(2, 3));
  event.StartRequest = 1;
  event.SetExtraGraphic("over.png", 1);
  // The parallel page built its interpreter during construction. Without this check the empty list
  // at the end would not prove that Refresh removed it.
  ASSERT_EQ(event.Interpreters.size(), 1u);
  SetSelf(2, 0, 1);
  event.Refresh();
  EXPECT_EQ(event.ActivePageIndex, -1);
  EXPECT_EQ(event.StartRequest, 0);
  EXPECT_EQ(event.TileGraphic, -1);
  EXPECT_EQ(event.GraphicFile, "");
  EXPECT_TRUE(event.OverlayGraphics.empty());
  EXPECT_TRUE(event.PassThrough);
  EXPECT_EQ(event.MoveType, 0);
  EXPECT_EQ(event.StartType, 0);
  EXPECT_TRUE(event.RunningCommands.empty());
  EXPECT_TRUE(event.Interpreters.empty());
}

TEST_F(EventRefreshTest, DirectionAndPatternOnlyWhenThePageChangesThem) {
  // Pages 0 and 1 share direction 2 and pattern 1; page 2 has direction 4, pattern 0.
  Game_Event& event = Add(EventDefinition(2, 5, 5,
                                          {PageBuilder().Look("a.png", 2, 1),
                                           PageBuilder().WhenSelf(0, 1).Look("b.png", 2, 1),
                                           PageBuilder().WhenSelf(0, 2).Look("c.png", 4, 0)}));
  // These values differ from page 0's direction 2 and pattern 1, as if the event had turned since
  // the page was applied.
  event.Direction = 6;
  event.Pattern = 0;
  event.DirectionBeforeStart = 8;
  // Page 1 brings the same direction and pattern as page 0, so there is no change to apply: the
  // image becomes b.png while the event keeps facing 6.
  SetSelf(2, 0, 1);
  event.Refresh();
  EXPECT_EQ(event.GraphicFile, "b.png");
  EXPECT_EQ(event.Direction, 6);
  EXPECT_EQ(event.Pattern, 0);
  EXPECT_EQ(event.DirectionBeforeStart, 8);
  SetSelf(2, 0, 2);
  event.Refresh();
  EXPECT_EQ(event.Direction, 4);
  // A new page's direction is compared with this remembered one, not with the event's current
  // direction. Page 2's 4 differs from the 2 applied before, so the event turns, and the direction
  // kept from before a start is dropped.
  EXPECT_EQ(event.PageDirectionLastApplied, 4);
  EXPECT_EQ(event.Pattern, 0);
  EXPECT_EQ(event.RestPattern, 0);
  EXPECT_EQ(event.DirectionBeforeStart, 0);
}

// While a forced route is active, a new page's route goes to SavedRoute and its position restarts
// at 0. Route and RoutePosition belong to the forced route and must not move.
TEST_F(EventRefreshTest, AForcedRouteRunsOnAndThePageRouteWaitsForIt) {
  Game_Event& event =
      Add(EventDefinition(2, 5, 5, {PageBuilder().Route({0}), PageBuilder().WhenSelf(0, 1).Route({2, 2, 2})}));
  event.ForcedRoute = 1;
  // Four commands with code 5 cannot be mistaken for page 0's one command or page 1's three with
  // code 2, so the sizes below tell which route sits where.
  event.Route.Commands.assign(4, Game_MoveCommand{5, {}, {}});
  event.RoutePosition = 2;
  event.SavedRoutePosition = 1;
  SetSelf(2, 0, 1);
  event.Refresh();
  EXPECT_EQ(event.Route.Commands.size(), 4u);
  EXPECT_EQ(event.RoutePosition, 2);
  ASSERT_EQ(event.SavedRoute.Commands.size(), 3u);
  EXPECT_EQ(event.SavedRoute.Commands[0].Code, 2);
  EXPECT_EQ(event.SavedRoutePosition, 0);
}

TEST_F(EventRefreshTest, KeptLooksStayWhileThePageChanges) {
  Game_Event& event = Add(EventDefinition(
      2, 5, 5,
      {PageBuilder().Look("saved.png"), PageBuilder().WhenSelf(0, 1).Look("page.png", 8).Moves(2, 1, 0x08).Start(1).Commands(Counting(0))}));
  // Each value differs from what page 1 would set (move type 2, frequency 1), so an unchanged
  // value shows that the page's setting was held back.
  event.Opacity = 99;
  event.MoveType = 3;
  event.MoveFrequency = 6;
  KeepEventLooks = 1;
  SetSelf(2, 0, 1);
  event.Refresh();
  EXPECT_EQ(event.ActivePageIndex, 1);
  EXPECT_EQ(event.GraphicFile, "saved.png");
  EXPECT_EQ(event.Opacity, 99);
  EXPECT_EQ(event.MoveType, 3);
  EXPECT_EQ(event.MoveFrequency, 6);
  // Direction, flags, start and script still come from the page.
  EXPECT_EQ(event.Direction, 8);
  EXPECT_TRUE(event.PassThrough);
  EXPECT_EQ(event.StartType, 1);
  // Refresh itself raises the request, without an Update in between, because the new page starts
  // automatically and has commands.
  EXPECT_EQ(event.StartRequest, 1);
}

// Start type 2 is the parallel one. The events are constructed directly, outside the map, so the
// interpreter must come from the constructor applying the page.
TEST_F(EventRefreshTest, OnlyAParallelPageHasItsOwnInterpreter) {
  for (uint8_t type : {0, 1, 2, 3, 4, 7}) {
    // A uint8_t would be streamed as a character, so it is widened to print as a number.
    SCOPED_TRACE(int{type});
    const Game_Event event(1, EventDefinition(2, 5, 5, {PageBuilder().Start(type).Commands(Counting(0))}));
    EXPECT_EQ(event.StartType, type);
    ASSERT_EQ(event.Interpreters.size(), type == 2 ? 1u : 0u);
    if (type != 2) continue;
    const Game_EventInterpreter& own = event.Interpreters.front();
    EXPECT_EQ(own.ParallelFlag, 1);
    EXPECT_EQ(own.TopLevel, 0);
    EXPECT_EQ(own.Depth, 0);
    EXPECT_EQ(own.Parent, nullptr);
    // Construction leaves the command list unattached; the event's first Update attaches it.
    EXPECT_FALSE(own.CommandList.IsSet());
  }
}

// Tile (5, 6) is half tile (10, 12). Option bit 0x80 takes one half tile off X and 0x40 one off Y,
// so 0xC0 gives (9, 11). The bits come from the page that holds at construction, or from page 0
// when none does.
TEST_F(EventRefreshTest, ConstructionTakesTheHalfTileOffsetsOfItsStartingPage) {
  struct Case {
    const char* name;
    int32_t self;  // self variable 0 of event 2: 1 lets page 1 hold
    uint8_t page0_options, page1_options;
    int32_t x, y, page;
  };
  const Case cases[] = {
      // Page 0 fails too: its bits still place the event.
      {"no page holds", 0, 0xC0, 0x00, 9, 11, -1},
      {"page 1 holds", 1, 0xC0, 0x00, 10, 12, 1},
      {"page 1's own bits", 1, 0x00, 0x40, 10, 11, 1},
      {"only left", 1, 0x00, 0x80, 9, 12, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The constructor chooses its page at once, so the variable must be set before the event is
    // built.
    SetSelf(2, 0, c.self);
    const Game_Event event(
        1, EventDefinition(2, 5, 6,
                           {PageBuilder().WhenSelf(0, 2).Options(c.page0_options).Look("a.png"),
                            PageBuilder().WhenSelf(0, 1).Options(c.page1_options).Look("b.png")}));
    EXPECT_EQ(event.X, c.x);
    EXPECT_EQ(event.Y, c.y);
    // Drawn positions count quarter pixels, TileSize * 2 to a half tile. They start exactly on the
    // event's place, so a new event does not begin by walking there.
    EXPECT_EQ(event.DrawnX, c.x * TileSize * 2);
    EXPECT_EQ(event.DrawnY, c.y * TileSize * 2);
    EXPECT_EQ(event.ActivePageIndex, c.page);
    // Page 0 lends only its offset bits here. Its look and commands are not taken, and the event
    // ends up as one without a page.
    if (c.page == -1) {
      EXPECT_EQ(event.TileGraphic, -1);
      EXPECT_EQ(event.GraphicFile, "");
      EXPECT_TRUE(event.PassThrough);
      EXPECT_TRUE(event.RunningCommands.empty());
    }
  }
}

}  // namespace
}  // namespace map_test
