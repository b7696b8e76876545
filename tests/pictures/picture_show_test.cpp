// The show command's sources and checks, the four-corner show, erasing and the queued
// forms of every command.
#include <array>
#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "base/start_up_values.h"
#include "data/game_settings.h"
#include "picture_command_args.h"
#include "picture_fixture.h"
#include "platform/movies.h"
#include "platform/testing.h"
#include "support/movie_files.h"

namespace picture_test {
namespace {

// Shared set-up for the show tests. The expected numbers below rest on the two image sizes written
// here: a.png is 64 x 32 and b.png is 30 x 40, so changing either size changes the division,
// cut-out and corner results.
class PictureShowTest : public PictureTest {
 protected:
  void SetUp() override {
    PictureTest::SetUp();
    FrameFactor = 1;
    File("a.png", Png(64, 32));
    File("b.png", Png(30, 40));
  }
  void TearDown() override {
    // The data version lives in the game settings, outside the fixture, so a test that changes it
    // would otherwise pass its value on to the next test.
    Game_Settings::SetValue(kSettingValueDataVersion, version_);
    PictureTest::TearDown();
  }
  // Takes the reported errors out of the shared list and keeps the first text of each. Because
  // reading empties the list, every call sees just what was reported since the previous one, and a
  // second call in a row returns nothing.
  static std::vector<std::string> Firsts() {
    std::vector<std::string> lines;
    for (const ReportedError& e : TakeReportedErrorsForTest()) lines.push_back(e.first);
    return lines;
  }
  // Read while the fixture is constructed, which is before SetUp and before the test body can
  // change the setting.
  int16_t version_ = Game_Settings::GetValue(kSettingValueDataVersion);
};

TEST_F(PictureShowTest, DivisionChecks) {
  // A division count of 0 is raised to 1, so 0 x 5 becomes one column of five cells. Outside test
  // play this happens silently; in test play the same show also reports an error.
  Game_Picture& p = Add(4);
  Show(p, {.source = "a.png", .dx = 0, .dy = 5});
  EXPECT_TRUE(Firsts().empty());
  EXPECT_EQ(p.divisionsX, 1);
  EXPECT_EQ(p.divisionsY, 5);
  EXPECT_EQ(p.divisionHandles.size(), 5u);

  TestPlayMode = 1;
  Show(p, {.source = "a.png", .dx = 0, .dy = 5});
  EXPECT_EQ(Firsts(), std::vector<std::string>{"[ﾃｽﾄ時専用ｴﾗｰ] ﾋﾟｸﾁｬ 4 が分割数(ｻｲｽﾞ)0以下です！ > 横0 縦5"});

  // 100 x 100 is exactly 10000, the first count that is refused. The 99 x 101 show at the end
  // gives 9999 and is the largest accepted neighbour.
  Show(p, {.source = "a.png", .dx = 100, .dy = 100});
  EXPECT_EQ(Firsts(), std::vector<std::string>{"【エラー】ﾋﾟｸﾁｬ 4 の分割数が10000個以上です！ > 横100 縦100"});
  EXPECT_EQ(p.erased, 1);
  // A product that wraps in 32 bits is refused all the same.
  Show(p, {.source = "a.png", .dx = 65536, .dy = 65536});
  // 65536 x 65536 is 2 to the power 32, which becomes 0 in 32 bits and would slip under the limit
  // if the product were not taken wider.
  EXPECT_EQ(Firsts().size(), 1u);

  // Divisions beyond the image: the picture keeps the one cell it was cut into.
  TestPlayMode = 0;
  // 65 columns do not fit into 64 pixels. This is reported even with test play off, and the
  // division fields fall back to match the single handle, so code that indexes cells by them stays
  // in range.
  Show(p, {.source = "a.png", .dx = 65, .dy = 1});
  EXPECT_EQ(Firsts().size(), 1u);
  EXPECT_EQ(p.divisionsX, 1);
  EXPECT_EQ(p.divisionHandles.size(), 1u);

  // The image is 99 x 101 so that every cell still gets one whole pixel; a smaller one would fail
  // for the reason tested just above.
  File("big.png", Png(99, 101));
  Show(p, {.source = "big.png", .dx = 99, .dy = 101});
  EXPECT_TRUE(Firsts().empty());
  EXPECT_EQ(p.erased, 0);
  EXPECT_EQ(p.divisionHandles.size(), 9999u);
}

// Pins the exact edge of the image limit: with 31990 images alive a show that needs ten cells is
// refused and erases the picture, and after one filler is freed the same show succeeds.
TEST_F(PictureShowTest, HandleLimit) {
  Game_Picture& p = Add(1);
  std::vector<int> filler;
  while (platform::ImageCount() < 31990) filler.push_back(platform::MakeImage(1, 1));
  Show(p, {.source = "a.png", .dx = 2, .dy = 5});
  EXPECT_EQ(TakeReportedErrorsForTest().size(), 1u);
  EXPECT_EQ(p.erased, 1);
  platform::DeleteImage(filler.back());
  Show(p, {.source = "a.png", .dx = 2, .dy = 5});
  EXPECT_TRUE(TakeReportedErrorsForTest().empty());
  EXPECT_EQ(p.erased, 0);
  for (int handle : filler) platform::DeleteImage(handle);
}

TEST_F(PictureShowTest, ShapeKeywords) {
  // Expected reading of one keyword: the shape's number, its parameter (-1 where it has none) and
  // whether it is filled. The triangle directions are 1 to 4 for down, left, right and up, and
  // FRAME clears the fill except on a line.
  struct Case {
    std::string source;
    int32_t kind, param, fill;
  };
  // A gradient's two groups of three characters are read as one number: 911-119 gives 911119.
  // Reading stops at the first character that is no digit, so 9a9-000 gives 9, not 9000.
  const std::vector<Case> cases = {
      {"<SQUARE>", 0, -1, 1},          {"<SQUARE>FRAME", 0, -1, 0},   {"<LINE>FRAME", 1, -1, 1},
      {"<CIRCLE>", 2, -1, 1},          {"<CIRCLE> FRAME", 2, -1, 0},  {"<TRI-DOWN>", 3, 1, 1},
      {"<TRI-LEFT>", 3, 2, 1},         {"<TRI-RIGHT>FRAME", 3, 3, 0}, {"<TRI-UP>", 3, 4, 1},
      {"<GRADX-999-000>", 4, 999000, 1}, {"<GRADY-911-119>", 5, 911119, 1}, {"<GRADX-9a9-000>", 4, 9, 1},
  };
  for (const Case& c : cases) {
    Game_Picture p;
    p.number = 1;
    Show(p, {.source = c.source, .dx = 40, .dy = 20, .kind = 4});
    EXPECT_EQ(p.shapeKind, c.kind) << c.source;
    EXPECT_EQ(p.shapeParam, c.param) << c.source;
    EXPECT_EQ(p.shapeFill, c.fill) << c.source;
    EXPECT_EQ(p.isShape, 1) << c.source;
    // A shape has no cells to count, so its width is held in the division field.
    EXPECT_EQ(p.divisionsX, 40) << c.source;
    EXPECT_EQ(p.erased, 0) << c.source;
    EXPECT_EQ(p.opacityStart, 0) << "a shape never holds an image, so every show starts anew";
  }
  EXPECT_TRUE(Firsts().empty());

  Game_Picture p;
  Show(p, {.source = "<TRI-UP>", .kind = 4});
  // Directions are case-sensitive. An unknown one is reported but does not erase the picture,
  // which keeps the 4 from the show before.
  Show(p, {.source = "<TRI-up>", .kind = 4});
  EXPECT_EQ(p.shapeParam, 4);
  EXPECT_EQ(p.erased, 0);
  // The backslashes keep the question marks from forming a trigraph: two of them followed by >
  // would turn into a closing brace in language modes that still have trigraphs.
  EXPECT_EQ(Firsts(), std::vector<std::string>{"[ピクチャ表示] <TRI-?\?\?>で入力可能な?\?\?は DOWN,LEFT,RIGHT,UP のみです"});
  // A gradient that is one digit short is no keyword at all, unlike the one above with a letter in
  // it, and is refused like an unknown name.
  for (const std::string source : {"<GRADX-999-00>", "<STAR>"}) {
    Show(p, {.source = source, .kind = 4});
    EXPECT_EQ(p.erased, 1) << source;
    EXPECT_EQ(Firsts(), std::vector<std::string>{"[ピクチャ表示]対応する図形モードがありません　＞　FileName"});
  }
}

TEST_F(PictureShowTest, WindowPicturesCutTheImageThreeByThree) {
  File("skin.png", Png(24, 24));
  Game_Picture& p = Add(1);
  // With kind 4 and a file name, dx and dy are the window's size and not a cell count. They are
  // kept as given, even the 0, while the image is cut into nine pieces.
  Show(p, {.source = "skin.png", .dx = 200, .dy = 0, .flags = 0x200, .kind = 4});
  EXPECT_EQ(p.divisionHandles.size(), 9u);
  EXPECT_EQ(p.shapeKind, -1);
  EXPECT_EQ(p.divisionsX, 200);
  EXPECT_EQ(p.divisionsY, 0);
  EXPECT_EQ(p.tileEdges, 1);
  Show(p, {.source = "missing.png", .kind = 4});
  EXPECT_EQ(p.erased, 1);
}

// A window keeps its size in its division fields: a show that is refused or cannot
// load must leave it a window, or a filter cuts its copy into width x height cells.
TEST_F(PictureShowTest, AWindowStaysAWindowWhenAShowFails) {
  File("skin.png", Png(24, 24));
  // Corners are x, y pairs in the order top left, top right, bottom left, bottom right.
  const std::array<int32_t, 8> corners = {0, 0, 9, 0, 0, 9, 9, 9};
  const std::vector<std::function<void(Game_Picture&)>> failures = {
      [](Game_Picture& p) { Show(p, {.source = "a.png", .dx = 100, .dy = 100}); },
      [](Game_Picture& p) { Show(p, {.source = "missing.png"}); },
      [&](Game_Picture& p) { ShowFourCorner(p, {.source = "a.png", .dx = 100, .dy = 100}, corners); },
      [&](Game_Picture& p) { ShowFourCorner(p, {.source = "missing.png"}, corners); },
  };
  for (size_t i = 0; i < failures.size(); ++i) {
    Game_Picture& p = Add(static_cast<int32_t>(i + 1));
    // Taken as a cell count, this size would mean 2000 x 1500, or three million cells, so a lost
    // window mark shows up clearly in the checks below.
    Show(p, {.source = "skin.png", .dx = 2000, .dy = 1500, .kind = 4});
    failures[i](p);
    TakeReportedErrorsForTest();
    EXPECT_EQ(p.erased, 1) << i;
    EXPECT_EQ(p.isShape, 1) << i;
    // Counted after the failed show, so that the bound below measures the filter alone: nine cells
    // and one more image.
    const int images = platform::ImageCount();
    p.ApplyFilter({3, 0, 0, 0, 0});
    EXPECT_EQ(p.divisionHandles.size(), 9u) << i;
    EXPECT_LE(platform::ImageCount(), images + 10) << i;
  }
}

TEST_F(PictureShowTest, CutOutsFitTheCell) {
  Game_Picture& p = Add(1);
  // b.png is 30 wide, so from x 10 only 20 columns are left and the width is clipped to 20. The
  // height of 20 fits and stays. The stored source name is the bare file name without the prefix.
  Show(p, {.source = "<CUT/X10-50/Y0-20>b.png"});
  EXPECT_EQ(p.cutOut, 1);
  EXPECT_EQ(p.sourceName, "b.png");
  EXPECT_EQ(p.cutX, 10);
  EXPECT_EQ(p.cutWidth, 20);
  EXPECT_EQ(p.cutY, 0);
  EXPECT_EQ(p.cutHeight, 20);
  EXPECT_EQ(p.cellWidth, 20);
  EXPECT_EQ(p.cellHeight, 20);
  // Not at the start, or too short: a plain file name (which does not exist).
  Show(p, {.source = "x<CUT/X1-2/Y3-4>b.png"});
  EXPECT_EQ(p.erased, 1);
  Show(p, {.source = "<CUT/X1>b.png"});
  EXPECT_EQ(p.erased, 1);
  // Numbers without digits read as 0.
  Show(p, {.source = "<CUT/Xz-/Yq-9>b.png"});
  EXPECT_EQ(p.erased, 0);
  EXPECT_EQ(p.cutX, 0);
  EXPECT_EQ(p.cutWidth, 0);
  EXPECT_EQ(p.cutHeight, 9);
}

TEST_F(PictureShowTest, ScreenshotCapturesAndReloads) {
  Game_Picture& p = Add(1);
  Show(p, {.source = "<SCREENSHOT>"});
  EXPECT_EQ(p.screenshotKind, 2);
  // The capture is made within the show itself, so the request is already cleared and the picture
  // holds the captured image on return.
  EXPECT_EQ(SystemState.FullCaptureRequest, 0);
  EXPECT_EQ(p.imageHandle, SystemState.FullCaptureImage);
  const int first = p.imageHandle;
  // A new request captures again once the frame cleared its captured flag.
  SystemState.FullCaptureTaken = 0;
  Show(p, {.source = "<SCREENSHOT>"});
  EXPECT_NE(p.imageHandle, first);
  EXPECT_EQ(p.imageHandle, SystemState.FullCaptureImage);
  Show(p, {.source = "a.png"});
  EXPECT_EQ(p.screenshotKind, -1);
}

TEST_F(PictureShowTest, EveryShowStartsAMovieFromItsFirstFrame) {
  File("clip_loop.ogv", test_support::MakeTheoraMovie({.frames = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF}}));
  Game_Picture& p = Add(1);
  Show(p, {.source = "clip_loop.ogv", .dx = 2});
  // Stops the test here if the movie did not load, since the calls below need its handle.
  ASSERT_NE(p.erased, 1);
  EXPECT_EQ(p.isMovie, 1);
  EXPECT_EQ(p.movieLoop, 1);
  EXPECT_EQ(p.divisionHandles.size(), 2u);
  EXPECT_EQ(platform::GetMovieState(p.imageHandle), 1);
  // The test clock is moved by hand: 250000 microseconds is the 250 milliseconds read back, with
  // no real waiting.
  platform::testing::AdvanceClockMicroseconds(250000);
  EXPECT_EQ(platform::TellMovie(p.imageHandle), 250);
  // Showing the same source again must still rewind the movie and leave it playing.
  Show(p, {.source = "clip_loop.ogv", .dx = 2});
  EXPECT_EQ(platform::TellMovie(p.imageHandle), 0);
  EXPECT_EQ(platform::GetMovieState(p.imageHandle), 1);

