// The demo's common events over many frames: a parallel one counts the frames, an
// auto-start one calls another with arguments and a return value and one by name; the
// test-play reload takes an edited common-event file while the game goes on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/error_report.h"
#include "base/test_play_mode.h"
#include "data/database.h"
#include "demo_game_fixture.h"
#include "interpreter/main_interpreter.h"
#include "interpreter/reload_game_data.h"
#include "shell/scene_frame_services.h"
#include "support/common_event_writer.h"

namespace {

using DemoCommonEventsTest = shell_test::DemoGameTest;

int32_t Normal(int32_t n) { return VariableStore.NumberSets[0][static_cast<size_t>(n)]; }

TEST_F(DemoCommonEventsTest, AfterSixtyFramesTheParallelEventHasCountedEachFrame) {
  Game_Scene scene;
  ASSERT_NO_FATAL_FAILURE(StartDemo(scene));
  for (int frame = 1; frame <= 60; ++frame) {
    SceneFrameServices services;
    scene.UpdateFrame(services);
  }
  EXPECT_EQ(Normal(10), 60);
  EXPECT_EQ(Normal(11), 12);
  EXPECT_EQ(Normal(12), 1);
}

TEST_F(DemoCommonEventsTest, ParallelAndCalledEventsRunAndSurviveATestPlayReload) {
  Game_Scene scene;
  ASSERT_NO_FATAL_FAILURE(StartDemo(scene));
  TestPlayMode = 1;
  TakeReportedErrorsForTest();
  auto run_frame = [&] {
    SceneFrameServices services;
    scene.UpdateFrame(services);
  };
  for (int frame = 1; frame <= 30; ++frame) run_frame();
  EXPECT_EQ(Normal(10), 30);
  EXPECT_EQ(Normal(11), 12);
  EXPECT_EQ(Normal(12), 1);
  // The counter ran by itself and once more when called by name.
  EXPECT_EQ(Normal(1), 6);

  // The creator edits the parallel event to add 2 a frame and reloads.
  const std::vector<uint8_t> edited = testsupport::DemoCommonEvents(2);
  folder_.Write("Data/BasicData/CommonEvent.dat", std::string(edited.begin(), edited.end()));
  const int32_t hero_x = Player.X, hero_y = Player.Y;
  Map.ScrollX += 12;
  const int32_t scroll_x = Map.ScrollX, scroll_y = Map.ScrollY;
  ReloadGameData();
  EXPECT_EQ(Map.ScrollX, scroll_x);
  EXPECT_EQ(Map.ScrollY, scroll_y);
  // The parallel event and the town's clock.
  EXPECT_EQ(Map.ParallelSlots.size(), 2u);
  for (int frame = 31; frame <= 60; ++frame) run_frame();
  EXPECT_EQ(Normal(10), 30 + 2 * 30);
  EXPECT_EQ(Normal(11), 12);
  EXPECT_EQ(Normal(12), 1);
  EXPECT_EQ(Normal(1), 6);
  EXPECT_EQ(Player.X, hero_x);
  EXPECT_EQ(Player.Y, hero_y);
  EXPECT_EQ(Map.CurrentMapNumber, 1);
  EXPECT_TRUE(TakeReportedErrorsForTest().empty());
  TestPlayMode = 0;
}

TEST_F(DemoCommonEventsTest, AReloadTakesNewEventsAndDatabasesAndKeepsTheGamesState) {
  Game_Scene scene;
  ASSERT_NO_FATAL_FAILURE(StartDemo(scene));
  SceneFrameServices services;
  scene.UpdateFrame(services);
  VariableStore.NumberSets[0][40] = 4;
  VariableStore.CommonSelfNumbers[1][0] = 8;
  ChangeableDatabase.types.resize(1);

  // Two new common events: an auto-start one and a parallel one.
  testsupport::StoredCommonEvent automatic, parallel;
  automatic.name = "Added";
  automatic.start_byte = 0x21;
  automatic.condition_variable = 2000040;
  automatic.condition_value = 4;
  parallel.name = "AlsoAdded";
  parallel.start_byte = 0x23;
  const std::vector<uint8_t> edited = testsupport::CommonEventFile({testsupport::StoredCommonEvent(),
                                                                     testsupport::StoredCommonEvent(), automatic,
                                                                     parallel, testsupport::StoredCommonEvent()});
  folder_.Write("Data/BasicData/CommonEvent.dat", std::string(edited.begin(), edited.end()));
  // What the system database holds in memory is replaced by its file.
  const size_t system_types = SystemDatabase.types.size();
  ASSERT_GT(system_types, 0u);
  SystemDatabase.types.clear();

  ReloadGameData();
  EXPECT_EQ(CommonEventNameMap, (std::map<std::string, int32_t>{{"Added", 2}, {"AlsoAdded", 3}}));
  ASSERT_EQ(Map.ParallelSlots.size(), 1u);
  EXPECT_EQ(Map.ParallelSlots[0].CommonEventNumber, 3);
  ASSERT_EQ(MainInterpreter.AutoStartCopies.size(), 1u);
  EXPECT_EQ(MainInterpreter.AutoStartCopies[0].Name, "Added");
  // Self variables for every common event (the demo's fifteen are more than the new
  // five), the ones there kept.
  EXPECT_EQ(VariableStore.CommonSelfNumbers.size(), 15u);
  EXPECT_EQ(VariableStore.CommonSelfStrings.size(), 15u);
  EXPECT_EQ(VariableStore.CommonSelfNumbers[1][0], 8);
  EXPECT_EQ(Normal(40), 4);
  // The system database is read from its file again, the changeable one is kept.
  EXPECT_EQ(SystemDatabase.types.size(), system_types);
  EXPECT_EQ(ChangeableDatabase.types.size(), 1u);

  // The reset's reload gives a grown table its self variables just the same.
  const std::vector<uint8_t> grown = testsupport::CommonEventFile(std::vector<testsupport::StoredCommonEvent>(17));
  folder_.Write("Data/BasicData/CommonEvent.dat", std::string(grown.begin(), grown.end()));
  Screen.ResetPending = 1;
  scene.UpdateFrame(services);
  EXPECT_EQ(CommonEventTable.size(), 17u);
  EXPECT_EQ(VariableStore.CommonSelfNumbers.size(), 17u);
  EXPECT_EQ(VariableStore.CommonSelfStrings.size(), 17u);
  EXPECT_EQ(VariableStore.CommonSelfNumbers[1][0], 8);
}

}  // namespace
