// The sample game saved by one run and continued by the next, in the same folder: a
// new game walks through the door to the hall's crystal, talks, rests (a picture, the
// lullaby, a line in the log, a save into slot 1), goes back to the title and quits.
// The second run continues from slot 1: the hall, the pictures and the lullaby are
// back as saved, and the hero walks out into the town, whose log goes on from the
// line the save kept, while the hall's and the crystal's pictures stay behind.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hall_pictures.h"
#include "save_readback.h"
#include "scenario.h"
#include "support/demo_crystal_writer.h"
#include "support/demo_map_writer.h"
#include "support/demo_save_writer.h"
#include "support/demo_story_events.h"
#include "support/demo_title_writer.h"

namespace {

using testsupport::kDemoCrystalX;
using testsupport::kDemoCrystalY;

constexpr int kEvery = 30;
// Heard: a tenth of full scale. The theme peaks near 0.3 of full scale and the
// lullaby at half that, so peaks below the second bound are the lullaby's alone.
constexpr int kAudible = 100;
constexpr int kBelowTheTheme = 200;
constexpr int32_t kFacingDown = 2;

using e2e::Presses;
constexpr int kEnter = e2e::kKeyEnter, kZ = e2e::kKeyZ, kDown = e2e::kKeyDown, kLeft = e2e::kKeyLeft,
              kRight = e2e::kKeyRight;

// Through the door as a new game, then down the hall until the crystal stops the
// hero, Z to talk, rest, back to the title, and there down twice to quit.
constexpr int kTalkChoiceFrame = 480;
constexpr int kSavedFrame = 510;
constexpr int kTitleAgainFrame = 540;
constexpr int kQuitFrame = 560;
constexpr int kNewGameFrames = 630;
std::vector<std::string> NewGameRestAndQuit() {
  std::vector<std::string> input = e2e::NewGameToTheDoor();
  const std::vector<std::string> rest = Presses({{360, kDown, 70},
                                                 {440, kZ},
                                                 {kTalkChoiceFrame, kZ},
                                                 {kSavedFrame, kZ},
                                                 {kTitleAgainFrame, kDown},
                                                 {kTitleAgainFrame + 10, kDown},
                                                 {kQuitFrame, kZ}});
  input.insert(input.end(), rest.begin(), rest.end());
  return input;
}

// Continue, slot 1; then a tile right past the crystal (two half-tile steps), down to
// the wall and a tile left onto the hall's way out.
constexpr int kLoadedFrame = 90;
constexpr int kTownFrame = 360;
constexpr int kContinueFrames = 370;
const std::vector<std::string> kContinueIntoTown = Presses(
    {{30, kDown}, {40, kEnter}, {60, kEnter}, {100, kRight, 10}, {120, kDown, 140}, {270, kLeft, 10}});

// The log's line as the string variable keeps it, and as its file holds it.
const std::string kRestLine = std::string(testsupport::kDemoRestLogLine) + "\n";
const std::string kRestLog = std::string(testsupport::kDemoRestLogLine) + "\r\n";

// Slot 1 as the rest left it, field by field.
void ExpectSavedAtTheCrystal(const e2e::Scenario& run) {
  std::unique_ptr<Game_SaveState> saved = e2e::ReadSaveFile(run.Folder(), testsupport::kDemoSaveFile);
  ASSERT_NE(saved, nullptr) << "save: the reader refused " << testsupport::kDemoSaveFile;
  Game_Database* db = &saved->Database;
  EXPECT_EQ(saved->MapState.CurrentMapNumber, testsupport::kDemoHallMap);
  EXPECT_EQ(saved->Hero.X, 2 * kDemoCrystalX);
  // Half-tile steps stop the hero half a tile short of the crystal's tile.
  EXPECT_EQ(saved->Hero.Y, 2 * kDemoCrystalY - 1);
  EXPECT_EQ(saved->Hero.Direction, kFacingDown);
  EXPECT_EQ(saved->Variables.GetInt(testsupport::kDemoTitleDoneVariable, 0, db), 1);
  EXPECT_EQ(saved->Variables.GetInt(testsupport::kDemoRestsVariable, 0, db), 1);
  EXPECT_EQ(saved->Variables.GetString(testsupport::kDemoRestPlaceString, db), testsupport::kDemoRestPlace);
  EXPECT_EQ(saved->Variables.GetString(testsupport::kDemoLogString, db), kRestLine);
  EXPECT_EQ(saved->Pictures.SourceText(testsupport::kDemoGlowPicture), testsupport::kDemoGlowFile);
  // A string picture keeps its text with the colour code already turned into its
  // control bytes.
  EXPECT_THAT(saved->Pictures.SourceText(testsupport::kDemoBlessingPicture),
              testing::EndsWith(testsupport::kDemoBlessingText));
  EXPECT_EQ(saved->Pictures.SourceText(testsupport::kDemoBannerPicture), testsupport::kDemoBannerFile);
  EXPECT_EQ(saved->System.CurrentBgm, testsupport::kDemoCrystalMusic);
  // Saved without the hall's tiles, which the continued game reads from the map file.
  EXPECT_EQ(saved->System.SaveWithoutTiles, 1);
  EXPECT_EQ(saved->MapState.TilesAwaitReload, 1);
}

TEST(SaveAndContinueScenario, ANewGameSavesAtTheCrystalAndContinueTakesItUpIntoTheTown) {
  e2e::Scenario run;
  if (!run.HasProgram()) GTEST_SKIP() << "GAME_BINARY_DIR not set";
  ASSERT_TRUE(run.WriteGame());

  {
    SCOPED_TRACE("new game, rest at the crystal, quit from the title");
    const e2e::RunResult result = run.Run(kNewGameFrames, NewGameRestAndQuit(), kEvery);
    run.ExpectExited(result, 0);
    // The greeting with the face under its choice, then the pictures over the saved
    // message and the way back; the title again, continue no longer greyed.
    run.ExpectScreenshot(kTalkChoiceFrame, "e2e_crystal_choice");
    run.ExpectScreenshot(kSavedFrame, "e2e_crystal_saved");
    e2e::ExpectHallPictures(run, kSavedFrame, e2e::kAllHallPictures);
    run.ExpectScreenshot(kTitleAgainFrame, "e2e_title_with_save");
    EXPECT_FALSE(run.Exists("shots/frame_000600.png")) << "the quit did not end the program";
    run.ExpectSoundBetween(kSavedFrame - 15, kSavedFrame, kAudible, kBelowTheTheme);
    run.ExpectNoFile("Game_ErrorLog.txt");
    run.ExpectFileText(testsupport::kDemoLogFile, kRestLog);
    ASSERT_NO_FATAL_FAILURE(ExpectSavedAtTheCrystal(run));
  }
  {
    SCOPED_TRACE("continue from slot 1, out into the town");
    const e2e::RunResult result = run.Run(kContinueFrames, kContinueIntoTown, kEvery);
    run.ExpectExited(result, 0);
    // The hero by the crystal, its glow, emblem and blessing and the hall's banner
    // shown; the lullaby plays again until the town, which shows none of them.
    run.ExpectScreenshot(kLoadedFrame, "e2e_continue_crystal");
    e2e::ExpectHallPictures(run, kLoadedFrame, e2e::kAllHallPictures);
    run.ExpectSoundBetween(kLoadedFrame, kLoadedFrame + 150, kAudible, kBelowTheTheme);
    run.ExpectScreenshot(kTownFrame, "e2e_continue_town");
    e2e::ExpectHallPictures(run, kTownFrame, e2e::kNoHallPictures);
    run.ExpectNoFile("Game_ErrorLog.txt");
    run.ExpectFileText(testsupport::kDemoLogFile, kRestLog + testsupport::kDemoFirstVisitLog);
  }
}

}  // namespace
