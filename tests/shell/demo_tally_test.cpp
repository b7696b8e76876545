// The demo map's tally stone: set off as the decide key does, it counts the visit in a
// changeable-database cell with the database command and shows the count.
#include <gtest/gtest.h>

#include "data/database.h"
#include "demo_game_fixture.h"
#include "shell/scene_frame_services.h"
#include "support/demo_map_writer.h"

namespace {

using DemoTallyTest = shell_test::DemoGameTest;
using namespace testsupport;

TEST_F(DemoTallyTest, EachVisitCountsInTheChangeableDatabase) {
  Game_Scene scene;
  ASSERT_NO_FATAL_FAILURE(StartDemo(scene));
  SceneFrameServices services;
  scene.UpdateFrame(services);
  ASSERT_EQ(ChangeableDatabase.GetInt(kDemoTallyType, 0, 0), 0);
  // Visits made before, as a loaded save would hold them.
  ChangeableDatabase.SetInt(kDemoTallyType, 0, 0, 4);
  Game_Event* tally = Map.EventById(kDemoTallyEventId);
  ASSERT_NE(tally, nullptr);
  tally->StartRequest = 1;
  for (int frame = 0; frame < 5; ++frame) scene.UpdateFrame(services);
  EXPECT_EQ(ChangeableDatabase.GetInt(kDemoTallyType, 0, 0), 5);
  EXPECT_EQ(Screen.LastMessageText, "Visits: 5");
}

}  // namespace
