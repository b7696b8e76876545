// The sample game's title without a save: continue is refused with a chime and the
// title asks again as it was; quit ends the program at once.
#include <gtest/gtest.h>

#include "scenario.h"

namespace {

// Louder than the theme alone (about 0.3 of full scale): the chime over it.
constexpr int kChimeOverTheme = 450;

TEST(TitleScenario, ContinueWithoutASaveChimesAndAsksAgain) {
  e2e::Scenario run;
  if (!run.HasProgram()) GTEST_SKIP() << "GAME_BINARY_DIR not set";
  ASSERT_TRUE(run.WriteGame());
  const e2e::RunResult result =
      run.Run(90, {"30 key 208 down", "32 key 208 up", "40 key 28 down", "42 key 28 up"}, 30);
  run.ExpectExited(result, 0);
  run.ExpectSoundBetween(40, 50, kChimeOverTheme);
  run.ExpectScreenshot(90, "e2e_title");
  run.ExpectNoFile("Game_ErrorLog.txt");
}

TEST(TitleScenario, QuitEndsTheProgram) {
  e2e::Scenario run;
  if (!run.HasProgram()) GTEST_SKIP() << "GAME_BINARY_DIR not set";
  ASSERT_TRUE(run.WriteGame());
  const e2e::RunResult result = run.Run(
      300, {"30 key 208 down", "32 key 208 up", "40 key 208 down", "42 key 208 up", "50 key 28 down", "52 key 28 up"},
      10);
  run.ExpectExited(result, 0);
  // Frames stop with the quit, long before the run's limit.
  EXPECT_TRUE(run.Exists("shots/frame_000050.png"));
  EXPECT_FALSE(run.Exists("shots/frame_000070.png"));
  run.ExpectNoFile("Game_ErrorLog.txt");
}

}  // namespace
