// The real program, headless, on the demo game: the hero walks from the start down and
// east onto the field's road into the town, on to the elder and talks; the greeting
// with its face, colours, icon, database name and variable, and the clock picture show
// in a screenshot; the player asks for a tune, ends it with a letter key and talks
// again, to the elder's second page. The log file holds the first visit's lines exactly.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "headless_run.h"
#include "platform/graphics.h"
#include "platform/graphics_testing.h"
#include "support/demo_game_writer.h"
#include "support/demo_story_events.h"
#include "support/golden_images.h"
#include "support/temp_folder.h"

namespace {

using namespace testsupport;

constexpr int kFrames = 800;
constexpr int kEvery = 30;
constexpr int kGreetingFrame = 480;
constexpr int kTuneFrame = 630;
// Down one tile, then east along the row onto the road and on in the town until the
// elder stands in the way (the town is reached at about frame 320); talk, read the
// greeting, pick the second line, read on, end the tune with A and talk again.
constexpr const char* kInput =
    "5 key 208 down\n17 key 208 up\n30 key 205 down\n380 key 205 up\n"
    "400 key 44 down\n402 key 44 up\n490 key 44 down\n492 key 44 up\n"
    "560 key 208 down\n562 key 208 up\n570 key 44 down\n572 key 44 up\n"
    "660 key 44 down\n662 key 44 up\n700 key 30 down\n702 key 30 up\n"
    "740 key 44 down\n742 key 44 up\n";

std::string Shot(int frame) {
  char name[32];
  std::snprintf(name, sizeof name, "shots/frame_%06d.png", frame);
  return name;
}

void ExpectGolden(const test_support::TempFolder& folder, const std::string& file, const std::string& golden) {
  platform::testing::ResetGraphics();
  const int shot = platform::LoadImage(folder / file);
  ASSERT_GT(shot, 0) << file;
  EXPECT_EQ(test_support::CompareWithGolden(golden, platform::testing::ReadImagePixels(shot), 640, 480), "") << file;
  platform::DeleteImage(shot);
}

TEST(DemoTownTour, FromTheFieldIntoTheTownToTalkWithTheElder) {
  const char* bin = std::getenv("GAME_BINARY_DIR");
  if (!bin) GTEST_SKIP() << "GAME_BINARY_DIR not set";
  test_support::TempFolder folder;
  ASSERT_TRUE(WriteDemoGame(folder.path()));
  std::filesystem::create_directories(folder / "shots");
  folder.Write("input.txt", kInput);
  const std::string command = "export ZELT_SCREENSHOT_EVERY=" + std::to_string(kEvery) + " ZELT_SCREENSHOT_DIR=" +
                              (folder / "shots") + "; " + shell_test::HeadlessRunCommand(folder, bin, kFrames, "input.txt");
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status)) << folder.Read("log.txt");
  ASSERT_EQ(WEXITSTATUS(status), 0) << folder.Read("log.txt");
  EXPECT_EQ(folder.Read("Game_ErrorLog.txt"), "");
  EXPECT_EQ(folder.Read(kDemoLogFile), kDemoFirstVisitLog);
  ExpectGolden(folder, Shot(kGreetingFrame), "demo_town_greeting");
  ExpectGolden(folder, Shot(kTuneFrame), "demo_town_tune");
  ExpectGolden(folder, "shot.png", "demo_town_again");
}

}  // namespace
