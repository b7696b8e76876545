// The per-frame picture update: queued commands falling due, watch lines, text reveal,
// movies, motion and erase countdowns, and records leaving the list.
#include <algorithm>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "base/start_up_values.h"
#include "picture_command_args.h"
#include "picture_fixture.h"
#include "platform/movies.h"
#include "platform/sound_testing.h"
#include "platform/testing.h"
#include "support/movie_files.h"
#include "testplay/debug_window.h"

namespace picture_test {
namespace {

// What the commands set, side by side, so that a misread queue item shows.
auto Summary(const Game_Picture& p) {
  // The tuple holds copies, so a summary taken before an update can be compared with the record
  // after it.
  return std::tuple(p.sourceName, p.xTarget, p.yTarget, p.xStart, p.yStart, p.pattern, p.opacityTarget,
                    p.opacityStart, p.blendMode, p.remainingFrames, p.durationFrames, p.zoomXTarget, p.zoomYTarget,
                    p.angleTarget, p.anchor, p.colourTarget, p.colourStart, p.cornerXTarget, p.cornerYTarget,
                    p.fourCorner, p.isString, p.isShape, p.erasing, p.erased, p.divisionsX, p.divisionsY,
                    p.textContext.sourceText);
}

class PictureUpdateTest : public PictureTest {
 protected:
  void SetUp() override {
    PictureTest::SetUp();
    FrameFactor = 1;
    DebugText.clear();
    DebugTextChanged = false;
    File("a.png", Png(40, 20));
    File("b.png", Png(30, 30, kBlue));
  }
  void TearDown() override {
    FrameFactor = 1;
    TestPlayMode = 0;
    DestroyDebugWindow();
    DebugText.clear();
    DebugTextChanged = false;
    platform::testing::ResetSound();
    PictureTest::TearDown();
  }

