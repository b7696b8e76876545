// The real program, headless, on the demo game: the hero walks up onto the field's
// door and opens it; the screenshots taken every 30 frames show the field, the white
// flash, the view scrolled right in the hall, and at the end the hall with the banner
// picture slid in.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/internal/image_codecs.h"
#include "support/demo_game_writer.h"
#include "support/demo_map_writer.h"
#include "support/temp_folder.h"

namespace {

using platform::internal::DecodedImage;
using namespace testsupport;

constexpr int kFrames = 450;
constexpr int kEvery = 30;
constexpr int kT = 32;

struct Rgb {
  int r, g, b;
};

Rgb At(const DecodedImage& image, int x, int y) {
  const uint32_t p = image.pixels[static_cast<size_t>(y * image.width + x)];
  return {static_cast<int>(p >> 16 & 0xFF), static_cast<int>(p >> 8 & 0xFF), static_cast<int>(p & 0xFF)};
}
bool Near(Rgb a, uint32_t argb) {
  return std::abs(a.r - static_cast<int>(argb >> 16 & 0xFF)) <= 8 &&
         std::abs(a.g - static_cast<int>(argb >> 8 & 0xFF)) <= 8 && std::abs(a.b - static_cast<int>(argb & 0xFF)) <= 8;
}
// The far view's purple (blue above red, unlike the banner), which only the field shows.
bool ShowsFarView(const DecodedImage& image) {
  for (int y = 0; y < 4 * kT; y += 4) {
    for (int x = 0; x < image.width; x += 4) {
      const Rgb p = At(image, x, y);
      if (p.r > p.g + 60 && p.b > p.r) return true;
    }
  }
  return false;
}

TEST(DemoDoorEndToEnd, FieldFlashScrollAndBannerShowInTheScreenshots) {
  const char* bin = std::getenv("GAME_BINARY_DIR");
  if (!bin) GTEST_SKIP() << "GAME_BINARY_DIR not set";
  test_support::TempFolder folder;
  ASSERT_TRUE(WriteDemoGame(folder.path()));
  std::filesystem::create_directories(folder / "shots");
  // Up until the wall stops the hero on the door, then the decide key.
  folder.Write("input.txt", "5 key 200 down\n140 key 200 up\n150 key 44 down\n153 key 44 up\n");
  const std::string command = "cd " + folder.path() +
                              " && ZELT_VIDEO=headless ZELT_AUDIO=null ZELT_CLOCK=frames ZELT_EXIT_AFTER_FRAMES=" +
                              std::to_string(kFrames) + " ZELT_INPUT=" + (folder / "input.txt") +
                              " ZELT_SCREENSHOT_EVERY=" + std::to_string(kEvery) + " ZELT_SCREENSHOT_DIR=" +
                              (folder / "shots") + " timeout 120 " + bin + "/Game --game " + folder.path() + " > " +
                              (folder / "log.txt") + " 2>&1";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status)) << folder.Read("log.txt");
  ASSERT_EQ(WEXITSTATUS(status), 0) << folder.Read("log.txt");
  EXPECT_EQ(folder.Read("Game_ErrorLog.txt"), "");

  std::vector<DecodedImage> shots;
  for (int frame = kEvery; frame <= kFrames; frame += kEvery) {
    char name[32];
    std::snprintf(name, sizeof name, "shots/frame_%06d.png", frame);
    const std::string png = folder.Read(name);
    DecodedImage image;
    ASSERT_TRUE(platform::internal::DecodePng(reinterpret_cast<const uint8_t*>(png.data()), png.size(), &image)) << name;
    ASSERT_EQ(image.width, 640);
    shots.push_back(std::move(image));
  }
  const DecodedImage& last = shots.back();
  EXPECT_TRUE(ShowsFarView(shots.front()));
  EXPECT_FALSE(ShowsFarView(last));
  // The banner stands at its place: its border colour and its pale inside.
  EXPECT_TRUE(Near(At(last, kDemoBannerX + 2, kDemoBannerY + 2), kDemoBannerColour));
  EXPECT_TRUE(Near(At(last, kDemoBannerX + kDemoBannerWidth / 2, kDemoBannerY + kDemoBannerHeight / 2), 0xFFFFF0F8));

  // A screenshot during the flash is brighter than the same view afterwards.
  bool flashed = false;
  // A screenshot while the view rests four tiles to the right shows the last view's
  // row shifted left by that much.
  bool scrolled = false;
  const int shift = kDemoHallScrollTiles * kT;
  const int row = 13 * kT + kT / 2;
  for (const DecodedImage& shot : shots) {
    if (At(shot, 600, row).r >= At(last, 600, row).r + 40) flashed = true;
    bool same = true;
    for (int x = 0; x + shift < shot.width && same; ++x) {
      const Rgb a = At(shot, x, row), b = At(last, x + shift, row);
      same = a.r == b.r && a.g == b.g && a.b == b.b;
    }
    scrolled = scrolled || same;
  }
  EXPECT_TRUE(flashed);
  EXPECT_TRUE(scrolled);
}

}  // namespace
