// The demo map's save point and loader, played by an input script through the real
// input step and frames: the hero walks to the save point and saves, walks away, and
// the L key loads the save, which puts the hero back where it saved. A game loaded
// from a save that went on saving without tiles still saves the field's tiles there.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/error_report.h"
#include "demo_game_fixture.h"
#include "platform/input_testing.h"
#include "platform/presentation.h"
#include "platform/testing.h"
#include "save/game_save_manager.h"
#include "shell/scene_frame_services.h"
#include "state/game_input.h"
#include "support/acknowledging_report_kit.h"
#include "support/demo_map_writer.h"
#include "support/demo_save_writer.h"
#include "support/input_script_writer.h"

namespace {

using namespace testsupport;

constexpr int kRight = 205;
constexpr int kDown = 208;
constexpr int kDecide = 44;
constexpr const char* kFieldSave = "Save/SaveData02.sav";

class DemoSavePointTest : public shell_test::DemoGameTest {
 protected:
  void TearDown() override {
    platform::testing::SetInputScript("");
    platform::testing::ResetInput();
    SaveManager = Game_SaveManager();
    SceneMessageWindow = nullptr;
    SceneChoiceWindow = nullptr;
    SetErrorReportKitForTest(nullptr);
    platform::testing::SetExecutableFolder("");
    DemoGameTest::TearDown();
  }
  // The frame loop's own steps: flip, input, one frame.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      platform::Flip();
      platform::ProcessMessages();
      Game_Input::Update();
      scene_.UpdateFrame(services_);
    }
  }
  static std::string HeroAt() { return std::to_string(Player.X / 2) + "," + std::to_string(Player.Y / 2); }

  Game_Scene scene_;
  SceneFrameServices services_;
  test_support::AcknowledgingReportKit kit_;
};

TEST_F(DemoSavePointTest, SaveWalkAwayAndLoadPutsTheHeroBack) {
  SetErrorReportKitForTest(&kit_);
  ASSERT_NO_FATAL_FAILURE(StartDemo(scene_));
  platform::testing::SetExecutableFolder(folder_.path());
  SceneMessageWindow = &scene_.MessageWindow;
  SceneChoiceWindow = &scene_.ChoiceWindow;
  const std::string key = std::to_string(kDemoLoadKey);
  test_support::UseInputScript(
      folder_, {// Two steps right onto the save point, then the decide key saves and closes the message.
                {5, "key " + std::to_string(kRight) + " down"},
                {36, "key " + std::to_string(kRight) + " up"},
                {70, "key " + std::to_string(kDecide) + " down"},
                {72, "key " + std::to_string(kDecide) + " up"},
                {100, "key " + std::to_string(kDecide) + " down"},
                {102, "key " + std::to_string(kDecide) + " up"},
                // Away down the field.
                {120, "key " + std::to_string(kDown) + " down"},
                {160, "key " + std::to_string(kDown) + " up"},
                {180, "key " + key + " down"},
                {182, "key " + key + " up"}});
  Frames(110);
  const std::string saved_at = HeroAt();
  ASSERT_TRUE(std::filesystem::exists(folder_ / kFieldSave));
  EXPECT_EQ(Screen.LastMessageText, kDemoSavedMessage);
  Frames(60);
  EXPECT_NE(HeroAt(), saved_at);
  Frames(40);
  EXPECT_EQ(HeroAt(), saved_at);
  EXPECT_TRUE(TakeReportedErrorsForTest().empty());
}

// Slot 2 as the demo's earlier build left it after a rest at the crystal: the field
// without its cells, and the game still saving without tiles. Loaded with L, the save
// point saves the field's cells as the map shows them.
TEST_F(DemoSavePointTest, AGameLoadedStillSavingWithoutTilesSavesTheFieldsTilesAtTheSavePoint) {
  SetErrorReportKitForTest(&kit_);
  ASSERT_NO_FATAL_FAILURE(StartDemo(scene_));
  platform::testing::SetExecutableFolder(folder_.path());
  SceneMessageWindow = &scene_.MessageWindow;
  SceneChoiceWindow = &scene_.ChoiceWindow;
  const std::vector<uint8_t> earlier = DemoSaveFile(DemoSaveMap(), {.saves_without_tiles = true});
  folder_.Write(kFieldSave, std::string(earlier.begin(), earlier.end()));
  const std::string load = "key " + std::to_string(kDemoLoadKey);
  const std::string decide = "key " + std::to_string(kDecide);
  test_support::UseInputScript(folder_, {{5, load + " down"},
                                         {7, load + " up"},
                                         {60, decide + " down"},
                                         {62, decide + " up"},
                                         {90, decide + " down"},
                                         {92, decide + " up"}});
  Frames(50);
  ASSERT_EQ(HeroAt(), std::to_string(kDemoSaveHeroX) + "," + std::to_string(kDemoSaveHeroY));
  ASSERT_EQ(SystemState.SaveWithoutTiles, 1);
  Player.MoveTo(kDemoSavePointX, kDemoSavePointY, 0);
  Frames(50);
  ASSERT_EQ(Screen.LastMessageText, kDemoSavedMessage);

  Game_SaveManager reader;
  ASSERT_TRUE(reader.ReadFile(kFieldSave, false));
  const Game_SaveState& saved = reader.SnapshotOf(kFieldSave);
  EXPECT_EQ(saved.System.SaveWithoutTiles, 0);
  EXPECT_EQ(saved.MapState.TilesAwaitReload, 0);
  ASSERT_TRUE(Map.Data.Layers.at(0).Built());
  EXPECT_TRUE(saved.MapState.Data.Layers == Map.Data.Layers)
      << "the save holds other cells than the field shows";
  EXPECT_TRUE(TakeReportedErrorsForTest().empty());
}

}  // namespace
