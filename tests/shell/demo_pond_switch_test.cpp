// The demo map's pond switch: stepping on it reads the hero's tile position into the
// event's self variables, fills a new pond whose edges join the grass, and says where
// the hero stands; the real program shows it after walking there.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "demo_game_fixture.h"
#include "headless_run.h"
#include "platform/graphics.h"
#include "platform/graphics_testing.h"
#include "shell/scene_frame_services.h"
#include "support/demo_map_writer.h"
#include "support/temp_folder.h"

namespace {

using DemoPondSwitchTest = shell_test::DemoGameTest;
using namespace testsupport;

constexpr int32_t kPondCell = kDemoPondAutotile * 100000;

TEST_F(DemoPondSwitchTest, SteppingOnTheSwitchFillsThePondAndTellsWhereTheHeroStands) {
  Game_Scene scene;
  ASSERT_NO_FATAL_FAILURE(StartDemo(scene));
  SceneFrameServices services;
  // The game's automatic events run first; the hero's start checks wait for them.
  for (int frame = 0; frame < 10; ++frame) scene.UpdateFrame(services);
  ASSERT_FALSE(MainInterpreterRuns());
  const auto& ground = Map.Data.Layers.at(0);
  ASSERT_LT(ground.at(kDemoNewPondX).at(kDemoNewPondY), kPondCell);
  // One tile to the left of the switch, stepping by half tiles as the held key does.
  Player.MoveTo(kDemoPondSwitchX - 1, kDemoPondSwitchY, 0);
  for (int frame = 0; frame < 60 && Screen.PendingMessageText.empty(); ++frame) {
    if (!Player.IsMoving() && Player.X < 2 * kDemoPondSwitchX) Player.MoveRight(true);
    scene.UpdateFrame(services);
  }

  EXPECT_EQ(Screen.PendingMessageText, "You stand at X 20 Y 18.");
  // The rectangle's corners and sides end at the grass; its inside is all water.
  const int x0 = kDemoNewPondX, y0 = kDemoNewPondY;
  const int x1 = x0 + kDemoNewPondWidth - 1, y1 = y0 + kDemoNewPondHeight - 1;
  EXPECT_EQ(ground.at(x0).at(y0), kPondCell + 214);
  EXPECT_EQ(ground.at(x1).at(y0), kPondCell + 2041);
  EXPECT_EQ(ground.at(x0).at(y1), kPondCell + 1402);
  EXPECT_EQ(ground.at(x1).at(y1), kPondCell + 4120);
  EXPECT_EQ(ground.at(x0 + 1).at(y0), kPondCell + 2244);
  EXPECT_EQ(ground.at(x0 + 1).at(y0 + 1), kPondCell + 4444);
  EXPECT_LT(ground.at(x1 + 1).at(y0), kPondCell);
}

uint32_t Green(uint32_t argb) { return (argb >> 8) & 0xFF; }
uint32_t Blue(uint32_t argb) { return argb & 0xFF; }

TEST(DemoPondSwitch, TheRealProgramShowsThePondAfterTheWalk) {
  const char* bin = std::getenv("GAME_BINARY_DIR");
  if (!bin) GTEST_SKIP() << "GAME_BINARY_DIR not set";
  test_support::TempFolder folder;
  ASSERT_TRUE(testsupport::WriteDemoGame(folder.path()));
  // Down to the wall below the start, then right onto the switch.
  folder.Write("input.txt", "10 key 208 down\n400 key 208 up\n402 key 205 down\n800 key 205 up\n");
  const std::string command = shell_test::HeadlessRunCommand(folder, bin, 900, "input.txt");
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status)) << folder.Read("log.txt");
  ASSERT_EQ(WEXITSTATUS(status), 0) << folder.Read("log.txt");
  EXPECT_EQ(folder.Read("Game_ErrorLog.txt"), "");

  platform::testing::ResetGraphics();
  const int shot = platform::LoadImage(folder / "shot.png");
  ASSERT_GT(shot, 0) << folder.Read("log.txt");
  const std::vector<uint32_t> pixels = platform::testing::ReadImagePixels(shot);
  platform::DeleteImage(shot);
  // The view rests at the map's bottom-right corner: tile (x, y) is drawn at
  // ((x - 10) * 32, (y - 5) * 32). Under the fog, grass stays greener than blue and the
  // water bluer than green.
  auto at = [&](int x, int y) { return pixels.at(static_cast<size_t>(y * 640 + x)); };
  const int left = (kDemoNewPondX - 10) * 32, top = (kDemoNewPondY - 5) * 32;
  const uint32_t shore = at(left + 1, top + 1);
  const uint32_t water = at(left + 10, top + 10);
  const uint32_t inside = at(left + 32 + 1, top + 32 + 1);
  EXPECT_GT(Green(shore), Blue(shore));
  EXPECT_GT(Blue(water), Green(water));
  EXPECT_GT(Blue(inside), Green(inside));
}

}  // namespace
