// Captures, flips, saved files, the draw log and sampled drawing.
#include <cmath>

#include "graphics_fixture.h"
#include "platform/files.h"
#include "platform/internal/kit_state.h"
#include "platform/presentation.h"
#include "platform/system.h"
#include "support/temp_folder.h"

namespace graphics_test {
namespace {

using platform::testing::ReadBackScreenPixels;
using platform::testing::ReadImagePixels;

TEST_F(GraphicsTest, CaptureCopiesARectangleOfTheTarget) {
  int image = CodedImage();
  platform::DrawImage(10, 20, image, false);  // onto the back screen
  int into = platform::MakeImage(3, 3);
  // The rectangle hangs past the image: only what fits is copied.
  ASSERT_EQ(platform::CaptureToImage(11, 21, 15, 25, into), 0);
  std::vector<uint32_t> got = ReadImagePixels(into);
  // The image was drawn at (10, 20) and the capture starts at (11, 21), so pixel 0 is source pixel
  // (1, 1). Index 8 is (2, 2) of the 3x3 image and holds source pixel (3, 3).
  EXPECT_EQ(got[0], Coded(1, 1));
  EXPECT_EQ(got[8], Coded(3, 3));
  EXPECT_EQ(platform::CaptureToImage(0, 0, 4, 4, -1), -1);
  // A rectangle wholly off the target is an error, as an invalid image handle is, while one that
  // only partly fits still succeeds.
  EXPECT_EQ(platform::CaptureToImage(5000, 5000, 6000, 6000, into), -1);

  // A capture from a screen with alpha into an image without alpha stays opaque.
  int glassy = platform::MakeScreen(2, 1, true);
  platform::SetDrawTarget(glassy);
  // Nothing has been drawn on the new screen, so its colour reads as black. Only the alpha byte is
  // filled in: FF, not the screen's own 00.
  platform::CaptureToImage(0, 0, 2, 1, into);
  EXPECT_EQ(ReadImagePixels(into)[0], 0xFF000000u);
}

TEST_F(GraphicsTest, FlipPresentsWhatWasDrawnAndTheBackScreenFollowsModeChanges) {
  platform::DrawBox(0, 0, 2, 2, platform::ColorOf(10, 20, 30), true);
  ASSERT_EQ(platform::ScreenFlip(), 0);
  const std::vector<uint32_t>& shown = platform::testing::LastPresentedFrame();
  ASSERT_FALSE(shown.empty());
  // Pixels read as alpha, red, green, blue from the top byte down: 10, 20, 30 are 0A, 14, 1E.
  EXPECT_EQ(shown[0], 0xFF0A141Eu);
  EXPECT_EQ(shown, ReadBackScreenPixels());

  int old_w = platform::ScreenWidth(), old_h = platform::ScreenHeight();
  ASSERT_EQ(platform::SetScreenMode(64, 48), 0);
  // Right and bottom edges are exclusive, so this box ends at pixel (63, 47). That is index 47 *
  // 64 + 63 = 3071, the last of the resized back screen's 3072 pixels.
  platform::DrawBox(60, 40, 64, 48, platform::ColorOf(255, 255, 255), true);
  std::vector<uint32_t> back = ReadBackScreenPixels();
  ASSERT_EQ(back.size(), 64u * 48u);
  EXPECT_EQ(back[47 * 64 + 63], 0xFFFFFFFFu);
  platform::SetScreenMode(old_w, old_h);
}

TEST_F(GraphicsTest, ExitScreenshotShowsWhatWasDrawn) {
  test_support::TempFolder folder;
  platform::DrawBox(0, 0, 3, 3, platform::ColorOf(0, 200, 100), true);
  platform::ScreenFlip();
  platform::internal::Harness().screenshot_path = folder / "exit.png";
  platform::internal::WriteExitScreenshot();
  // The path is shared harness state; clearing it keeps a later exit screenshot from being aimed
  // at this test's temporary folder.
  platform::internal::Harness().screenshot_path.clear();
  int shot = platform::LoadImage(folder / "exit.png");
  ASSERT_GT(shot, 0);
  EXPECT_EQ(ReadImagePixels(shot)[0], 0xFF00C864u);
  EXPECT_EQ(ReadImagePixels(shot), ReadBackScreenPixels());
}

TEST_F(GraphicsTest, SavedPngReadsBackTheSamePixels) {
  test_support::TempFolder folder;
  int screen = platform::MakeScreen(4, 2, true);
  platform::SetDrawTarget(screen);
  platform::DrawBox(0, 0, 2, 2, platform::ColorOf(200, 100, 50), true);
  // The left half is opaque and this blend leaves the right half translucent, so the file has to
  // carry both kinds of pixel.
  platform::SetBlendMode(platform::kBlendAlpha, 128);
  platform::DrawBox(2, 0, 4, 2, platform::ColorOf(255, 0, 255), true);
  ASSERT_EQ(platform::SaveScreenPng(0, 0, 4, 2, folder / "shot.png"), 0);
  int back = platform::LoadImage(folder / "shot.png");
  ASSERT_GT(back, 0);
  std::vector<uint32_t> want = ReadImagePixels(screen), got = ReadImagePixels(back);
  ASSERT_EQ(got.size(), want.size());
  // Files hold straight colour: translucent pixels may round by one.
  for (size_t i = 0; i < got.size(); ++i) EXPECT_TRUE(Near(got[i], want[i], 1)) << i;

  // The back screen saves opaque, JPEG too; a rectangle outside the target fails.
  platform::SetDrawTarget(platform::kBackScreen);
  // Target and blend mode stay set until changed. Without these two resets the next box would be
  // drawn half-strength onto the small alpha screen.
  platform::SetBlendMode(platform::kBlendNone, 255);
  platform::DrawBox(0, 0, 8, 8, platform::ColorOf(40, 80, 160), true);
  // The corners are given in reverse: the order does not matter, and the file still comes out 8x8.
  ASSERT_EQ(platform::SaveScreenJpeg(8, 8, 0, 0, folder / "shot.jpg"), 0);
  int jpeg = platform::LoadImage(folder / "shot.jpg");
  ASSERT_GT(jpeg, 0);
  int w = 0, h = 0;
  platform::GetImageSize(jpeg, &w, &h);
  EXPECT_EQ(std::pair(w, h), std::pair(8, 8));
  // Index 27 is pixel (3, 3), well inside the box, and 28, 50, A0 are 40, 80, 160. JPEG is lossy,
  // hence the tolerance of 3.
  EXPECT_TRUE(Near(ReadImagePixels(jpeg)[27], 0xFF2850A0u, 3));
  EXPECT_EQ(platform::SaveScreenPng(-50, -50, -10, -10, folder / "none.png"), -1);
  // Saving does not create missing folders; it fails.
  EXPECT_EQ(platform::SaveScreenPng(0, 0, 4, 4, folder / "no/such/folder.png"), -1);
}

TEST_F(GraphicsTest, ScreenshotsMatchFolderNamesInAnyLetterCase) {
  test_support::TempFolder folder;
  platform::CreateFolder(folder / "Shots");
  const std::string before = platform::GetCurrentFolder();
  // The names below are relative, so they resolve through the current folder. That is
  // process-wide, and the checks before it is restored are EXPECTs so that a failure cannot skip
  // the restore.
  platform::SetCurrentFolder(folder.path());
  EXPECT_EQ(platform::SaveScreenPng(0, 0, 4, 4, "shots/a.png"), 0);
  EXPECT_EQ(platform::SaveScreenJpeg(0, 0, 4, 4, "SHOTS/b.jpg"), 0);
  platform::SetCurrentFolder(before);
  // Loading by the exact spelling shows that both files landed in the existing "Shots" folder and
  // not in new ones named "shots" or "SHOTS".
  EXPECT_GT(platform::LoadImage(folder / "Shots/a.png"), 0);
  EXPECT_GT(platform::LoadImage(folder / "Shots/b.jpg"), 0);
}

TEST_F(GraphicsTest, DrawLogRecordsCallsWithTheirContext) {
  int image = CodedImage();
  platform::testing::StartDrawLog();
  platform::SetBlendMode(platform::kBlendAdd, 77);
  platform::SetDrawBrightness(1, 2, 3);
  platform::SetDrawMode(2);
  platform::DrawImageStretched(0, 0, 8, 8, image, true);
  platform::SetUseMask(true);
  platform::DrawLine(1, 2, 3, 4, 0xFF00FF00u, 2);
  platform::testing::StopDrawLog();
  platform::DrawBox(0, 0, 1, 1, 0xFFFFFFFFu, true);  // not recorded
  std::vector<platform::testing::DrawLogEntry> log = platform::testing::TakeDrawLog();
  // Only drawing calls make entries. The four setting calls show up solely through the context
  // stored with each draw.
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].operation, "DrawImageStretched");
  EXPECT_EQ(log[0].args, (std::vector<double>{0, 0, 8, 8, double(image), 1}));
  EXPECT_EQ(log[0].context.blend_mode, platform::kBlendAdd);
  EXPECT_EQ(log[0].context.blend_param, 77);
  EXPECT_EQ(log[0].context.bright_blue, 3);
  EXPECT_EQ(log[0].context.draw_mode, platform::kDrawBilinear);
  // The context is a snapshot taken at the call: the mask was switched on after the first draw, so
  // only the second entry shows it.
  EXPECT_FALSE(log[0].context.use_mask);
  EXPECT_EQ(log[1].operation, "DrawLine");
  EXPECT_TRUE(log[1].context.use_mask);
  EXPECT_EQ(log[1].context.target, platform::kBackScreen);
}

