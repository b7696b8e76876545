// The sample game walked as the README's "Try it" tells a new player: from the title a
// new game on the field while the theme plays, the door seen in the top wall above the
// start; four presses of → onto the save point, where Z saves into slot 2; four presses
// of ← back to the start and up to the door, whose Z opens it; the hall's banner slides
// in while the theme plays again. Walked out of the hall into the town, the banner
// stays behind. The frames, the sound, the save, the player's settings written at exit
// and the absence of an error log are checked against what was reviewed.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "hall_pictures.h"
#include "save_readback.h"
#include "scenario.h"
#include "support/demo_map_writer.h"

namespace {

using e2e::Presses;
using testsupport::kDemoDoorTileY;
using testsupport::kDemoDoorX;
constexpr int kEnter = e2e::kKeyEnter, kZ = e2e::kKeyZ, kUp = e2e::kKeyUp, kDown = e2e::kKeyDown,
              kLeft = e2e::kKeyLeft, kRight = e2e::kKeyRight;

constexpr int kEvery = 30;
// A tenth of full scale: the theme's tones are at 0.3 before the music volume.
constexpr int kAudible = 100;
constexpr const char* kSlotTwo = "Save/SaveData02.sav";
// What the program writes at exit for a player who changed nothing.
constexpr const char* kPlayerSettings =
    "Start=0\r\nSoftModeFlag=0\r\nWindowModeFlag=1\r\n"
    "SEandBGM=3  # 0:SE･BGMなし 1:SEのみ 2:BGMのみ 3:SE+BGMあり\r\n"
    "FrameSkip=0\r\nProxy=\r\nProxyPort=\r\nScreenShotFlag=1\r\nF12_Reset=1\r\nDisplay_Number=0\r\n"
    "Old_DirectX_Use=0\r\nClipBoard_Use=1\r\nMainText_to_ClipBoard=0\r\nSelectedText_to_ClipBoard_F2=0\r\n";

// The README's way, a press a half-tile step: the shots show the new field, the hero
// by the door, the hall with its banner and the town.
constexpr int kFieldShot = 90;
constexpr int kAtTheDoorShot = 360;
constexpr int kDoorKey = 375;
constexpr int kHallShot = 660;
constexpr int kTownShot = 990;
std::vector<std::string> TheReadmesWay() {
  return Presses({{40, kEnter},
                  {100, kRight}, {110, kRight}, {120, kRight}, {130, kRight},  // onto the save point
                  {150, kZ}, {180, kZ},                                        // saved; the message closed
                  {200, kLeft}, {210, kLeft}, {220, kLeft}, {230, kLeft},      // back below the door
                  {250, kUp, 120},                                             // up until the wall stops him
                  {kDoorKey, kZ},
                  // Once the hall's show is over: past the crystal down to the way out.
                  {700, kRight, 10}, {720, kDown, 170}, {900, kLeft, 10}});
}

// Wood and brass are warm, the stone wall and the grass are not, under the fog too.
bool Warm(uint32_t argb) { return static_cast<int>((argb >> 16) & 0xFF) >= static_cast<int>(argb & 0xFF) + 30; }

// The warm pixels of map tile (x, y) in the field's first view, centred on the start:
// tile (x, y) is drawn at (x * 32 - 16, y * 32).
int WarmPixelsOfTile(const platform::internal::DecodedImage& image, int x, int y) {
  int warm = 0;
  for (int py = y * 32; py < y * 32 + 32; ++py) {
    for (int px = x * 32 - 16; px < x * 32 + 16; ++px) {
      warm += Warm(image.pixels.at(static_cast<size_t>(py) * image.width + px)) ? 1 : 0;
    }
  }
  return warm;
}

// The door stands out in the grey top wall straight above the start: most of its tile
// is wood, the wall on either side has none.
void ExpectTheDoorShown(const e2e::Scenario& run, int frame) {
  const std::string shot = e2e::ShotName(frame);
  platform::internal::DecodedImage image;
  ASSERT_TRUE(run.ReadImage(shot, &image)) << "no screenshot " << shot;
  EXPECT_GE(WarmPixelsOfTile(image, kDemoDoorX, kDemoDoorTileY), 32 * 32 / 2) << shot << ": no door in the wall";
  EXPECT_EQ(WarmPixelsOfTile(image, kDemoDoorX - 1, kDemoDoorTileY), 0) << shot;
  EXPECT_EQ(WarmPixelsOfTile(image, kDemoDoorX + 1, kDemoDoorTileY), 0) << shot;
}

TEST(NewGameScenario, TheReadmesWayFromTheTitleBySaveAndDoorIntoTheHallAndOutWithoutItsBanner) {
  e2e::Scenario run;
  if (!run.HasProgram()) GTEST_SKIP() << "GAME_BINARY_DIR not set";
  ASSERT_TRUE(run.WriteGame());
  const e2e::RunResult result = run.Run(kTownShot, TheReadmesWay(), kEvery);
  run.ExpectExited(result, 0);

  // No save yet: the title's continue is greyed.
  run.ExpectScreenshot(30, "e2e_title");
  run.ExpectScreenshot(kFieldShot, "e2e_field_new_game");
  ExpectTheDoorShown(run, kFieldShot);
  // Four presses of → stood the hero on the save point.
  std::unique_ptr<Game_SaveState> saved = e2e::ReadSaveFile(run.Folder(), kSlotTwo);
  ASSERT_NE(saved, nullptr) << "save: the reader refused " << kSlotTwo;
  EXPECT_EQ(saved->MapState.CurrentMapNumber, 1);
  EXPECT_EQ(saved->Hero.X, 2 * testsupport::kDemoSavePointX);
  EXPECT_EQ(saved->Hero.Y, 2 * testsupport::kDemoSavePointY);
  run.ExpectScreenshot(kAtTheDoorShot, "e2e_field_at_door");
  run.ExpectScreenshot(kHallShot, "e2e_hall_banner");
  e2e::ExpectHallPictures(run, kHallShot, e2e::kBannerOnly);
  e2e::ExpectHallPictures(run, kTownShot, e2e::kNoHallPictures);
  run.ExpectSoundBetween(30, 120, kAudible);
  run.ExpectSoundBetween(kHallShot - 60, kHallShot, kAudible);
  run.ExpectNoFile("Game_ErrorLog.txt");
  run.ExpectFileText("Game.ini", kPlayerSettings);
}

}  // namespace
