// The demo game's first map: loaded by the first frame with its tileset, events and
// music, and the end of the game when its file is missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "catalogue/localize.h"
#include "data/graphic_cache.h"
#include "demo_game_fixture.h"
#include "platform/graphics.h"
#include "platform/graphics_testing.h"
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
  EXPECT_EQ(SystemState.PanoramaNumber, testsupport::kDemoPanoramaRecord);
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
  // The cache starts afresh with the new map's tileset images and what the rebuilt
  // sprites loaded.
  EXPECT_FALSE(GraphicCache.IndexByName.contains("kept.png"));
  EXPECT_TRUE(GraphicCache.IndexByName.contains(testsupport::kDemoBaseImage));
  EXPECT_TRUE(GraphicCache.IndexByName.contains(testsupport::kDemoHeroFile));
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

// The cached image and element that a draw log entry showed.
std::vector<std::pair<std::string, int>> DrawnTiles() {
  std::vector<std::pair<std::string, int>> tiles;
  for (const auto& entry : platform::testing::TakeDrawLog()) {
    if (entry.operation != "DrawImage") continue;
    for (const auto& [name, index] : GraphicCache.IndexByName) {
      const auto& handles = GraphicCache.HandleLists[static_cast<size_t>(index)];
      for (size_t i = 0; i < handles.size(); ++i) {
        if (handles[i] == static_cast<int>(entry.args[2])) tiles.emplace_back(name, static_cast<int>(i));
      }
    }
  }
  return tiles;
}

TEST_F(DemoGameMapTest, DrawnFramesShowTheTilesAndThePondAnimates) {
  using testsupport::kDemoBaseImage;
  using testsupport::kDemoPondImage;
  // The demo's own screen, which shows most of the map.
  platform::SetScreenMode(640, 480);
  ScreenWidth = 640;
  ScreenHeight = 480;
  Game_Scene scene;
  ASSERT_NO_FATAL_FAILURE(StartDemo(scene));
  SceneFrameServices services;
  auto drawn_frame = [&] {
    platform::testing::StartDrawLog();
    scene.DrawThisFrame = 1;
    scene.UpdateFrame(services);
    auto tiles = DrawnTiles();
    platform::testing::StopDrawLog();
    return tiles;
  };
  const auto first = drawn_frame();
  auto count = [](const auto& tiles, const std::string& image, int element) {
    return std::count(tiles.begin(), tiles.end(), std::pair{image, element});
  };
  // Grass, walls, the eaves and the flowers of the second layer, each as a base cell.
  EXPECT_GT(count(first, kDemoBaseImage, testsupport::kDemoFloor + 1), 100);
  EXPECT_GT(count(first, kDemoBaseImage, testsupport::kDemoWall + 1), 10);
  EXPECT_GT(count(first, kDemoBaseImage, testsupport::kDemoEaves + 1), 0);
  EXPECT_GT(count(first, kDemoBaseImage, testsupport::kDemoFlowers + 1), 0);

  // Twenty map frames on, every pond quarter comes from the next frame's column: its
  // quarter cell two further on.
  auto pond = [&](const auto& tiles) {
    std::vector<int> elements;
    for (const auto& [image, element] : tiles) {
      if (image == kDemoPondImage) elements.push_back(element);
    }
    return elements;
  };
  const int32_t counter = Map.FrameCounter;
  scene.DrawThisFrame = 0;
  while (Map.FrameCounter < counter + 19) scene.UpdateFrame(services);
  const auto later = drawn_frame();
  ASSERT_EQ(Map.FrameCounter, counter + 20);
  std::vector<int> expected = pond(first);
  ASSERT_FALSE(expected.empty());
  for (int& element : expected) element += 2;
  EXPECT_EQ(pond(later), expected);
}

}  // namespace
