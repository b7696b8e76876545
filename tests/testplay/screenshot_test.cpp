// PrintScreen: the file, its name and contents, and the band that names it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogue/localize.h"
#include "platform/files.h"
#include "platform/fonts_testing.h"
#include "platform/graphics.h"
#include "platform/graphics_testing.h"
#include "platform/testing.h"
#include "testplay/function_key_fixture.h"

namespace testplay_test {
namespace {

// Fixes the clock and a 640 by 480 screen, presses PrintScreen and checks what comes out: the
// image file, the lines drawn and the box behind them. Shoot puts one key press between starting
// and taking the text and draw logs, so a test sets folder, scale or tile size first and compares
// the returned Drawn afterwards. The expected name follows from the time set in SetUp: month 3 and
// day 5 join as 0305, and 9, 5 and 30 become 09_05_30.
constexpr const char* kName = "ScreenShot_2024_0305_09_05_30.png";

class ScreenshotTest : public FunctionKeyTest {
 protected:
  void SetUp() override {
    FunctionKeyTest::SetUp();
    platform::testing::SetLocalDateTime(platform::LocalDateTime{2024, 3, 5, 9, 5, 30});
    ScreenWidth = 640;
    ScreenHeight = 480;
    platform::SetScreenMode(640, 480);
  }
  void TearDown() override {
    platform::testing::SetLocalDateTime(std::nullopt);
    platform::testing::StopTextLog();
    ScreenScale = 1;
    TileSize = 32;
    FunctionKeyTest::TearDown();
  }

  // The texts drawn and the band's box while the key is handled.
  struct Drawn {
    std::vector<platform::testing::DrawnText> texts;
    std::vector<double> band;
  };
  static Drawn Shoot() {
    platform::testing::StartTextLog();
    platform::testing::StartDrawLog();
    Press({key::kPrintScreen});
    Drawn d;
    d.texts = platform::testing::TakeTextLog();
    for (const auto& e : platform::testing::TakeDrawLog()) {
      // The band is recognised by its blend strength of 180; if no such box is drawn, band stays
      // empty and the comparison with it fails.
      if (e.operation == "DrawBox" && e.context.blend_param == 180) d.band = e.args;
    }
    platform::testing::StopDrawLog();
    platform::testing::StopTextLog();
    return d;
  }
};

TEST_F(ScreenshotTest, TheFrameWithoutTheBandIsSavedUnderTheLocalTimeInTheGameFolder) {
  platform::SetDrawTarget(platform::kBackScreen);
  // This fill gives the value checked in the file: 200, 40, 40 is C8, 28, 28 in hex, and index 240
  // * 640 + 320 is the pixel at x 320, y 240.
  platform::DrawBox(0, 0, 640, 480, platform::ColorOf(200, 40, 40), true);
  const Drawn d = Shoot();
  ASSERT_TRUE(platform::FileExists(folder_ / kName));
  const int image = platform::LoadImage(folder_ / kName);
  int w = 0, h = 0;
  ASSERT_EQ(platform::GetImageSize(image, &w, &h), 0);
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 480);
  // The middle lies inside the band on screen, yet the file holds the frame alone.
  EXPECT_EQ(platform::testing::ReadImagePixels(image)[240 * 640 + 320], 0xFFC82828u);
  ASSERT_EQ(d.texts.size(), 2u);
  EXPECT_EQ(d.texts[0].text, Localize("スクリーンショットを撮影しました"));
  EXPECT_EQ(d.texts[1].text, kName);
  EXPECT_EQ(Screen.InfoMode, kInfoModeRebuildPlain);
  EXPECT_EQ(platform::WindowCaption(), Localize("スクリーンショット撮影中です、しばらくお待ち下さい"));
}

TEST_F(ScreenshotTest, BandAndLinesSitByScreenScaleAndTileSize) {
  // Halving the tile size at scale 1 lifts the first line by 10, from 228 to 218; doubling the
  // scale lifts it 10 more, to 208. The second line stays 24 below the first.
  const struct {
    int32_t scale, tile;
    int first_y, second_y;
  } cases[] = {{1, 32, 228, 252}, {2, 16, 208, 232}, {1, 16, 218, 242}};
  for (const auto& c : cases) {
    ScreenScale = c.scale;
    TileSize = c.tile;
    const Drawn d = Shoot();
    EXPECT_EQ(d.band, (std::vector<double>{0, 192, 640, 288, double(platform::ColorOf(0, 90, 0)), 1}))
        << c.scale << " " << c.tile;
    ASSERT_EQ(d.texts.size(), 2u);
    EXPECT_EQ(d.texts[0].y, c.first_y);
    EXPECT_EQ(d.texts[1].y, c.second_y);
  }
}

TEST_F(ScreenshotTest, AFailedSaveSaysSoAndNamesNoFile) {
  // The test never creates this folder, so the save has nowhere to go; the file must not land in
  // the folder above instead.
  GameFolder = folder_ / "missing/";
  const Drawn d = Shoot();
  EXPECT_FALSE(platform::FileExists(folder_ / (std::string("missing/") + kName)));
  EXPECT_FALSE(platform::FileExists(folder_ / kName));
  ASSERT_EQ(d.texts.size(), 1u);
  EXPECT_EQ(d.texts[0].text, Localize("スクリーンショットを保存できませんでした"));
}

}  // namespace
}  // namespace testplay_test
