/*
 * Tests how the screen record fades from an old screen to new frames, either evenly or through a
 * pattern image, and how it guards the images this needs. Most transition tests load or keep a
 * pattern, start the transition and then advance it with Frame(), which counts down, paints the
 * new frame and draws the old screen over it. Results are read from pixels, image handles, the
 * draw log and the record's own fields. Other tests cover map changes through black, moves between
 * records and the cursor lock. The pattern names come from the shared system database, so they
 * must be installed before a pattern is loaded.
 */
#include "state/game_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/data_folder.h"
#include "base/error_report.h"
#include "data/database.h"
#include "platform/testing.h"
#include "shell/shell_fixture.h"
#include "support/image_files.h"
#include "support/temp_folder.h"

namespace {

using shell_test::kHeight;
using shell_test::kWidth;

constexpr uint32_t kOld = 0xFFFF0000u;  // the screen before the transition
constexpr uint32_t kNew = 0xFF0000FFu;  // the frames drawn under it

// Starts each test with a record that already owns its two transition images, and clears the
// shared database and game folder afterwards.
class GameScreenTest : public shell_test::ShellTest {
 protected:
  void SetUp() override {
    // The shell comes up first because making the buffers creates platform images.
    ShellTest::SetUp();
    screen_.MakeTransitionBuffers();
  }
  void TearDown() override {
    TakeReportedErrorsForTest();
    // The database and the executable folder are global, so installed patterns would otherwise
    // leak into the next test.
    SystemDatabase = Game_Database();
    platform::testing::SetExecutableFolder("");
    ShellTest::TearDown();
  }

  // One frame after the command: the countdown, the new frame, the transition on top.
  void Frame() {
    // The countdown has to run before the draw. The first frame after the command then shows
    // progress 18, as the tests below expect.
    screen_.CountDownTransition();
    FillBackScreen(0, 0, 255);
    screen_.DrawTransition();
  }

  // A game folder whose pattern 0 is dark on the left half and bright on the right,
  // and pattern 1 the other way round.
  void InstallPatterns() {
    std::vector<uint32_t> left_dark(4 * 2), right_dark(4 * 2);
    for (int i = 0; i < 8; ++i) {
      // The images are 4 wide and 2 high, so i % 4 is the column: columns 0 and 1 form the left
      // half.
      bool left = i % 4 < 2;
      left_dark[i] = left ? 0xFF000000u : 0xFFFFFFFFu;
      right_dark[i] = left ? 0xFFFFFFFFu : 0xFF000000u;
    }
    folder_.Write(DataFolder + "pattern0.png", test_support::PngFile(left_dark, 4, 2));
    folder_.Write(DataFolder + "pattern1.png", test_support::PngFile(right_dark, 4, 2));
    platform::testing::SetExecutableFolder(folder_.path());
    // A pattern number n is looked up as string 0 of item n in type 11, so twelve types are needed
    // for index 11 to exist.
    SystemDatabase.types.resize(12);
    SystemDatabase.types[11].items.resize(2);
    SystemDatabase.types[11].items[0].strings[0] = "pattern0.png";
    SystemDatabase.types[11].items[1].strings[0] = "pattern1.png";
  }

