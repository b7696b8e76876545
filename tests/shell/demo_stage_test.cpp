// The demo map's stage: set off as the decide key does, it shakes the screen, waits,
// freezes the map picture, shows the map again, dresses the hero as the villager and
// notes the frame counter.
#include <gtest/gtest.h>

#include <vector>

#include "demo_game_fixture.h"
#include "interpreter/main_interpreter.h"
#include "platform/graphics_testing.h"
#include "shell/scene_frame_services.h"
#include "support/demo_map_writer.h"

namespace {

using DemoStageTest = shell_test::DemoGameTest;
using namespace testsupport;

TEST_F(DemoStageTest, TheStageShakesWaitsFreezesAndDressesTheHero) {
  Game_Scene scene;
  ASSERT_NO_FATAL_FAILURE(StartDemo(scene));
  SceneFrameServices services;
  scene.UpdateFrame(services);
  Game_Event* stage = Map.EventById(kDemoStageEventId);
  ASSERT_NE(stage, nullptr);
  EXPECT_EQ(stage->ActivePageIndex, 0);
  // The hero's decide key comes with the hero's input; the request is what it makes.
  stage->StartRequest = 1;

  int first_shaken = 0, first_frozen = 0, last_frozen = 0, waited = 0;
  bool frozen_image_shown = true;
  for (int frame = 1; frame <= 80; ++frame) {
    scene.DrawThisFrame = 1;
    scene.UpdateFrame(services);
    ASSERT_EQ(Screen.SceneState, 1);
    if (first_shaken == 0 && Map.ShakePixelsY != 0) first_shaken = frame;
    if (MainInterpreter.WaitFrames > 0) ++waited;
    if (SystemState.MapVisible == 0) {
      if (first_frozen == 0) first_frozen = frame;
      last_frozen = frame;
      frozen_image_shown = frozen_image_shown && platform::testing::ReadBackScreenPixels() ==
                                                     platform::testing::ReadImagePixels(Screen.StillScreen);
    }
  }
  EXPECT_GE(first_shaken, 1);
  EXPECT_LE(first_shaken, 3);
  // A wait of n frames holds through n frames; its count reads 0 after the last one.
  EXPECT_EQ(waited, kDemoStageWaitFrames - 1 + kDemoStageFrozenFrames - 1);
  EXPECT_GT(first_frozen, first_shaken + kDemoStageWaitFrames - 2);
  EXPECT_EQ(last_frozen - first_frozen + 1, kDemoStageFrozenFrames);
  EXPECT_TRUE(frozen_image_shown);
  EXPECT_EQ(SystemState.MapVisible, 1);

  EXPECT_EQ(Player.GraphicFile, kDemoVillagerFile);
  const int32_t noted = VariableStore.NumberSets[0][kDemoStageFrameVariable];
  EXPECT_GT(noted, last_frozen);
  EXPECT_LE(noted, SystemState.FrameCounter);
  EXPECT_EQ(Map.EventById(kDemoStageEventId)->ActivePageIndex, 1);
}

TEST_F(DemoStageTest, TheFrameCounterWrapsWhateverScriptsWriteIntoIt) {
  Game_Scene scene;
  ASSERT_NO_FATAL_FAILURE(StartDemo(scene));
  SceneFrameServices services;
  struct Case {
    int32_t written, next;
  };
  for (const Case& c : {Case{9999999, 0}, Case{INT32_MAX, 7483648}, Case{-5, -4}}) {
    VariableStore.SetInt(9000028, c.written);
    scene.UpdateFrame(services);
    EXPECT_EQ(VariableStore.GetInt(9000028), c.next) << c.written;
  }
}

}  // namespace