  // The bytes carry an MP4 file mark but no video, so the show has to fail with one report.
  File("clip.mp4", "....ftypmp42 and no picture");
  Show(p, {.source = "clip.mp4"});
  EXPECT_EQ(p.erased, 1);
  EXPECT_EQ(TakeReportedErrorsForTest().size(), 1u);
}

TEST_F(PictureShowTest, ReleaseIsQueuedOnlyForAnotherSource) {
  Game_Picture& p = Add(7);
  Show(p, {.source = "a.png"});
  Show(p, {.source = "a.png"});
  // Showing the same file again must not queue it, or the image still in use would be released.
  EXPECT_TRUE(PictureImageCache.pendingRelease.empty());
  Show(p, {.source = "b.png"});
  EXPECT_EQ(PictureImageCache.pendingRelease, std::set<std::string>{"a.png"});
  // The number of the picture that gave the image up is remembered along with the queued name.
  EXPECT_EQ(PictureImageCache.lastEraser["a.png"], 7);
  Show(p, {.source = "a.png"});
  // Showing a.png again takes it back off the queue, while b.png, just replaced, goes on it.
  EXPECT_EQ(PictureImageCache.pendingRelease, std::set<std::string>{"b.png"});
  // Text replaces the image as well, so the file is queued and both names are emptied.
  p.ShowText(0, 0, 1, 255, 0, 0, 100, 100, 0, 0, kNeutralColour, 0, false, "t");
  EXPECT_TRUE(PictureImageCache.pendingRelease.count("a.png"));
  EXPECT_EQ(p.sourceName, "");
  EXPECT_EQ(p.loadedName, "");
}

TEST_F(PictureShowTest, FourCornerShows) {
  Game_Settings::SetValue(kSettingValueDataVersion, 311);
  Game_Picture& p = Add(1);
  Show(p, {.source = "a.png", .x = 10, .y = 10});
  // Nothing is drawn in this test, so the box is set by hand as left, right, top, bottom. The
  // relative corners are added to it: 10 + 1 and 74 + 1 give 11 and 75.
  p.drawnBox = {10, 74, 10, 42};
  ShowFourCorner(p, {.source = "a.png", .zoomX = 50, .angle = 30, .relative = true}, {1, 0, 1, 0, 1, 0, 1, 0});
  EXPECT_EQ(p.fourCorner, 1);
  EXPECT_EQ(p.cornerXTarget, (std::array<double, 4>{11, 75, 11, 75}));
  EXPECT_EQ(p.cornerYTarget, (std::array<double, 4>{10, 10, 42, 42}));
  EXPECT_EQ(p.zoomXTarget, 50);
  EXPECT_EQ(p.angleTarget, 30);

  // From data version 312 a four-corner show ignores the given zoom and angle and uses 100 and 0;
  // at 311 they were still taken over.
  Game_Settings::SetValue(kSettingValueDataVersion, 312);
  ShowFourCorner(p, {.source = "a.png", .zoomX = 50, .angle = 30}, {0, 0, 9, 0, 0, 9, 9, 9});
  EXPECT_EQ(p.zoomXTarget, 100);
  EXPECT_EQ(p.angleTarget, 0);

  // The same source keeps the form: the corners' centre moves to the point.
  Show(p, {.source = "a.png", .x = 100, .y = 100});
  EXPECT_EQ(p.fourCorner, 1);
  // The old corners 0 and 9 have their centre at 4.5. Moving it to 100 gives 95.5 and 104.5, which
  // are rounded to 96 and 105.
  EXPECT_EQ(p.cornerXTarget, (std::array<double, 4>{96, 105, 96, 105}));
  // Another source leaves it, at the corners' centre.
  Show(p, {.source = "b.png", .x = 100, .y = 100});
  EXPECT_EQ(p.fourCorner, 0);
  // The centre of the rounded corners, (96 + 105) / 2, and not the 100 asked for before.
  EXPECT_DOUBLE_EQ(p.xStart, 100.5);
  EXPECT_EQ(p.xTarget, 100);
  // A four-corner show of another file stays in the form.
  ShowFourCorner(p, {.source = "a.png"}, {0, 0, 9, 0, 0, 9, 9, 9});
  ShowFourCorner(p, {.source = "b.png"}, {0, 0, 9, 0, 0, 9, 9, 9});
  EXPECT_EQ(p.fourCorner, 1);
  EXPECT_TRUE(PictureImageCache.pendingRelease.count("a.png"));
}

TEST_F(PictureShowTest, EraseAtOnceAndDuringAFade) {
  Game_Picture& p = Add(2);
  Show(p, {.source = "a.png"});
  // The colour is packed with red highest. 100 is neutral in each part, so 200, 100 and 0 become
  // 255, 0 and -255.
  p.Erase(60, 0, 200 * 65536 + 100 * 256 + 0);
  EXPECT_EQ(p.erasing, 1);
  EXPECT_EQ(p.erased, 0);
  EXPECT_EQ(p.colourTarget, (std::array<int32_t, 3>{255, 0, -255}));
  EXPECT_EQ(p.colourStart, (std::array<int32_t, 3>{0, 0, 0}));
  // Stands for 20 frames of the fade having passed, so that a restarted fade would be noticed.
  p.remainingFrames = 40;
  // While a fade to erase is running, further erases are ignored, both a shorter one and one that
  // would act at once.
  p.Erase(30, 0, Game_Picture::kKeepColour);
  p.Erase(0, 0, Game_Picture::kKeepColour);
  EXPECT_EQ(p.remainingFrames, 40);
  EXPECT_EQ(p.durationFrames, 60);
  EXPECT_EQ(p.erased, 0);

  Game_Picture& q = Add(3);
  Show(q, {.source = "a.png"});
  // The filter gives the picture a private screen, so the erase has something of its own to free.
  q.ApplyFilter({3, 0, 0, 0, 0});
  ASSERT_NE(q.privateScreen, -1);
  q.Erase(0, 0, Game_Picture::kKeepColour);
  EXPECT_EQ(q.erased, 1);
  EXPECT_EQ(q.imageHandle, 0);
  EXPECT_EQ(q.privateScreen, -1);
  EXPECT_TRUE(PictureImageCache.pendingRelease.empty()) << "the update finishes the erase";
  // Called directly in place of the update: only this step hides the picture and queues its file
  // for release.
  q.FinishErase();
  EXPECT_EQ(q.hidden, 1);
  EXPECT_EQ(PictureImageCache.pendingRelease, std::set<std::string>{"a.png"});
  EXPECT_EQ(PictureImageCache.lastEraser["a.png"], 3);
}

// A delay other than 0 stores the command instead of running it. Each command gets its own delay,
// 1 to 7, so that no two rows can be mixed up.
TEST_F(PictureShowTest, QueuedForms) {
  Game_Picture p;
  p.number = 5;
  Show(p, {.source = "a.png", .dx = 2, .dy = 3, .x = 4, .y = 5, .pattern = 6, .opacity = 7, .flags = 8, .duration = 9,
           .zoomX = 10, .zoomY = 11, .angle = 12, .anchor = 13, .colour = 14, .delay = 3, .relative = true});
  Show(p, {.source = "<SQUARE>", .delay = 1, .kind = 4});
  p.ShowText(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 2, false, "txt");
  p.Move(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 4, true);
  p.Erase(20, 5, 30);
  ShowFourCorner(p, {.source = "b.png", .delay = 6}, {1, 2, 3, 4, 5, 6, 7, 8});
  p.MoveFourCorner({1, 2, 3, 4, 5, 6, 7, 8}, 9, 10, 11, 12, 13, 14, 15, 16, 7, false);
  EXPECT_EQ(p.hidden, 1) << "nothing but the queue changes";
  EXPECT_EQ(p.sourceName, "");
  // Each row starts with the delay and then the command's number: 0 image, 1 text, 2 move, 3
  // erase, 4 shape or window, 5 four-corner show, 6 four-corner move. The arguments follow in call
  // order without the delay; except for erase, the relative flag comes last.
  const std::vector<std::vector<int32_t>> expected = {
      {3, 0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 1},
      {1, 4, 1, 1, 0, 0, 1, 255, 0, 0, 100, 100, 0, 0, kNeutralColour, 0},
      {2, 1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0},
      {4, 2, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 1},
      {5, 3, 20, 30},
      {6, 5, 1, 1, 1, 2, 3, 4, 5, 6, 7, 8, 1, 255, 0, 0, 100, 100, 0, 0, kNeutralColour, 0},
      {7, 6, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 0},
  };
  EXPECT_EQ(p.delayedArgs, expected);
  // Runs parallel to the rows above, so commands without text still add an empty entry to keep the
  // indexes matching.
  const std::vector<std::vector<std::string>> texts = {{"a.png"}, {"<SQUARE>"}, {"txt"}, {""}, {""}, {"b.png"}, {""}};
  EXPECT_EQ(p.delayedTexts, texts);
}

}  // namespace
}  // namespace picture_test