// Sampled results may differ by one between pixman's SIMD paths.
TEST_F(GraphicsTest, BilinearModeBlendsNeighbours) {
  int image = ImageOf({0xFF000000u, 0xFFFFFFFFu}, 2, 1, false);
  int canvas = platform::MakeScreen(4, 1, false);
  platform::SetDrawTarget(canvas);
  platform::SetDrawMode(platform::kDrawBilinear);
  platform::DrawImageStretched(0, 0, 4, 1, image, false);
  std::vector<uint32_t> got = ReadImagePixels(canvas);
  // Samples at 0.25, 0.75, 1.25, 1.75 of a 2-pixel image whose edges are padded.
  const uint32_t want[] = {0xFF000000u, 0xFF404040u, 0xFFBFBFBFu, 0xFFFFFFFFu};
  // Pixel centres lie at 0.5 and 1.5, so 0.75 is a quarter of the way from black to white: 255 / 4
  // is about 64, or 40 hex. Likewise 1.25 gives about 191, or BF. The outer samples lie beyond the
  // centres and keep the edge colours.
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(Near(got[i], want[i], 1)) << i;

  // Nearest mode takes whole pixels: 0.25 and 0.75 fall in the first, 1.25 and 1.75 in the second.
  // Nothing is mixed, so the comparison can be exact.
  platform::SetDrawMode(platform::kDrawNearest);
  platform::DrawImageStretched(0, 0, 4, 1, image, false);
  EXPECT_EQ(ReadImagePixels(canvas),
            std::vector<uint32_t>({0xFF000000u, 0xFF000000u, 0xFFFFFFFFu, 0xFFFFFFFFu}));
}

}  // namespace
}  // namespace graphics_test