  // Lists the numbers in record order, so one comparison shows both which pictures are left and
  // that their order held.
  static std::vector<int32_t> Numbers() {
    std::vector<int32_t> numbers;
    for (const Game_Picture& p : PictureList.records) numbers.push_back(p.number);
    return numbers;
  }
};

// An update first runs what is due, then takes the frame factor off the delays left. At factor 2 a
// delay of 3 goes 3, 1, -1 and runs in the third update, as a delay of 4 does by 4, 2, 0; a delay
// of 1 at factor 1 runs in the second.
TEST_F(PictureUpdateTest, QueuedCommandsRunWhenTheirDelayIsOver) {
  struct Case {
    int32_t frame_factor, delay, update;
  };
  // `update` counts the list updates from the one of the frame that queued the command.
  for (const Case& c : {Case{1, 1, 2}, {1, 3, 4}, {2, 1, 2}, {2, 3, 3}, {2, 4, 3}}) {
    FrameFactor = c.frame_factor;
    Game_Picture& p = Add(1);
    Show(p, {.source = "a.png"});
    Move(p, {.x = 50, .delay = c.delay});
    for (int update = 1; update <= c.update; ++update) {
      EXPECT_EQ(At(1).xTarget, 0) << c.frame_factor << "/" << c.delay << " before update " << update;
      PictureList.Update();
    }
    EXPECT_EQ(At(1).xTarget, 50) << c.frame_factor << "/" << c.delay;
    EXPECT_TRUE(At(1).delayedArgs.empty());
    PictureList.Clear(true);
  }

  // Two of 5 run in one update, in the order given; a later 2 runs before both.
  Game_Picture& p = Add(1);
  Show(p, {.source = "a.png"});
  Move(p, {.x = 10, .delay = 5});
  Move(p, {.x = 20, .opacity = 100, .delay = 5});
  Move(p, {.x = 30, .delay = 2});
  for (int update = 0; update < 3; ++update) PictureList.Update();
  EXPECT_EQ(At(1).xTarget, 30);
  // Each queued command has one entry in both lists, which have to shrink together or later
  // commands would read another's texts.
  EXPECT_EQ(At(1).delayedArgs.size(), 2u);
  EXPECT_EQ(At(1).delayedTexts.size(), 2u);
  for (int update = 0; update < 3; ++update) PictureList.Update();
  EXPECT_EQ(At(1).xTarget, 20);
  // A start of 10 proves the order: the second move left from the first one's target. Run the
  // other way round, the picture would end at 10.
  EXPECT_EQ(At(1).xStart, 10);
  EXPECT_EQ(At(1).opacityTarget, 100);
  EXPECT_TRUE(At(1).delayedArgs.empty());
  EXPECT_TRUE(At(1).delayedTexts.empty());
}

// Sends each command to two pictures in the same state, queued for picture 1 and at once for
// picture 2, and expects the same record from both. The queue stores plain numbers by position, so
// a value written at one place and read at another shows up as a difference.
TEST_F(PictureUpdateTest, EachQueuedKindDoesWhatTheCommandDoes) {
  const std::array<int32_t, 8> corners{1, 2, 30, 4, 5, 60, 70, 80};
  const ShowArgs show{.source = "a.png", .dx = 2, .dy = 1, .x = 11, .y = 12, .opacity = 130, .flags = 1,
                      .duration = 7, .zoomX = 150, .zoomY = 120, .angle = 30, .anchor = 1,
                      .colour = 150 * 65536 + 80 * 256 + 20, .relative = true};
  const MoveArgs move{.x = 5, .y = -6, .pattern = 2, .opacity = 90, .blend = 2, .duration = 9, .zoomX = 80,
                      .zoomY = 70, .angle = -40, .colour = 20 * 65536 + 180 * 256 + 100, .relative = true};
  using Command = std::function<void(Game_Picture&, int32_t delay)>;
  const std::vector<std::pair<const char*, Command>> commands = {
      {"show", [&](Game_Picture& p, int32_t d) { ShowArgs a = show; a.delay = d; Show(p, a); }},
      {"text", [&](Game_Picture& p, int32_t d) {
         p.ShowText(3, 4, 1, 200, 2, 6, 110, 90, 15, 4, 120 * 65536 + 100 * 256 + 100, d, true, "text");
       }},
      {"move", [&](Game_Picture& p, int32_t d) { MoveArgs a = move; a.delay = d; Move(p, a); }},
      {"erase", [&](Game_Picture& p, int32_t d) { p.Erase(8, d, 50 * 65536 + 100 * 256 + 150); }},
      {"shape", [&](Game_Picture& p, int32_t d) {
         ShowArgs a = show; a.source = "<CIRCLE>"; a.dx = 16; a.dy = 12; a.kind = 4; a.delay = d; Show(p, a);
       }},
      {"four corners", [&](Game_Picture& p, int32_t d) { ShowArgs a = show; a.delay = d; ShowFourCorner(p, a, corners); }},
      {"move corners", [&](Game_Picture& p, int32_t d) {
         p.MoveFourCorner(corners, 2, 77, 1, 5, 90, 110, 20, Game_Picture::kKeepColour, d, true);
       }},
  };
  for (const auto& [name, command] : commands) {
    // Both pictures start part-way through a ten-frame show, because relative and kept values
    // depend on what the record held before.
    for (int32_t n : {1, 2}) Show(Add(n), {.source = "b.png", .dx = 2, .x = 40, .y = 40, .duration = 10});
    PictureList.Update();
    command(At(1), 1);
    command(At(2), 0);
    ASSERT_EQ(At(1).delayedArgs.size(), 1u) << name;
    // Due now: it runs at the start of this update, before the countdowns.
    At(1).delayedArgs[0][0] = 0;
    // The countdowns of this update then act on both pictures alike; a command run after them
    // would leave picture 1 a frame behind in its remaining frames.
    PictureList.Update();
    EXPECT_EQ(Summary(At(1)), Summary(At(2))) << name;
    PictureList.Clear(true);
  }
  EXPECT_TRUE(TakeReportedErrorsForTest().empty());
}

TEST_F(PictureUpdateTest, UnknownKindsAndShortEntriesAreDropped) {
  Game_Picture& p = Add(1);
  Show(p, {.source = "a.png", .x = 7});
  PictureList.Update();
  const auto before = Summary(p);
  // An entry starts with its delay and its kind. The kind 9 entry has 23 numbers, so it is dropped
  // for its kind and not its length; the next three are cut short, and the last two have no kind
  // at all.
  p.delayedArgs = {{0, 9, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21},
                   {0, 2, 1, 2, 3},
                   {0, 5, 1, 2},
                   {0, 3, 1},
                   {0},
                   {}};
  // Two texts stand against six entries, so the update has to manage where an entry has no text of
  // its own.
  p.delayedTexts = {{"a.png"}, {""}};
  PictureList.Update();
  EXPECT_TRUE(At(1).delayedArgs.empty());
  EXPECT_TRUE(At(1).delayedTexts.empty());
  EXPECT_EQ(Summary(At(1)), before);
}

TEST_F(PictureUpdateTest, WatchLinesGoToTheDebugTextInTestPlayWithTheWindowOpen) {
  struct Case {
    bool test_play, window_open;
    std::string line;
    std::string text;
  };
  const std::vector<Case> cases = {
      {true, true, "# PictureWatch=> 1 <Move/D>", "# PictureWatch=> 1 <Move/D>\r\n"},
      {true, true, "", ""},
      {false, true, "# line", ""},
      {true, false, "# line", ""},
  };
  for (const Case& c : cases) {
    TestPlayMode = c.test_play ? 1 : 0;
    if (c.window_open) CreateDebugWindow();
    else DestroyDebugWindow();
    DebugText.clear();
    DebugTextChanged = false;
    Game_Picture& p = Add(1);
    Show(p, {.source = "a.png"});
    // Written straight into the queue, already due: delay 0, the move kind, then the new x of 9.
    p.delayedArgs = {{0, Game_Picture::kQueuedMove, 9, 0, kKeep, kKeep, 15, 0, kKeep, kKeep, kKeep,
                      Game_Picture::kKeepColour, 0}};
    p.delayedTexts = {{"", c.line}};
    PictureList.Update();
    EXPECT_EQ(At(1).xTarget, 9);
    // A line gains a CR LF, while an empty one adds nothing, not even the line end.
    EXPECT_EQ(DebugText, c.text) << c.line;
    EXPECT_EQ(DebugTextChanged, !c.text.empty()) << c.line;
    PictureList.Clear(true);
  }
}

TEST_F(PictureUpdateTest, StringPicturesTypeOut) {
  struct Case {
    int32_t frame_factor;
    double speed, revealed;
    int32_t pause;
    uint8_t key_wait;
    double revealed_after;
    int32_t pause_after;
  };
  // A step is speed / 30 * frame factor: 45 gives 1.5, so 1 becomes 2.5, and 60 at factor 2 gives
  // 4. A pause holds the text and falls by the frame factor, even past zero (1 - 2 = -1), and a
  // key wait holds the text too. The count stops at 50000000, far beyond the six letters shown.
  const std::vector<Case> cases = {
      {1, 60, 0, 0, 0, 2, 0},
      {2, 60, 0, 0, 0, 4, 0},
      {1, 45, 1, 0, 0, 2.5, 0},
      {1, 60, 5, 3, 0, 5, 2},
      {2, 60, 5, 1, 0, 5, -1},
      {1, 60, 5, 0, 1, 5, 0},
      {1, 60, 49999999.5, 0, 0, 50000000, 0},
  };
  for (const Case& c : cases) {
    FrameFactor = c.frame_factor;
    Game_Picture& p = Add(1);
    p.ShowText(0, 0, 1, 255, 0, 0, 100, 100, 0, 0, kNeutralColour, 0, false, "abcdef");
    Game_TextContext& t = p.textContext;
    t.revealSpeed = c.speed;
    t.revealed = c.revealed;
    t.pauseFrames = c.pause;
    t.keyWait = c.key_wait;
    PictureList.Update();
    EXPECT_DOUBLE_EQ(At(1).textContext.revealed, c.revealed_after) << c.speed << " " << c.pause;
    EXPECT_EQ(At(1).textContext.pauseFrames, c.pause_after) << c.speed << " " << c.pause;
    PictureList.Clear(true);
  }
}

TEST_F(PictureUpdateTest, MoviesRestoreLoopAndStop) {
  // Five frames at 10 per second: the movie ends after 500 ms.
  const std::string movie =
      test_support::MakeTheoraMovie({.frames = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000}, .sound_seconds = 0.5});
  // The bytes are the same under both names, so only the _loop in the name can make the second
  // movie start again.
  File("clip.ogv", movie);
  File("clip_loop.ogv", movie);
  Show(Add(1), {.source = "clip.ogv"});
  Show(Add(2), {.source = "clip_loop.ogv"});
  PictureList.Update();
  EXPECT_EQ(At(1).moviePlaying, 1);
  platform::testing::AdvanceClockMicroseconds(300000);
  PictureList.Update();
  EXPECT_EQ(At(1).moviePosition, 300);
  // At 600 ms both are past the 500 ms end. Picture 1 stops, in the record and in the player;
  // picture 2 goes back to 0, not to the 100 ms left over.
  platform::testing::AdvanceClockMicroseconds(300000);
  PictureList.Update();
  EXPECT_EQ(At(1).moviePlaying, 0);
  EXPECT_EQ(platform::GetMovieState(At(1).imageHandle), 0);
  EXPECT_EQ(At(2).moviePlaying, 1);
  EXPECT_EQ(At(2).moviePosition, 0);
  EXPECT_EQ(platform::GetMovieState(At(2).imageHandle), 1);
  EXPECT_EQ(platform::TellMovie(At(2).imageHandle), 0);

