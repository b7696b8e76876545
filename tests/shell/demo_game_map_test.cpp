// The demo game's first map: loaded by the first frame with its tileset, events and
// music, and the end of the game when its file is missing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "catalogue/localize.h"
#include "data/graphic_cache.h"
#include "demo_game_fixture.h"
#include "platform/graphics.h"
#include "platform/testing.h"
#include "shell/scene_frame_services.h"
#include "support/demo_game_writer.h"
#include "support/demo_map_writer.h"

namespace {

using DemoGameMapTest = shell_test::DemoGameTest;

TEST_F(DemoGameMapTest, TheFirstFrameLoadsMapOneWithItsTilesetEventsAndMusic) {
  Game_Scene scene;
  ASSERT_NO_FATAL_FAILURE(StartDemo(scene));
  SceneFrameServices services;
  scene.UpdateFrame(services);
  ASSERT_EQ(Screen.SceneState, 1);
  EXPECT_EQ(Map.CurrentMapNumber, 1);
  EXPECT_EQ(Map.Width(), testsupport::kDemoMapWidth);
  EXPECT_EQ(Map.Height(), testsupport::kDemoMapHeight);

  const Game_Tileset& tileset = Map.TileSets.at(static_cast<size_t>(Map.Data.Header.TilesetNumber));
  EXPECT_EQ(Map.Flags, tileset.Flags);
  EXPECT_EQ(Map.ImageNames[0], testsupport::kDemoBaseImage);
  EXPECT_EQ(Map.Flags.at(32 + testsupport::kDemoWall), testsupport::kDemoWallFlags);
  EXPECT_EQ(Map.Flags.at(32 + testsupport::kDemoCounter), testsupport::kDemoCounterFlags);

  ASSERT_FALSE(Map.Events.empty());
  ASSERT_EQ(Map.Events.size(), Map.Data.Events.size());
  for (size_t i = 0; i < Map.Events.size(); ++i) {
    EXPECT_EQ(Map.Events[i].Id, Map.Data.Events[i].Id);
    // Those that move by themselves may have taken their first step.
    if (Map.Events[i].MoveType == 0) {
      EXPECT_EQ(Map.Events[i].X, 2 * Map.Data.Events[i].X);
    }
  }
  EXPECT_EQ(scene.EventSprites.size(), Map.Events.size());

  EXPECT_EQ(SystemState.CurrentBgm, testsupport::kDemoFieldMusic);
  EXPECT_EQ(SystemState.CurrentBgmFile, testsupport::kDemoThemeFile);
  EXPECT_EQ(SystemState.CurrentBgs, -1);
  EXPECT_EQ(SystemState.PanoramaNumber, -1);
  EXPECT_EQ(Map.LoopHorizontal, 0);
}

TEST_F(DemoGameMapTest, ChangeToAnotherMapLoadsItAndRebindsTheSprites) {
  Game_Scene scene;
  ASSERT_NO_FATAL_FAILURE(StartDemo(scene));
  Map.CurrentMapNumber = 2;
  Map.Events.resize(3);
  scene.Reset();
  int image = platform::MakeImage(4, 4);
  GraphicCache.IndexByName["kept.png"] = 0;
  GraphicCache.Columns.push_back(1);
  GraphicCache.Rows.push_back(1);
  GraphicCache.HandleLists.push_back({image});
  Screen.MapChangeTarget = 1;
  Screen.MapChangeRequested = 1;
  scene.ChangeMap();
  EXPECT_EQ(Map.CurrentMapNumber, 1);
  EXPECT_EQ(Map.Events.size(), Map.Data.Events.size());
  EXPECT_EQ(scene.EventSprites.size(), Map.Events.size());
  EXPECT_TRUE(GraphicCache.IndexByName.empty());
  EXPECT_FALSE(ImageAlive(image));
  EXPECT_EQ(Player.GraphicChanged, 1);
}

TEST_F(DemoGameMapTest, AMissingMapFileEndsTheGame) {
  ASSERT_NO_FATAL_FAILURE(WriteAndEnterDemoGame());
  const std::string path = DataFolder + testsupport::kDemoMapFile;
  ASSERT_TRUE(std::filesystem::remove(folder_.path() + path));
  Game_Scene scene;
  ASSERT_TRUE(RunTitleStart(scene));
  scene.Reset();
  platform::testing::TakeMessageBoxes();
  SceneFrameServices services;
  scene.UpdateFrame(services);
  EXPECT_EQ(Screen.SceneState, -1);
  EXPECT_EQ(Map.CurrentMapNumber, 1);
  EXPECT_EQ(SystemState.CurrentBgm, -1);  // no sound starts
  const auto boxes = platform::testing::TakeMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, Localize("読み込みエラー"));
  EXPECT_NE(boxes[0].text.find(path), std::string::npos);
}

}  // namespace
