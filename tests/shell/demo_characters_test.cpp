// The demo game's characters on screen: the hero's sheet with its shadow, walking
// down into the tall grass by the down arrow.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "base/error_report.h"
#include "data/graphic_cache.h"
#include "demo_game_fixture.h"
#include "platform/graphics_testing.h"
#include "platform/input_testing.h"
#include "platform/system.h"
#include "shell/scene_frame_services.h"
#include "state/game_input.h"
#include "support/demo_game_writer.h"

namespace {

using DemoCharactersTest = shell_test::DemoGameTest;

// The cell of the hero's sheet that one drawn frame shows, and whether it was cut at
// the grass line; -1 when the sheet was not drawn.
struct HeroDraw {
  int cell = -1;
  bool split = false;
};

HeroDraw HeroIn(const std::vector<platform::testing::DrawLogEntry>& log) {
  const std::vector<int32_t>& handles =
      GraphicCache.HandleLists.at(static_cast<size_t>(GraphicCache.IndexByName.at(testsupport::kDemoHeroFile)));
  HeroDraw draw;
  for (const auto& entry : log) {
    if (entry.operation == "DrawImage") {
      for (size_t i = 1; i < handles.size(); ++i) {
        if (handles[i] == static_cast<int32_t>(entry.args[2])) draw.cell = static_cast<int>(i);
      }
    }
    if (entry.operation == "DrawImagePart" && static_cast<int32_t>(entry.args[6]) == handles[0]) {
      // The upper part names the cell's row and column in the sheet.
      draw.split = true;
      const int column = static_cast<int>(entry.args[2]) / static_cast<int>(entry.args[4]);
      draw.cell = 1 + column;
    }
  }
  return draw;
}

TEST_F(DemoCharactersTest, TheHeroWalksDownIntoTheGrass) {
  Game_Scene scene;
  ASSERT_NO_FATAL_FAILURE(StartDemo(scene));
  SceneFrameServices services;
  scene.DrawThisFrame = 1;
  platform::testing::StartDrawLog();
  scene.UpdateFrame(services);
  // Standing, facing down at the rest pattern, with its shadow.
  std::vector<platform::testing::DrawLogEntry> log = platform::testing::TakeDrawLog();
  EXPECT_EQ(HeroIn(log).cell, 2);
  EXPECT_NE(scene.HeroSprite.ShadowImage, -1);
  EXPECT_EQ(Player.CellWidth, 32);
  EXPECT_EQ(Player.CellHeight, 48);

  // Five half-tile steps down by the down arrow bring the hero's feet into the grass;
  // the key is let go once the fifth step has begun.
  std::set<int> walking_cells;
  HeroDraw last;
  platform::testing::ResetInput();
  platform::testing::InjectKey(kit_key::kDown, true);
  bool held = true;
  for (int frame = 0; frame < 80; ++frame) {
    platform::ProcessMessages();
    Game_Input::Update();
    scene.UpdateFrame(services);
    if (held && Player.Y == 14 + 5) {
      platform::testing::InjectKey(kit_key::kDown, false);
      held = false;
    }
    last = HeroIn(platform::testing::TakeDrawLog());
    if (Player.Moving) walking_cells.insert(last.cell);
  }
  platform::testing::ResetInput();
  Input = Game_Input();
  platform::testing::StopDrawLog();
  EXPECT_EQ(Player.Y, 14 + 5);
  // Every step of the walk shows on the down-facing row.
  EXPECT_EQ(walking_cells, (std::set<int>{1, 2, 3}));
  EXPECT_TRUE(last.split);
  EXPECT_EQ(last.cell, 2);
  EXPECT_TRUE(TakeReportedErrorsForTest().empty());
}

}  // namespace
