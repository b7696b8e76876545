// The real program, headless, on the demo game with an input script: M wakes the
// oracle, its question comes with a two-line choice, the player picks the second line
// and the screenshot at the end shows the second branch's answer.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "headless_run.h"
#include "platform/graphics.h"
#include "platform/graphics_testing.h"
#include "support/demo_game_writer.h"
#include "support/demo_map_writer.h"
#include "support/golden_images.h"
#include "support/temp_folder.h"

namespace {

TEST(DemoOracle, SecondChoiceShowsTheSecondAnswer) {
  const char* bin = std::getenv("GAME_BINARY_DIR");
  if (!bin) GTEST_SKIP() << "GAME_BINARY_DIR not set";
  test_support::TempFolder folder;
  ASSERT_TRUE(testsupport::WriteDemoGame(folder.path()));
  const std::string m = std::to_string(testsupport::kDemoOracleKey);
  folder.Write("input.txt", "10 key " + m + " down\n12 key " + m +
                                " up\n# the question is revealed and the choice opens\n"
                                "60 key 208 down\n62 key 208 up\n70 key 44 down\n72 key 44 up\n");
  const std::string command = shell_test::HeadlessRunCommand(folder, bin, 150, "input.txt");
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status)) << folder.Read("log.txt");
  ASSERT_EQ(WEXITSTATUS(status), 0) << folder.Read("log.txt");
  EXPECT_EQ(folder.Read("Game_ErrorLog.txt"), "");

  platform::testing::ResetGraphics();
  const int shot = platform::LoadImage(folder / "shot.png");
  ASSERT_GT(shot, 0) << folder.Read("log.txt");
  EXPECT_EQ(test_support::CompareWithGolden("demo_oracle_answer", platform::testing::ReadImagePixels(shot), 640, 480),
            "");
  platform::DeleteImage(shot);
}

}  // namespace
