// Pictures through a graphics restore: a frame of every kind of picture looks the same
// after a device restore and after a screen-mode change, handles kept or renewed, and
// no image is lost or leaked.
#include <cstdio>
#include <string>
#include <vector>

#include "base/start_up_values.h"
#include "data/game_settings.h"
#include "picture_command_args.h"
#include "picture_fixture.h"
#include "pictures/graphics_restore.h"

namespace picture_test {
namespace {

constexpr int32_t kTileEdges = 0x200;
constexpr int kWidth = 160, kHeight = 120;

// Blocks 2 wide and 3 high alternate in both directions, so a shift by a pixel changes the frame.
// The pixel at (0, 0) has colour b; two equal colours give a plain fill.
std::string Stripes(int width, int height, uint32_t a, uint32_t b) {
  std::vector<uint32_t> pixels;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) pixels.push_back((x / 2 + y / 3) % 2 ? a : b);
  return test_support::PngFile(pixels, width, height);
}

// Draws the whole picture list onto a private screen, puts the graphics through a restore and
// compares the frames pixel by pixel. OnDeviceRestore keeps the image handles and fills them
// again, while RestoreGraphics renews them, so the pictures have to take over new handles for
// files and divided cells. ShowEveryKind takes the captures first, since two of its pictures show
// them. The global screen size and the version are saved when the fixture is constructed and put
// back in TearDown.
class PictureReloadTest : public PictureTest {
 protected:
  void SetUp() override {
    PictureTest::SetUp();
    Game_Settings::SetValue(kSettingValueDataVersion, 300);
    ScreenWidth = kWidth;
    ScreenHeight = kHeight;
    platform::SetScreenMode(kWidth, kHeight);
    screen_ = platform::MakeScreen(kWidth, kHeight, false);
  }
  void TearDown() override {
    Game_Settings::SetValue(kSettingValueDataVersion, version_);
    ScreenWidth = width_;
    ScreenHeight = height_;
    PictureTest::TearDown();
  }

  // The pictures drawn on a fixed background.
  std::vector<uint32_t> Frame() {
    platform::SetDrawTarget(screen_);
    platform::SetBlendMode(platform::kBlendNone, 255);
    platform::DrawBox(0, 0, kWidth, kHeight, 0xFF405060u, true);
    PictureList.DrawLayer(0);
    return platform::testing::ReadImagePixels(screen_);
  }

  // A capture taken from a back screen with something on it.
  void TakeCaptures() {
    platform::SetDrawTarget(platform::kBackScreen);
    platform::DrawBox(0, 0, kWidth / 2, kHeight, 0xFF20C040u, true);
    SystemState.CaptureScreen(Game_SystemState::kCaptureMapLayer);
  }

  // One picture of each kind.
  void ShowEveryKind() {
    File("a.png", Stripes(12, 10, 0xFFE03030u, 0xFF3030E0u));
    File("cells.png", Stripes(16, 16, 0xFFE0E030u, 0xFF30E0E0u));
    File("window.png", Stripes(9, 9, 0xFFF08020u, 0xFF8040C0u));
    TakeCaptures();
    Show(Add(1), {.source = "a.png", .x = 2, .y = 2});
    // The 16 x 16 file is divided two by two into cells of 8 x 8, and pattern 3 picks one of the
    // four.
    Show(Add(2), {.source = "cells.png", .dx = 2, .dy = 2, .x = 20, .y = 2, .pattern = 3});
    Show(Add(3), {.source = "window.png", .dx = 30, .dy = 24, .x = 40, .y = 2, .flags = kTileEdges, .kind = 4});
    Show(Add(4), {.source = "<CUT/X2-10/Y1-8>cells.png", .x = 80, .y = 2});
    Game_Picture& filtered = Add(5);
    Show(filtered, {.source = "a.png", .x = 100, .y = 2});
    // Each entry goes into the list and onto the image, so the two agree before the restore.
    for (const std::vector<int32_t>& entry : {std::vector<int32_t>{3, 0, 0, 0, 0}, {1, 120, 60, 10, 0}}) {
      filtered.filters.push_back(entry);
      filtered.ApplyFilter(entry);
    }
    Show(Add(6), {.source = "<SQUARE>", .dx = 10, .dy = 8, .x = 2, .y = 40, .kind = 4});
    Show(Add(7), {.source = "<GRADX-900-039>", .dx = 30, .dy = 12, .x = 20, .y = 40, .kind = 4});
    Add(8).ShowText(60, 40, 1, 255, 0, 0, 100, 100, 0, 0, kNeutralColour, 0, false, "Hi");
    Show(Add(9), {.source = "<SCREENSHOT>", .x = 0, .y = 60, .zoomX = 25, .zoomY = 25});
    Show(Add(10), {.source = "<MAP_SCREENSHOT>", .x = 60, .y = 60, .zoomX = 25, .zoomY = 25});
    // A kind that failed to load would look the same before and after, so each must be visible
    // first.
    for (int n = 1; n <= 10; ++n) ASSERT_EQ(At(n).hidden, 0) << n;
    ASSERT_NE(At(5).privateScreen, -1);
    ASSERT_EQ(At(4).cutOut, 1);
  }