  Game_Screen screen_;
  test_support::TempFolder folder_;
};

TEST_F(GameScreenTest, FreshRecordHoldsTheStartValues) {
  Game_Screen s;
  // Fields of different integer types are widened to int64_t so that one table can compare them;
  // the name identifies the row that fails.
  struct Row {
    const char* name;
    int64_t value;
    int64_t expected;
  } rows[] = {
      {"SceneState", s.SceneState, 0},
      {"MessageWaitMode", s.MessageWaitMode, -1},
      {"ChoiceResultSlot", s.ChoiceResultSlot, -1},
      {"ReservedCommonEvent", s.ReservedCommonEvent, -1},
      {"TransitionNoPattern", s.TransitionNoPattern, 1},
      {"TransitionCountdown", s.TransitionCountdown, 20},
      {"TransitionDuration", s.TransitionDuration, 20},
      {"TransitionPattern", s.TransitionPattern, 0},
      {"TransitionScreen", s.TransitionScreen, -1},
      {"StillScreen", s.StillScreen, -1},
      {"ChoiceCursor", s.ChoiceCursor, -1},
      {"CursorLock", s.CursorLock, 1},
      {"CursorLockAllowed", s.CursorLockAllowed, 0},
      {"TilemapRedraw", s.TilemapRedraw, 1},
      {"TransitionMode", s.TransitionMode, -1},
      {"TransitionBlendImage", s.TransitionBlendImage, -1},
      {"TransitionProgress", s.TransitionProgress, -1},
      {"TransitionTotal", s.TransitionTotal, -1},
      {"DownloadStatus", s.DownloadStatus, 0},
      {"OsVersion.Size", s.OsVersion.Size, 148},
      {"OsVersion.PlatformId", s.OsVersion.PlatformId, 2},
  };
  for (const Row& row : rows) EXPECT_EQ(row.value, row.expected) << row.name;
  for (int32_t entry : s.MapDrawCache) EXPECT_EQ(entry, -99999);
  EXPECT_EQ(s.MessageInterpreter, nullptr);
  EXPECT_EQ(s.RunningInterpreter, nullptr);
}

TEST_F(GameScreenTest, OldTextLayoutFollowsTheDataVersion) {
  for (auto [version, expected] : {std::pair{202, 1}, {150, 1}, {203, 0}, {231, 0}}) {
    // The version has to be set before the record is built, since the layout is chosen during
    // construction. The switch lies between 202, which gives 1, and 203, which gives 0.
    Game_Settings::SetValue(kSettingValueDataVersion, static_cast<int16_t>(version));
    EXPECT_EQ(Game_Screen().OldTextLayout, expected) << version;
  }
}

TEST_F(GameScreenTest, PlainFadeStepsDownFromTheCommandFrameAndEndsInTheTwentiethFrame) {
  // The red screen must be in place before RunTransition, which takes it as the old screen.
  FillBackScreen(255, 0, 0);
  ASSERT_TRUE(screen_.RunTransition());
  EXPECT_EQ(screen_.TransitionMode, 1);
  std::vector<int> alphas;
  for (int frame = 1; frame <= 20; ++frame) {
    // The log is restarted for each frame, and just the draws of the kept old screen are collected
    // from it.
    platform::testing::StartDrawLog();
    Frame();
    for (const auto& entry : platform::testing::TakeDrawLog())
      if (entry.operation == "DrawImage" && entry.args[2] == screen_.TransitionScreen)
        alphas.push_back(entry.context.blend_param);
  }
  std::vector<int> expected;
  // Progress 18 gives 18 * 255 / 20 = 229 after integer division. Nineteen values are expected for
  // twenty frames: frame 19 still draws with strength 0, and frame 20 draws nothing and ends the
  // transition.
  for (int progress = 18; progress >= 0; --progress) expected.push_back(progress * 255 / 20);
  EXPECT_EQ(alphas, expected);
  EXPECT_EQ(expected.front(), 229);
  EXPECT_EQ(screen_.TransitionRunning, 0);
  EXPECT_EQ(screen_.TransitionMode, -1);
}

TEST_F(GameScreenTest, PatternTransitionGivesWayAtDarkPatternPixelsFirst) {
  InstallPatterns();
  // The pattern is loaded before the start, because a running transition keeps the pattern it
  // began with.
  screen_.LoadTransition(0, 20, 0);
  ASSERT_GE(screen_.TransitionPattern, 1);
  EXPECT_EQ(screen_.TransitionNoPattern, 0);
  FillBackScreen(255, 0, 0);
  ASSERT_TRUE(screen_.RunTransition());
  EXPECT_EQ(screen_.TransitionMode, 0);

  Frame();  // progress 18: the old screen is still whole where the pattern is bright
  EXPECT_EQ(BackPixel(kWidth - 1, 0), kOld);
  // Progress is 19 minus the frame number here, so frame 9 stands at 10 of 20. The dark left half
  // has fully given way while the bright right half still shows the old screen.
  for (int frame = 2; frame <= 9; ++frame) Frame();  // progress 10, half way
  EXPECT_EQ(BackPixel(0, 0), kNew);
  EXPECT_EQ(BackPixel(kWidth - 1, kHeight - 1), kOld);
  // At progress 0 the brightest pixels have given way as well, though the transition still counts
  // as running until the next frame.
  for (int frame = 10; frame <= 19; ++frame) Frame();  // progress 0
  EXPECT_EQ(BackPixel(kWidth - 1, 0), kNew);
  Frame();
  EXPECT_EQ(screen_.TransitionRunning, 0);
}

TEST_F(GameScreenTest, LoadTransitionSetsClearsAndReloadsThePattern) {
  InstallPatterns();
  // -1 removes the pattern and returns to the plain fade, but still takes over the duration and
  // the wait flag.
  screen_.LoadTransition(-1, 30, 1);
  EXPECT_EQ(screen_.TransitionPattern, 0);
  EXPECT_EQ(screen_.TransitionNoPattern, 1);
  EXPECT_EQ(screen_.TransitionDuration, 30);
  EXPECT_EQ(screen_.TransitionWait, 1);

  // Nothing to reload: nothing changes.
  screen_.LoadTransition(-2, 5, 0);
  EXPECT_EQ(screen_.TransitionPattern, 0);
  EXPECT_EQ(screen_.TransitionDuration, 30);
  EXPECT_EQ(screen_.TransitionWait, 1);

  // The handle is remembered because the reload below must replace this image and free it.
  screen_.LoadTransition(1, 12, 0);
  int first = screen_.TransitionPattern;
  EXPECT_TRUE(ImageAlive(first));
  EXPECT_EQ(screen_.TransitionFileName, folder_.path() + DataFolder + "pattern1.png");
  // A reload repeats the file alone: the 99 and the 1 passed here are ignored, so the duration
  // stays 12 and the wait flag 0.
  screen_.LoadTransition(-2, 99, 1);  // the graphics restore's reload
  EXPECT_TRUE(ImageAlive(screen_.TransitionPattern));
  EXPECT_FALSE(ImageAlive(first));
  EXPECT_EQ(screen_.TransitionDuration, 12);
  EXPECT_EQ(screen_.TransitionWait, 0);
}

// The pattern's name is a system database string, which scripts can write: a name
// that climbs out of the game folder loads nothing, one that stays inside loads.
TEST_F(GameScreenTest, PatternNamesLeadingOutOfTheGameFolderLoadNothing) {
  InstallPatterns();
  const std::string png = test_support::PngFile(std::vector<uint32_t>(4, 0xFF000000u), 2, 2);
  folder_.Write("beside.png", png);
  folder_.Write("game/inside.png", png);
  // The game folder moves one level down, so that beside.png lies outside it and inside.png lies
  // within it, above the data folder.
  platform::testing::SetExecutableFolder(folder_ / "game/");
  // The names are resolved from the data folder. Two steps up leave the game folder, whether
  // written with slashes, backslashes or a leading slash; one step up ends in game/ and is
  // accepted.
  struct Case {
    std::string name;
    bool loads;
  } cases[] = {
      {"../../beside.png", false},
      {"..\\..\\beside.png", false},
      {"/../../beside.png", false},
      {"../inside.png", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SystemDatabase.types[11].items[0].strings[0] = c.name;
    screen_.LoadTransition(0, 20, 0);
    EXPECT_EQ(screen_.TransitionPattern >= 1, c.loads);
    // The file name is kept for a later reload, so a refused name must leave it empty.
    EXPECT_EQ(screen_.TransitionFileName.empty(), !c.loads);
  }
}

TEST_F(GameScreenTest, MissingPatternLeavesTheFailureValueInPatternMode) {
  InstallPatterns();
  SystemDatabase.types[11].items[1].strings[0] = "missing.png";
  screen_.LoadTransition(1, 10, 0);
  // The failure value stays in place while TransitionNoPattern is 0, so the next transition runs
  // in pattern mode without a usable image.
  EXPECT_EQ(screen_.TransitionPattern, -1);
  EXPECT_EQ(screen_.TransitionNoPattern, 0);
  // A pattern number the database lacks is reported by the database and fails alike.
  TakeReportedErrorsForTest();
  // The database has two items in this type, so number 7 does not exist.
  screen_.LoadTransition(7, 10, 0);
  EXPECT_EQ(screen_.TransitionPattern, -1);
  EXPECT_EQ(TakeReportedErrorsForTest().size(), 1u);
  ASSERT_TRUE(screen_.RunTransition());
  Frame();  // draws nothing through the bad pattern, and does not fail
  EXPECT_EQ(screen_.TransitionMode, 0);
}

TEST_F(GameScreenTest, NewPatternWaitsForTheRunningTransitionToEnd) {
  InstallPatterns();
  screen_.LoadTransition(0, 3, 0);
  int old_pattern = screen_.TransitionPattern;
  ASSERT_TRUE(screen_.RunTransition());
  // The new image goes to TransitionPattern at once, while the running transition goes on drawing
  // with the old one through TransitionBlendImage. Freeing the old image here would pull it away
  // in mid-fade.
  screen_.LoadTransition(1, 3, 0);
  EXPECT_NE(screen_.TransitionPattern, old_pattern);
  EXPECT_EQ(screen_.TransitionBlendImage, old_pattern);
  EXPECT_TRUE(ImageAlive(old_pattern));
  while (screen_.TransitionRunning) Frame();
  // The end of the transition releases the old pattern and resets the blend handle, so the new
  // pattern is the one left for the next run.
  EXPECT_FALSE(ImageAlive(old_pattern));
  EXPECT_EQ(screen_.TransitionBlendImage, -1);
  EXPECT_TRUE(ImageAlive(screen_.TransitionPattern));
}

TEST_F(GameScreenTest, HoldAndRunWaitForWindowsAndRunningTransitions) {
  screen_.WindowOpen = 1;
  // An open window refuses the hold and leaves the record unchanged; the caller has to ask again
  // later.
  EXPECT_FALSE(screen_.HoldScreen());
  EXPECT_EQ(screen_.ScreenHeld, 0);
  screen_.WindowOpen = 0;
  EXPECT_TRUE(screen_.HoldScreen());
  EXPECT_EQ(screen_.ScreenHeld, 1);

  ASSERT_TRUE(screen_.RunTransition());
  // Starting the transition uses up the hold, so ScreenHeld returns to 0.
  EXPECT_EQ(screen_.ScreenHeld, 0);
  EXPECT_EQ(screen_.TransitionRunning, 1);
  // Neither a new hold nor a new start may replace the old screen while it is being faded out.
  EXPECT_FALSE(screen_.HoldScreen());
  EXPECT_FALSE(screen_.RunTransition());
  while (screen_.TransitionRunning) Frame();
  EXPECT_TRUE(screen_.RunTransition());

  // With a window open and the screen not held, it starts on what the screen holds.
  while (screen_.TransitionRunning) Frame();
  screen_.WindowOpen = 1;
  EXPECT_TRUE(screen_.RunTransition());
  EXPECT_EQ(screen_.TransitionRunning, 1);
}

TEST_F(GameScreenTest, TransitionThroughBlackRunsTwiceThenEnds) {
  // The last argument, 2, asks for the way through black: a fade out, then a fade in.
  ASSERT_TRUE(screen_.RequestMapChange(3, 10, 12, 2));
  EXPECT_EQ(screen_.MapChangeRequested, 1);
  EXPECT_EQ(screen_.MapChangeTarget, 3);
  EXPECT_EQ(screen_.MapChangeX, 10);
  EXPECT_EQ(screen_.MapChangeY, 12);
  EXPECT_EQ(screen_.TransitionBlackout, 1);
  EXPECT_TRUE(screen_.ScriptsWaitForTransition());
  EXPECT_FALSE(screen_.RequestMapChange(4, 0, 0, 0));  // waits for the first change

  int frames = 0;
  // The limit of 100 frames makes a transition that does not end fail the test instead of hanging
  // it.
  while (screen_.TransitionBlackout && frames < 100) {
    Frame();
    ++frames;
  }
  // The frame that finishes the fade-out starts the second half at once, with progress back at 20.
  // The fade-in then takes another 20 frames, which makes the total of 40.
  EXPECT_EQ(frames, 20);
  EXPECT_EQ(screen_.TransitionRunning, 1);
  EXPECT_EQ(screen_.TransitionProgress, 20);
  EXPECT_FALSE(screen_.ScriptsWaitForTransition());  // the fade-in no longer holds scripts
  while (screen_.TransitionRunning && frames < 100) {
    Frame();
    ++frames;
  }
  EXPECT_EQ(frames, 40);
}

TEST_F(GameScreenTest, RefusedTransitionNeverLeavesTheBlackoutSet) {
  screen_.WindowOpen = 1;
  // The request itself is accepted despite the open window, but no transition starts. The blackout
  // is otherwise cleared by a running transition or by StopTransition, so it must not be left at 1
  // here.
  ASSERT_TRUE(screen_.RequestMapChange(3, 0, 0, 2));
  EXPECT_EQ(screen_.MapChangeRequested, 1);
  EXPECT_EQ(screen_.TransitionRunning, 0);
  EXPECT_EQ(screen_.TransitionBlackout, 0);
}

TEST_F(GameScreenTest, StopEndsOnlyTransitionsThatScriptsWaitFor) {
  ASSERT_TRUE(screen_.RunTransition());
  // With no wait flag and no blackout, no script waits for this fade, so the stop is refused and
  // the fade goes on.
  EXPECT_FALSE(screen_.StopTransition());
  EXPECT_EQ(screen_.TransitionRunning, 1);
  screen_.TransitionWait = 1;
  EXPECT_TRUE(screen_.StopTransition());
  EXPECT_EQ(screen_.TransitionRunning, 0);
  EXPECT_EQ(screen_.TransitionMode, -1);

  screen_.TransitionWait = 0;
  screen_.MapChangeRequested = 0;
  ASSERT_TRUE(screen_.RequestMapChange(1, 0, 0, 2));
  // The wait flag is 0 again, yet the stop works, because the blackout also holds scripts.
  EXPECT_TRUE(screen_.StopTransition());
  EXPECT_EQ(screen_.TransitionBlackout, 0);
}

TEST_F(GameScreenTest, CountdownStopsAtMinusTenAndEmptyTransitionsEndAtOnce) {
  FrameFactor = 3;
  // Steps of 3 from the start value 20 reach -10 after ten calls. The other ten would go on to -40
  // without the floor.
  for (int i = 0; i < 20; ++i) screen_.CountDownTransition();
  EXPECT_EQ(screen_.TransitionCountdown, -10);
  EXPECT_EQ(screen_.TransitionProgress, -10);

  // With a duration of 0 the first draw ends the transition, even without a countdown before it.
  screen_.LoadTransition(-1, 0, 0);
  ASSERT_TRUE(screen_.RunTransition());
  screen_.DrawTransition();
  EXPECT_EQ(screen_.TransitionRunning, 0);
}

TEST_F(GameScreenTest, TransitionBuffersAreReleasedOnlyWhenMadeAndNeverLost) {
  // This image belongs to neither record, so it shows whether a release hits a handle it does not
  // own.
  int unrelated = platform::MakeImage(4, 4);
  Game_Screen fresh;
  fresh.MakeTransitionBuffers();  // a fresh record names no image to release
  EXPECT_TRUE(ImageAlive(unrelated));

  int old_screen = screen_.TransitionScreen;
  int old_still = screen_.StillScreen;
  int images = platform::ImageCount();
  // The move frees the two images screen_ held and takes over those of fresh, hence a drop of
  // exactly two.
  screen_ = std::move(fresh);
  EXPECT_FALSE(ImageAlive(old_screen));
  EXPECT_FALSE(ImageAlive(old_still));
  EXPECT_EQ(platform::ImageCount(), images - 2);
  // The source must give up its handles, or its destructor would delete images that screen_ now
  // owns.
  EXPECT_EQ(fresh.TransitionScreen, -1);

  // The next remake replaces the images it made, nothing else.
  int made = screen_.TransitionScreen;
  screen_.MakeTransitionBuffers();
  EXPECT_FALSE(ImageAlive(made));
  EXPECT_TRUE(ImageAlive(screen_.TransitionScreen));
  EXPECT_TRUE(ImageAlive(unrelated));
  EXPECT_EQ(screen_.ReservedCommonEvent, -1);
}

TEST_F(GameScreenTest, MoveAssignmentTakesTextsOverAndLeavesTheSourceEmpty) {
  Game_Screen source;
  source.ChoiceTexts[3] = "three";
  source.ErrorText = "error";
  source.SceneState = -1;
  screen_ = std::move(source);
  EXPECT_EQ(screen_.ChoiceTexts[3], "three");
  EXPECT_EQ(screen_.ErrorText, "error");
  EXPECT_EQ(screen_.SceneState, -1);
  // A moved-from std::string is valid but otherwise unspecified, so the empty source is a rule of
  // this record and not of the language.
  EXPECT_TRUE(source.ChoiceTexts[3].empty());
  EXPECT_TRUE(source.ErrorText.empty());
}

TEST_F(GameScreenTest, ClipCursorStoresTheSettingAndLocksOnlyWhenAllowedInAWindow) {
  // A positive setting stores 1, and 0 or anything below -1 stores 0. -1 keeps the stored value,
  // so {-1, 1, 1} and {-1, 0, 0} differ just in what was there before.
  struct Row {
    int32_t setting;
    int32_t before;
    int32_t stored;
  } rows[] = {{7, 0, 1}, {-3, 1, 0}, {-1, 1, 1}, {-1, 0, 0}, {0, 1, 0}, {1, 0, 1}};
  for (const Row& row : rows) {
    screen_.CursorLock = row.before;
    screen_.ClipCursor(row.setting);
    EXPECT_EQ(screen_.CursorLock, row.stored) << row.setting;
  }

  // The window mode belongs to the platform and not to the record, so it is saved here and put
  // back at the end.
  bool windowed = platform::IsWindowMode();
  platform::SetWindowMode(true);
  screen_.ClipCursor(1);
  EXPECT_FALSE(platform::IsCursorConfined());  // not allowed: the start value
  screen_.CursorLockAllowed = 1;
  // -1 applies the stored lock again: the 1 from the earlier call takes effect now that locking is
  // allowed.
  screen_.ClipCursor(-1);
  EXPECT_TRUE(platform::IsCursorConfined());
  screen_.ClipCursor(0);
  EXPECT_FALSE(platform::IsCursorConfined());
  screen_.ClipCursor(1);
  platform::SetWindowMode(false);
  // The lock is still stored and allowed, but the mode is no longer windowed, so applying it again
  // must not confine the cursor.
  screen_.ClipCursor(-1);
  EXPECT_FALSE(platform::IsCursorConfined());
  platform::SetWindowMode(windowed);
}

}  // namespace
