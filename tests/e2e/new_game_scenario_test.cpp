// The sample game from its title: a new game on the field while the theme plays, the
// hero walks up onto the door and opens it, and the hall's banner picture slides in
// while the theme plays again. The frames, the sound, the player's settings written
// at exit and the absence of an error log are checked against what was reviewed.
#include <gtest/gtest.h>

#include "scenario.h"

namespace {

constexpr int kFrames = 480;
constexpr int kEvery = 30;
// A tenth of full scale: the theme's tones are at 0.3 before the music volume.
constexpr int kAudible = 100;
// What the program writes at exit for a player who changed nothing.
constexpr const char* kPlayerSettings =
    "Start=0\r\nSoftModeFlag=0\r\nWindowModeFlag=1\r\n"
    "SEandBGM=3  # 0:SE･BGMなし 1:SEのみ 2:BGMのみ 3:SE+BGMあり\r\n"
    "FrameSkip=0\r\nProxy=\r\nProxyPort=\r\nScreenShotFlag=1\r\nF12_Reset=1\r\nDisplay_Number=0\r\n"
    "Old_DirectX_Use=0\r\nClipBoard_Use=1\r\nMainText_to_ClipBoard=0\r\nSelectedText_to_ClipBoard_F2=0\r\n";

TEST(NewGameScenario, FromTheTitleThroughTheDoorIntoTheHallWithItsBannerAndMusic) {
  e2e::Scenario run;
  if (!run.HasProgram()) GTEST_SKIP() << "GAME_BINARY_DIR not set";
  ASSERT_TRUE(run.WriteGame());
  const e2e::RunResult result = run.Run(kFrames, e2e::NewGameToTheDoor(), kEvery);
  run.ExpectExited(result, 0);

  // No save yet: the title's continue is greyed.
  run.ExpectScreenshot(30, "e2e_title");
  run.ExpectScreenshot(90, "e2e_field_new_game");
  run.ExpectScreenshot(180, "e2e_field_at_door");
  run.ExpectScreenshot(kFrames, "e2e_hall_banner");
  run.ExpectSoundBetween(30, 120, kAudible);
  run.ExpectSoundBetween(kFrames - 60, kFrames, kAudible);
  run.ExpectNoFile("Game_ErrorLog.txt");
  run.ExpectFileText("Game.ini", kPlayerSettings);
}

}  // namespace