  // A restore seeks and plays or pauses as the fields say, at their volume.
  struct Case {
    int32_t playing, volume, master, kit;
  };
  // The expected volumes run from 0 to 10000: halving the picture's own volume or the master gives
  // the same 8750.
  for (const Case& c : {Case{1, 100, 100, 10000}, {0, 50, 100, 8750}, {1, 100, 50, 8750}, {0, 0, 100, 0}}) {
    Game_Picture& p = At(1);
    const int h = p.imageHandle;
    SystemState.BgmMasterVolume = c.master;
    // Setting the expected volume directly first shows which log line it produces. The log is
    // emptied before and after that, so the same line found after the update comes from the
    // restore.
    platform::testing::TakeSoundLog();
    platform::SetMovieVolume(c.kit, h);
    const std::vector<std::string> volume = platform::testing::TakeSoundLog();
    p.moviePosition = 200;
    p.moviePlaying = c.playing;
    p.movieVolume = c.volume;
    p.movieSpeed = 100;
    p.movieRestart = 1;
    PictureList.Update();
    EXPECT_EQ(At(1).movieRestart, 0);
    EXPECT_EQ(platform::TellMovie(h), 200);
    EXPECT_EQ(platform::GetMovieState(h), c.playing);
    EXPECT_EQ(At(1).moviePlaying, c.playing);
    const std::vector<std::string> log = platform::testing::TakeSoundLog();
    EXPECT_NE(std::find(log.begin(), log.end(), volume.at(0)), log.end()) << c.volume << " at " << c.master;
  }
}

TEST_F(PictureUpdateTest, TimedEraseEndsRemovesAndReleasesInOneUpdate) {
  Show(Add(1), {.source = "a.png"});
  Show(Add(2), {.source = "b.png"});
  At(1).Erase(10, 0, Game_Picture::kKeepColour);
  for (int update = 1; update < 10; ++update) PictureList.Update();
  EXPECT_EQ(Numbers(), (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(At(1).erased, 0);
  EXPECT_EQ(PictureImageCache.Size(), 2);
  // The tenth update marks the picture erased, takes it off the list and frees its image, so no
  // erased record lingers until an eleventh.
  PictureList.Update();
  EXPECT_EQ(Numbers(), std::vector<int32_t>{2});
  EXPECT_EQ(PictureImageCache.Size(), 1);
  EXPECT_EQ(PictureList.count, 1);
}

TEST_F(PictureUpdateTest, AnErasedPictureWithAQueuedShowComesBack) {
  Game_Picture& p = Add(1);
  Show(p, {.source = "a.png"});
  Show(p, {.source = "b.png", .x = 5, .delay = 2});
  // Erased at once, the record would leave at the next update; the show still waiting in its queue
  // keeps it listed.
  p.Erase(0, 0, Game_Picture::kKeepColour);
  for (int update = 0; update < 2; ++update) {
    PictureList.Update();
    ASSERT_EQ(Numbers(), std::vector<int32_t>{1});
    EXPECT_EQ(At(1).erased, 1);
  }
  PictureList.Update();
  ASSERT_EQ(Numbers(), std::vector<int32_t>{1});
  EXPECT_EQ(At(1).erased, 0);
  EXPECT_EQ(At(1).hidden, 0);
  EXPECT_EQ(At(1).sourceName, "b.png");
  EXPECT_EQ(At(1).xTarget, 5);
  EXPECT_NE(At(1).imageHandle, 0);
}

TEST_F(PictureUpdateTest, RemovedRunsKeepTheOrderAndTheIndexExact) {
  std::vector<int32_t> kept;
  for (int32_t n = 0; n < 80; ++n) {
    Add(n * 3 - 100, "a.png").hidden = 0;
    // Runs of one, two and five, at both ends and between.
    const int32_t r = n % 10;
    // Of the 80 records 47 stay. Neighbouring conditions join up: 40 to 46 leave as one run of
    // seven, and 75 to 79 as the run at the end.
    const bool erase = n < 2 || n >= 77 || r == 3 || r == 5 || r == 6 || (n >= 40 && n < 45);
    if (!erase) kept.push_back(n * 3 - 100);
  }
  for (Game_Picture& p : PictureList.records) {
    if (std::find(kept.begin(), kept.end(), p.number) == kept.end()) p.Erase(0, 0, Game_Picture::kKeepColour);
  }
  PictureList.Update();
  EXPECT_EQ(Numbers(), kept);
  EXPECT_EQ(PictureList.count, static_cast<int32_t>(kept.size()));
  for (int32_t n = -110; n < 150; ++n) {
    // The index is the place a number has or would take: -94 is at 0, -93 gives 1, and from 123 on
    // the answer is 47, one past the last.
    const auto expected = std::lower_bound(kept.begin(), kept.end(), n) - kept.begin();
    EXPECT_EQ(PictureList.FindIndex(n), expected) << n;
  }
}

// The show of picture 5 falls due inside the update that also drops 2, 3 and 4 ahead of it. The
// capture concerns other records too, 1 before the gap and 6 after it, so at that moment the list
// may hold no leftover or doubled entries.
TEST_F(PictureUpdateTest, ADueCaptureShowAfterRemovedRecordsMeetsAWholeList) {
  Show(Add(1), {.source = "<SCREENSHOT>"});
  for (int32_t n : {2, 3, 4}) Show(Add(n), {.source = "a.png"});
  Show(Add(5), {.source = "b.png"});
  Show(Add(6), {.source = "<SCREENSHOT>"});
  Show(Add(7), {.source = "a.png"});
  for (int32_t n : {2, 3, 4, 7}) At(n).Erase(0, 0, Game_Picture::kKeepColour);
  Show(At(5), {.source = "<SCREENSHOT>", .delay = 1});
  At(5).delayedArgs[0][0] = 0;
  SystemState.FullCaptureTaken = 0;
  PictureList.Update();
  EXPECT_EQ(Numbers(), (std::vector<int32_t>{1, 5, 6}));
  for (int32_t n : {1, 5, 6}) {
    EXPECT_EQ(At(n).sourceName, "<SCREENSHOT>") << n;
    EXPECT_EQ(At(n).imageHandle, SystemState.FullCaptureImage) << n;
  }
  EXPECT_TRUE(TakeReportedErrorsForTest().empty());
}

}  // namespace
}  // namespace picture_test
