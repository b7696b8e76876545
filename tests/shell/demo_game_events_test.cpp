// The demo map's events over the first four seconds: each shows the page its
// conditions pick, the guard walks its row and the cat wanders off.
#include <gtest/gtest.h>

#include <utility>

#include "data/random.h"
#include "demo_game_fixture.h"
#include "shell/scene_frame_services.h"
#include "support/demo_map_writer.h"

namespace {

using DemoGameEventsTest = shell_test::DemoGameTest;
using namespace testsupport;

// The highest page whose conditions hold, or -1.
int32_t ExpectedPage(const Game_Event& event) {
  // The index is tested before it is decremented, so three pages are tried as 2, 1, 0, and an
  // event without pages falls through to -1 with no unsigned wrap.
  for (size_t i = event.Definition.Pages.size(); i-- > 0;) {
    if (event.Definition.Pages[i].ConditionsMet(event.Id)) return static_cast<int32_t>(i);
  }
  return -1;
}

TEST_F(DemoGameEventsTest, TheGuardPatrolsItsRowAndTheCatWanders) {
  Game_Scene scene;
  ASSERT_NO_FATAL_FAILURE(StartDemo(scene));
  // Seeded before the first frame, since events may already take a step in it.
  Random(kRandomSeed, 2026);
  SceneFrameServices services;
  scene.UpdateFrame(services);
  ASSERT_EQ(Screen.SceneState, 1);
  const Game_Event* guard = Map.EventById(kDemoPatrolEventId);
  const Game_Event* cat = Map.EventById(kDemoWanderEventId);
  ASSERT_NE(guard, nullptr);
  ASSERT_NE(cat, nullptr);
  for (const Game_Event& event : Map.Events) EXPECT_EQ(event.ActivePageIndex, ExpectedPage(event)) << event.Id;
  EXPECT_EQ(guard->MoveType, 1);
  EXPECT_EQ(cat->MoveType, 2);
  EXPECT_EQ(cat->MoveFrequency, 3);

  // Event positions count half tiles while the map's data counts whole ones, hence the doubling;
  // kDemoPatrolSteps below is added undoubled, so it is in half tiles.
  const int32_t start_x = 2 * kDemoPatrolX;
  const int32_t row = 2 * kDemoPatrolY;
  bool guard_left_start = false;
  // Starts at 1 because the frame above was the first, which makes 240 in all.
  for (int frame = 1; frame < 240; ++frame) {
    scene.UpdateFrame(services);
    ASSERT_EQ(Screen.SceneState, 1);
    // Looked up afresh so that no pointer into Map.Events is kept across an update.
    guard = Map.EventById(kDemoPatrolEventId);
    ASSERT_EQ(guard->Y, row) << frame;
    ASSERT_GE(guard->X, start_x) << frame;
    ASSERT_LE(guard->X, start_x + kDemoPatrolSteps) << frame;
    guard_left_start = guard_left_start || guard->X != start_x;
  }
  EXPECT_TRUE(guard_left_start);
  EXPECT_NE(Map.EventById(kDemoPatrolEventId)->X, start_x);
  cat = Map.EventById(kDemoWanderEventId);
  // A difference on either axis is enough, but only the final position counts: a cat back on its
  // starting place would fail.
  EXPECT_NE(std::make_pair(cat->X, cat->Y), std::make_pair(2 * kDemoWanderX, 2 * kDemoWanderY));
}

}  // namespace
