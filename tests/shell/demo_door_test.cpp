// The demo field's door, set off as the decide key does: the hero goes to the hall with
// a fade, the field's tune plays again by number, a banner slides in and shakes, the
// screen flashes and the view scrolls right and back.
#include <gtest/gtest.h>

#include <algorithm>

#include "base/error_report.h"
#include "demo_game_fixture.h"
#include "interpreter/main_interpreter.h"
#include "pictures/game_picture_list.h"
#include "shell/scene_frame_services.h"
#include "support/demo_map_writer.h"

namespace {

using DemoDoorTest = shell_test::DemoGameTest;
using namespace testsupport;

TEST_F(DemoDoorTest, TheDoorLeadsToTheHallWithPictureFlashMusicAndScroll) {
  Game_Scene scene;
  ASSERT_NO_FATAL_FAILURE(StartDemo(scene));
  SceneFrameServices services;
  scene.UpdateFrame(services);
  Game_Event* door = Map.EventById(kDemoDoorEventId);
  ASSERT_NE(door, nullptr);
  door->StartRequest = 1;

  bool faded = false, music_stopped = false, flashed = false, banner_shaken = false;
  int arrived = 0, arrival_scroll = 0, widest_scroll = 0;
  for (int frame = 1; frame <= 300; ++frame) {
    scene.DrawThisFrame = 1;
    scene.UpdateFrame(services);
    ASSERT_EQ(Screen.SceneState, 1);
    if (arrived == 0 && Map.CurrentMapNumber == kDemoHallMap) {
      arrived = frame;
      faded = Screen.TransitionRunning != 0;
      music_stopped = SystemState.CurrentBgm == -1;
      arrival_scroll = Map.ScrollX;
    }
    flashed = flashed || SystemState.FlashFramesLeft > 0;
    if (!PictureList.records.empty()) banner_shaken = banner_shaken || PictureList.records[0].shakeSwings > 0;
    widest_scroll = std::max(widest_scroll, Map.ScrollX);
  }
  ASSERT_GT(arrived, 0);
  EXPECT_TRUE(faded);
  EXPECT_TRUE(music_stopped);
  EXPECT_EQ(Player.X, kDemoHallArrivalX * 2);
  EXPECT_EQ(Player.Y, kDemoHallArrivalY * 2);
  EXPECT_EQ(SystemState.CurrentBgm, kDemoHallMusic);
  ASSERT_EQ(PictureList.records.size(), 1u);
  EXPECT_EQ(PictureList.records[0].number, kDemoBannerPicture);
  EXPECT_EQ(PictureList.records[0].xTarget, kDemoBannerX);
  EXPECT_TRUE(banner_shaken);
  EXPECT_TRUE(flashed);
  // Four tiles right of where the hero arrived, and back.
  EXPECT_EQ(widest_scroll, arrival_scroll + kDemoHallScrollTiles * 32 * 4);
  EXPECT_EQ(Map.ScrollX, arrival_scroll);
  EXPECT_FALSE(MainInterpreter.CommandList.IsSet());
  EXPECT_TRUE(TakeReportedErrorsForTest().empty());
}

}  // namespace