  int screen_ = -1;
  int16_t version_ = Game_Settings::GetValue(kSettingValueDataVersion);
  int32_t width_ = ScreenWidth, height_ = ScreenHeight;
};

TEST_F(PictureReloadTest, EveryKindLooksTheSameAfterEitherRestore) {
  ShowEveryKind();
  const std::vector<uint32_t> before = Frame();
  // Pixel (4, 4) lies in picture 1, and (4, 64) in the capture shown from (0, 60) at 40 x 30.
  ASSERT_NE(before[size_t(4 * kWidth + 4)], 0xFF405060u);
  ASSERT_NE(before[size_t(64 * kWidth + 4)], 0xFF405060u);  // the whole-screen capture
  const int32_t file_image = At(1).imageHandle, divided_cell = At(2).divisionHandles[2];
  const int32_t private_copy = At(5).privateScreen;

  OnDeviceRestore();
  EXPECT_EQ(Frame(), before);
  EXPECT_EQ(At(1).imageHandle, file_image);
  EXPECT_EQ(At(2).divisionHandles[2], divided_cell);
  EXPECT_EQ(At(5).privateScreen, private_copy);

  RestoreGraphics();
  EXPECT_EQ(Frame(), before);
  EXPECT_NE(At(1).imageHandle, file_image);
  EXPECT_NE(At(2).divisionHandles[2], divided_cell);
  EXPECT_NE(At(5).privateScreen, -1);
  EXPECT_EQ(At(4).cellWidth, 8);

  // Counted after one round of both restores, so images made once do not count as a leak.
  const int images = platform::ImageCount();
  for (int i = 0; i < 5; ++i) {
    RestoreGraphics();
    OnDeviceRestore();
  }
  EXPECT_EQ(platform::ImageCount(), images);
  EXPECT_EQ(Frame(), before);
}

TEST_F(PictureReloadTest, MoviesResumeAtTheirPosition) {
  Add(1, "m.ogv");
  Add(2, "s.png");
  // A position of 5000 asks for a restart after the reload, -1 does not. The flags are cleared for
  // each mode, so the first round cannot answer for the second.
  At(1).moviePosition = 5000;
  At(2).moviePosition = -1;
  for (int32_t mode : {0, 1}) {
    At(1).movieRestart = At(2).movieRestart = 0;
    PictureList.ReloadAll(mode);
    EXPECT_EQ(At(1).movieRestart, 1);
    EXPECT_EQ(At(2).movieRestart, 0);
  }
}

TEST_F(PictureReloadTest, AVanishedFileDrawsNothingAndAChangedOneShows) {
  File("a.png", Stripes(12, 10, 0xFFE03030u, 0xFFE03030u));
  Show(Add(1), {.source = "a.png", .x = 2, .y = 2});
  // This is the screen with the picture hidden; the flag goes back at once, so the later frames
  // test the image itself.
  const std::vector<uint32_t> empty = [&] {
    PictureList.records[0].hidden = 1;
    std::vector<uint32_t> frame = Frame();
    PictureList.records[0].hidden = 0;
    return frame;
  }();
  // The new file has another colour under the same name. A restore that refilled from memory would
  // still show red.
  File("a.png", Stripes(12, 10, 0xFF30E030u, 0xFF30E030u));
  OnDeviceRestore();
  EXPECT_EQ(Frame()[size_t(4 * kWidth + 4)], 0xFF30E030u);

  std::remove((folder_ / (DataFolder + "a.png")).c_str());
  // Drops older reports, so the empty list below speaks for RestoreGraphics alone: a file gone at
  // that point is not reported.
  TakeReportedErrorsForTest();
  RestoreGraphics();
  EXPECT_EQ(Frame(), empty);
  EXPECT_TRUE(TakeReportedErrorsForTest().empty());
}

}  // namespace
}  // namespace picture_test
