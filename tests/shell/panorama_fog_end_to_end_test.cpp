// The real program, headless, on the demo game: the far view shows through the cells
// without tiles, the fog tints the floor, and the patrolling guard walks under it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/internal/image_codecs.h"
#include "support/demo_game_writer.h"
#include "support/demo_map_writer.h"
#include "support/temp_folder.h"

namespace {

using platform::internal::DecodedImage;

struct Rgb {
  int r, g, b;
};

Rgb At(const DecodedImage& image, int x, int y) {
  const uint32_t p = image.pixels[static_cast<size_t>(y * image.width + x)];
  return {static_cast<int>(p >> 16 & 0xFF), static_cast<int>(p >> 8 & 0xFF), static_cast<int>(p & 0xFF)};
}

// The map scrolls 16 pixels right to centre the hero and not at all down.
constexpr int kScrollX = 16;
constexpr int kT = 32;

class PanoramaFogEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* bin = std::getenv("GAME_BINARY_DIR");
    if (!bin) GTEST_SKIP() << "GAME_BINARY_DIR not set";
    ASSERT_TRUE(testsupport::WriteDemoGame(folder_.path()));
    std::filesystem::create_directories(folder_ / "shots");
    const std::string command = "cd " + folder_.path() +
                                " && ZELT_VIDEO=headless ZELT_AUDIO=null ZELT_CLOCK=frames "
                                "ZELT_EXIT_AFTER_FRAMES=130 ZELT_SCREENSHOT_EVERY=60 ZELT_SCREENSHOT_DIR=" +
                                (folder_ / "shots") + " timeout 120 " + bin + "/Game --game " + folder_.path() +
                                " > " + (folder_ / "log.txt") + " 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << folder_.Read("log.txt");
    ASSERT_EQ(WEXITSTATUS(status), 0) << folder_.Read("log.txt");
    for (int i = 0; i < 2; ++i) {
      const std::string png = folder_.Read(i == 0 ? "shots/frame_000060.png" : "shots/frame_000120.png");
      ASSERT_TRUE(platform::internal::DecodePng(reinterpret_cast<const uint8_t*>(png.data()), png.size(), &frames_[i]))
          << folder_.Read("log.txt");
      ASSERT_EQ(frames_[i].width, 640);
      ASSERT_EQ(frames_[i].height, 480);
    }
    EXPECT_EQ(folder_.Read("Game_ErrorLog.txt"), "");
  }

  test_support::TempFolder folder_;
  DecodedImage frames_[2];
};

TEST_F(PanoramaFogEndToEnd, FarViewFogAndPatrolShowInTheFrames) {
  using namespace testsupport;
  const Rgb purple{static_cast<int>(kDemoPanoramaColour >> 16 & 0xFF), static_cast<int>(kDemoPanoramaColour >> 8 & 0xFF),
                   static_cast<int>(kDemoPanoramaColour & 0xFF)};
  const Rgb fog{static_cast<int>(kDemoFogColour >> 16 & 0xFF), static_cast<int>(kDemoFogColour >> 8 & 0xFF),
                static_cast<int>(kDemoFogColour & 0xFF)};
  const Rgb grass{0x4C, 0xA6, 0x4C};
  for (const DecodedImage& frame : frames_) {
    // The far view's hue, green well below red and blue, in every tileless cell.
    for (int column = kDemoHoleFirstColumn; column <= kDemoHoleLastColumn; ++column) {
      for (int row = kDemoHoleFirstRow; row <= kDemoHoleLastRow; ++row) {
        const Rgb p = At(frame, column * kT + kT / 2 - kScrollX, row * kT + kT / 2);
        SCOPED_TRACE(testing::Message() << column << "," << row << ": " << p.r << " " << p.g << " " << p.b);
        EXPECT_GT(p.r, p.g + 60);
        EXPECT_GT(p.b, p.g + 60);
        EXPECT_GE(p.r, purple.r - 8);
      }
    }
    // A floor pixel of tile (2, 11) away from the grass's specks, moved from the
    // grass colour toward the fog's in every channel.
    const Rgb floor = At(frame, 2 * kT + 24 - kScrollX, 11 * kT + 28);
    SCOPED_TRACE(testing::Message() << "floor " << floor.r << " " << floor.g << " " << floor.b);
    EXPECT_GT(floor.r, grass.r);
    EXPECT_LT(floor.r, fog.r);
    EXPECT_GT(floor.g, grass.g);
    EXPECT_LT(floor.g, fog.g);
    EXPECT_GT(floor.b, grass.b);
    EXPECT_LT(floor.b, fog.b);
  }
  // The fog's alpha changes only down the image, so sideways drift leaves every pixel
  // as it was: in the guard's row only the guard differs between the frames, at its
  // place in each, which together span more than one sprite's width.
  const int top = kDemoPatrolY * kT, bottom = top + kT;
  int left = 640, right = -1;
  for (int y = top; y < bottom; ++y) {
    for (int x = 0; x < 320; ++x) {
      const Rgb a = At(frames_[0], x, y), b = At(frames_[1], x, y);
      if (a.r == b.r && a.g == b.g && a.b == b.b) continue;
      left = std::min(left, x);
      right = std::max(right, x);
    }
  }
  ASSERT_GE(right, 0) << "the guard did not move";
  EXPECT_GT(right - left + 1, kT);
  EXPECT_LT(right - left + 1, kT + kDemoPatrolSteps * kT / 2);
  EXPECT_LT(left, kDemoPatrolX * kT + kT);
}

}  // namespace
