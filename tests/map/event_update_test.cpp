// One frame of an event: the fading erase, movement by itself, the wrap on looping maps
// and the parallel page's own interpreter.
#include <cstdint>
#include <memory>
#include <utility>

#include "map_event_fixture.h"

namespace map_test {
namespace {

class EventUpdateTest : public MapEventTest {
 protected:
  // The first seed from which a draw mod 6 gives a value in [low, high].
  static uint32_t SeedDrawing(uint32_t low, uint32_t high) {
    for (uint32_t seed = 1;; ++seed) {
      Random(kRandomSeed, seed);
      const uint32_t r = Random(kRandomDraw) % 6;
      if (r >= low && r <= high) return seed;
    }
  }
  // Where `event` ends when it steps at random after `draws` draws from `seed`.
  static std::pair<int32_t, int32_t> RandomStepFrom(const Game_Event& event, uint32_t seed, int draws) {
    Game_Event copy = event;
    Random(kRandomSeed, seed);
    for (int i = 0; i < draws; ++i) Random(kRandomDraw);
    copy.MoveRandom();
    return {copy.X, copy.Y};
  }
};

TEST_F(EventUpdateTest, AnEraseFadesOverItsFramesAndThenRemovesThePage) {
  Game_Event& event = AddOne(1, 5, 5, PageBuilder().Look("a.png").Start(1).Commands(Counting(0)));
  event.EraseStartOpacity = 255;
  event.EraseCountdown = event.EraseDuration = 30;
  event.Update();
  EXPECT_EQ(event.Opacity, 246);
  for (int frame = 2; frame <= 30; ++frame) event.Update();
  EXPECT_EQ(event.Opacity, 0);
  EXPECT_FALSE(event.Erased);
  EXPECT_EQ(event.ActivePageIndex, 0);
  event.Update();
  EXPECT_TRUE(event.Erased);
  EXPECT_EQ(event.ActivePageIndex, -1);
  EXPECT_EQ(event.GraphicFile, "");
  // Erased for good: a refresh finds no page.
  event.Refresh();
  EXPECT_EQ(event.ActivePageIndex, -1);

  Game_Event& at_once = AddOne(2, 6, 5, PageBuilder().Look("a.png"));
  at_once.EraseStartOpacity = 200;
  at_once.EraseCountdown = at_once.EraseDuration = 0;
  at_once.Update();
  EXPECT_TRUE(at_once.Erased);
  EXPECT_EQ(at_once.ActivePageIndex, -1);
}

TEST_F(EventUpdateTest, AutonomousMovesWaitForTheMoveCounter) {
  // A route of steps down, frequency 3: the counter must pass 20 x 3 x 3 = 180.
  Game_Event& event = AddOne(1, 5, 5, PageBuilder().Look("a.png").Moves(1, 3).Route({0, 0, 0}, 0));
  event.MoveCounter = 179;  // the frame's update adds 1 first
  event.Update();
  EXPECT_EQ(event.Y, 10);
  event.Update();
  EXPECT_EQ(event.Y, 11);

  // Not while the main interpreter runs a script, unless moves during events are on.
  event.DrawnY = event.Y * TileSize * 2;  // arrived
  event.MoveCounter = 1000;
  RunScriptInMainInterpreter();
  event.Update();
  EXPECT_EQ(event.Y, 11);
  SystemState.MovesDuringEvents = 1;
  event.Update();
  EXPECT_EQ(event.Y, 12);
}

TEST_F(EventUpdateTest, AHugeFrequencyNeverMoves) {
  Game_Event& event = AddOne(1, 5, 5, PageBuilder().Look("a.png").Moves(1, 3).Route({0}));
  event.MoveFrequency = 20000;
  event.MoveCounter = INT32_MAX - 10;
  event.Update();
  EXPECT_EQ(event.Y, 10);
}

TEST_F(EventUpdateTest, WanderingAndChasingEventsFollowTheirDraw) {
  // Event at half tile (10, 10) facing up; a chasing event's hero 4 to the right, or far.
  // A random step is checked against the same step taken after the same draws.
  constexpr int kRandomStep = -1;
  struct Case {
    const char* name;
    uint8_t move_type;
    int32_t hero_x;
    uint32_t draw_low, draw_high;
    int32_t x, y;  // x kRandomStep: a random step after y draws
  };
  const Case cases[] = {
      {"wander: at random", 2, 30, 0, 3, kRandomStep, 1},
      {"wander: forward", 2, 30, 4, 4, 10, 9},
      {"wander: pause", 2, 30, 5, 5, 10, 10},
      {"chase: toward", 3, 14, 0, 3, 11, 10},
      {"chase: at random", 3, 14, 4, 4, kRandomStep, 1},
      {"chase: forward", 3, 14, 5, 5, 10, 9},
      // 20 half tiles away the random step takes the first draw itself; 19 is near.
      {"chase from afar", 3, 30, 0, 5, kRandomStep, 0},
      {"chase from 19 away", 3, 29, 0, 3, 11, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Map.Events.clear();
    Player.X = c.hero_x;
    Player.Y = 10;
    Game_Event& event = AddOne(1, 5, 5, PageBuilder().Look("a.png", 8).Moves(c.move_type, 0));
    event.MoveCounter = 5;
    const uint32_t seed = SeedDrawing(c.draw_low, c.draw_high);
    const auto expected = c.x == kRandomStep ? RandomStepFrom(event, seed, c.y) : std::make_pair(c.x, c.y);
    Random(kRandomSeed, seed);
    event.Update();
    EXPECT_EQ(std::make_pair(event.X, event.Y), expected);
    // Steps and the pause alike restart the wait.
    EXPECT_EQ(event.MoveCounter, 0);
    if (c.x == kRandomStep) {
      EXPECT_NE(expected, std::make_pair(10, 10));
    }
  }
}

TEST_F(EventUpdateTest, AChasingEventMeasuresAcrossALoopingEdge) {
  // Event at half tile 2, hero at 38 on a map 20 tiles wide: 4 apart across the edge.
  Player.X = 38;
  Player.Y = 10;
  const uint32_t seed = SeedDrawing(0, 3);
  for (bool loops : {true, false}) {
    SCOPED_TRACE(loops);
    Map.Events.clear();
    Map.LoopHorizontal = loops ? 1 : 0;
    Game_Event& event = AddOne(1, 1, 5, PageBuilder().Look("a.png").Moves(3, 0));
    event.MoveCounter = 5;
    const auto wandered = RandomStepFrom(event, seed, 0);
    Random(kRandomSeed, seed);
    event.Update();
    if (loops) {
      EXPECT_EQ(std::make_pair(event.X, event.Y), std::make_pair(1, 10));
    } else {
      EXPECT_EQ(std::make_pair(event.X, event.Y), wandered);
    }
  }
}

TEST_F(EventUpdateTest, LoopingMapsWrapEventsThatLeftThem) {
  const int32_t q = TileSize * 2;  // quarter pixels per half tile
  struct Case {
    const char* name;
    bool horizontal;
    int32_t position, drawn, wrapped, wrapped_drawn;
  };
  const Case cases[] = {
      {"left edge at once", true, -1, 0, 39, -1},
      {"left edge arrived", true, -1, -q, 39, 39 * q},
      {"right edge", true, 40, 40 * q, 0, 0},
      {"far right", true, 40'003, 40'003 * q, 3, 3 * q},
      {"far left", true, -39'997, -39'997 * q, 3, 3 * q},
      {"top before arriving", false, -1, 0, -1, -1},
      {"top arrived", false, -1, -q, 29, 29 * q},
      {"bottom", false, 30, 30 * q, 0, 0},
  };
  Map.LoopHorizontal = Map.LoopVertical = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Map.Events.clear();
    Game_Event& event = AddOne(1, 5, 5, PageBuilder().Look("a.png"));
    int32_t& position = c.horizontal ? event.X : event.Y;
    int32_t& drawn = c.horizontal ? event.DrawnX : event.DrawnY;
    position = c.position;
    drawn = c.drawn;
    event.Update();
    EXPECT_EQ(position, c.wrapped);
    // -1: still walking, somewhere within one half tile of its new position.
    if (c.wrapped_drawn != -1) {
      EXPECT_EQ(drawn, c.wrapped_drawn);
    } else if (c.wrapped == 39) {
      EXPECT_GT(drawn, 39 * q);
      EXPECT_LT(drawn, 40 * q);
    }
  }
}

TEST_F(EventUpdateTest, AMapWithoutWidthDoesNotWrap) {
  Map = Game_Map();
  MapBuilder(Map, 0, 15);
  Map.LoopHorizontal = Map.LoopVertical = 1;
  Game_Event& event = Map.Events.emplace_back();
  event.X = -3;
  event.DrawnX = -3 * TileSize * 2;
  event.Update();
  EXPECT_EQ(event.X, -3);
}

TEST_F(EventUpdateTest, AParallelPageRunsEveryFrameAndRestsWhileErasing) {
  Game_Event& event = AddOne(1, 5, 5, PageBuilder().Start(2).Commands(Counting(0, 2)));
  event.Update();
  EXPECT_EQ(Var(0), 2);
  EXPECT_FALSE(event.Interpreters.front().CommandList.IsSet());
  event.Update();
  EXPECT_EQ(Var(0), 4);
  EXPECT_EQ(event.StartRequest, 0);
  event.EraseStartOpacity = 255;
  event.EraseCountdown = event.EraseDuration = 10;
  event.Update();
  EXPECT_EQ(Var(0), 4);

  // A page stored without commands ends at once, every frame.
  Game_Event& empty = AddOne(2, 6, 5, PageBuilder().Start(2));
  for (int frame = 0; frame < 3; ++frame) empty.Update();
  EXPECT_FALSE(empty.Interpreters.front().CommandList.IsSet());
}

TEST_F(EventUpdateTest, CopiesRunTheirOwnCommandsAfterTheSourceIsGone) {
  // A parallel event held on its first frame, its list attached but not yet run.
  auto held = [] {
    auto event = std::make_unique<Game_Event>(
        1, EventDefinition(1, 5, 5, {PageBuilder().Start(2).Commands(Counting(0, 3))}));
    event->Interpreters.front().DownloadWait = 1;
    event->Update();
    return event;
  };
  std::unique_ptr<Game_Event> source = held();
  ASSERT_TRUE(source->Interpreters.front().CommandList.IsSet());
  ASSERT_EQ(Var(0), 0);
  Game_Event copy = *source;
  Game_Event moved = std::move(*source);
  source = held();
  Game_Event assigned;
  assigned = *source;
  Game_Event move_assigned;
  move_assigned = std::move(*source);
  source.reset();
  for (Game_Event* event : {&copy, &moved, &assigned, &move_assigned}) {
    event->Interpreters.front().DownloadWait = 0;
    event->Update();
  }
  EXPECT_EQ(Var(0), 12);
}

}  // namespace
}  // namespace map_test
