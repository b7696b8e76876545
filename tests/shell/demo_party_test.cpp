// The demo game's hero and party under the player's hand: the map's first script
// dresses four party members, and the right arrow walks the hero with the scroll and
// the party behind it.
#include <gtest/gtest.h>

#include "base/error_report.h"
#include "base/start_up_values.h"
#include "demo_game_fixture.h"
#include "platform/input_testing.h"
#include "platform/system.h"
#include "shell/scene_frame_services.h"
#include "state/game_input.h"
#include "support/demo_map_writer.h"

namespace {

class DemoPartyTest : public shell_test::DemoGameTest {
 protected:
  void SetUp() override {
    DemoGameTest::SetUp();
    platform::testing::ResetInput();
    Input = Game_Input();
  }
  void TearDown() override {
    platform::testing::ResetInput();
    Input = Game_Input();
    DemoGameTest::TearDown();
  }
  // One frame as the loop runs it: the devices, the input record, the scene's frame.
  void Frame() {
    platform::ProcessMessages();
    Game_Input::Update();
    scene_.UpdateFrame(services_);
  }

  Game_Scene scene_;
  SceneFrameServices services_;
};

TEST_F(DemoPartyTest, TheMapsFirstScriptDressesFourMembersFromTheUserDatabase) {
  ASSERT_NO_FATAL_FAILURE(StartDemo(scene_));
  for (int frame = 0; frame < 3; ++frame) Frame();
  for (int i = 0; i < testsupport::kDemoPartySheets; ++i) EXPECT_EQ(Player.Party[i].GraphicFile, testsupport::kDemoPartyFiles[i]);
  EXPECT_EQ(Player.Party[4].GraphicFile, "");
  // It ran once: its page now waits for nothing.
  const Game_Event* dresser = Map.EventById(testsupport::kDemoDresserEventId);
  ASSERT_NE(dresser, nullptr);
  EXPECT_EQ(dresser->ActivePageIndex, 1);
  EXPECT_EQ(dresser->StartRequest, 0);
  EXPECT_TRUE(TakeReportedErrorsForTest().empty());
}

TEST_F(DemoPartyTest, TheRightArrowWalksTheHeroWithTheScrollAndThePartyBehind) {
  ASSERT_NO_FATAL_FAILURE(StartDemo(scene_));
  Frame();
  const int32_t start_x = Player.X;
  const int32_t start_scroll = Map.ScrollX;
  const int32_t screen_x = Player.ScreenX(false);
  // Quarter pixels per frame; a step is a half tile.
  const int32_t speed = HeroSpeed(Player.MoveSpeed) * FrameFactor;
  const int frames_per_step = (2 * TileSize + speed - 1) / speed;
  ASSERT_GT(screen_x, ScreenWidth / 2 - TileSize / 2);  // already past the middle

  platform::testing::InjectKey(kit_key::kRight, true);
  constexpr int kHeldFrames = 60;
  for (int frame = 0; frame < kHeldFrames; ++frame) {
    Frame();
    // Past the middle the hero keeps its place on the screen while the map scrolls.
    EXPECT_EQ(Player.ScreenX(false), screen_x) << frame;
  }
  platform::testing::InjectKey(kit_key::kRight, false);
  for (int frame = 0; frame < 30; ++frame) Frame();

  // Steps follow each other without a pause: a new one starts in the frame the last
  // one ends.
  const int steps = (kHeldFrames + frames_per_step - 1) / frames_per_step;
  ASSERT_GE(steps, 5);
  EXPECT_EQ(Player.X - start_x, steps);
  EXPECT_EQ(Map.ScrollX - start_scroll, steps * 2 * TileSize);
  EXPECT_EQ(Player.Direction, 6);
  // Member 1 stands two steps behind on the trail, member 2 four.
  EXPECT_EQ(Player.Party[0].X, Player.X - 2);
  EXPECT_EQ(Player.Party[0].Y, Player.Y);
  EXPECT_EQ(Player.Party[1].X, Player.X - 4);
  EXPECT_FALSE(Player.Party[0].IsMoving());
  EXPECT_TRUE(TakeReportedErrorsForTest().empty());
}

}  // namespace
