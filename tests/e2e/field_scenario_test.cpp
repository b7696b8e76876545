// The sample game from its start on the field: the theme plays, the hero walks up onto
// the door and opens it, the hall's banner picture slides in while the theme plays
// again. The frames, the sound, the player's settings written at exit and the absence
// of an error log are checked against what was reviewed.
#include <gtest/gtest.h>

#include "scenario.h"

namespace {

// Up until the wall stops the hero on the door, then the decide key.
const std::vector<std::string> kWalkToTheDoor = {"5 key 200 down", "140 key 200 up", "150 key 44 down",
                                                 "153 key 44 up"};
constexpr int kFrames = 450;
constexpr int kEvery = 30;
// What the program writes at exit for a player who changed nothing.
constexpr const char* kPlayerSettings =
    "Start=0\r\nSoftModeFlag=0\r\nWindowModeFlag=1\r\n"
    "SEandBGM=3  # 0:SE･BGMなし 1:SEのみ 2:BGMのみ 3:SE+BGMあり\r\n"
    "FrameSkip=0\r\nProxy=\r\nProxyPort=\r\nScreenShotFlag=1\r\nF12_Reset=1\r\nDisplay_Number=0\r\n"
    "Old_DirectX_Use=0\r\nClipBoard_Use=1\r\nMainText_to_ClipBoard=0\r\nSelectedText_to_ClipBoard_F2=0\r\n";
// A tenth of full scale: the theme's tones are at 0.3 before the music volume.
constexpr int kAudible = 100;

TEST(FieldScenario, WalksThroughTheDoorIntoTheHallWithItsBannerAndMusic) {
  e2e::Scenario run;
  if (!run.HasProgram()) GTEST_SKIP() << "GAME_BINARY_DIR not set";
  ASSERT_TRUE(run.WriteGame());
  const e2e::RunResult result = run.Run(kFrames, kWalkToTheDoor, kEvery);
  run.ExpectExited(result, 0);

  run.ExpectScreenshot(60, "e2e_field_start");
  run.ExpectScreenshot(150, "e2e_field_at_door");
  run.ExpectScreenshot(kFrames, "e2e_hall_banner");
  run.ExpectSoundBetween(30, 120, kAudible);
  run.ExpectSoundBetween(kFrames - 60, kFrames, kAudible);
  run.ExpectNoFile("Game_ErrorLog.txt");
  run.ExpectFileText("Game.ini", kPlayerSettings);
}

}  // namespace
