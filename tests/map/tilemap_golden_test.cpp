// The tilemap's drawing compared with reviewed pictures: the three passes in turn on a
// small screen, and a zoomed view with fractional corners.
#include <gtest/gtest.h>

#include <vector>

#include "support/golden_images.h"
#include "tilemap_fixture.h"

namespace map_test {
namespace {

constexpr int kWidth = 80;
constexpr int kHeight = 64;

class TilemapGoldenTest : public TilemapTest {
 protected:
  void SetUp() override {
    TilemapTest::SetUp();
    ScreenWidth = kWidth;
    ScreenHeight = kHeight;
    WriteBase("base.png", 16);
    WriteAutotile("water.png", 3);
    // Ground everywhere, a pond of autotiles, a row-drawn wall top with a decoration
    // over it, and a crown drawn over everything.
    Build(6, 5).Fill(0, 32 + 0).Flag(32 + 2, 0x100).Flag(32 + 6, 0x10);
    Set(0, 1, 2, Autotile(2, 1234));
    Set(0, 2, 2, Autotile(2, 4321));
    Set(0, 1, 3, Autotile(2, 2222));
    Set(0, 2, 3, Autotile(2, 4444));
    for (int x = 3; x < 6; ++x) Set(1, x, 1, Base(2));
    Set(2, 4, 1, Base(3));
    Set(1, 4, 3, Base(6));
    Set(2, 4, 3, Base(5));
    Set(1, 1, 2, Base(1));
    screen_ = platform::MakeScreen(kWidth, kHeight, false);
    platform::SetDrawTarget(screen_);
  }

  std::vector<uint32_t> Pixels() const { return platform::testing::ReadImagePixels(screen_); }

  int screen_ = -1;
};

TEST_F(TilemapGoldenTest, ThePassesInTurn) {
  Game_Tilemap tilemap;
  tilemap.TilemapViewX = 6;
  tilemap.TilemapViewY = 4;
  Screen.MapDrawCache[0] = Game_ScreenRecord::kMapDrawCacheInvalid;
  // Three panels side by side: after pass 0, after every row of pass 1, after pass 2.
  std::vector<std::vector<uint32_t>> panels;
  tilemap.Draw(0, -1);
  panels.push_back(Pixels());
  for (int32_t r = Screen.MapDrawCache[2]; r < Screen.MapDrawCache[3]; ++r) tilemap.Draw(1, tilemap.TilemapViewY / kT + r);
  panels.push_back(Pixels());
  tilemap.Draw(2, -1);
  panels.push_back(Pixels());
  std::vector<uint32_t> strip(static_cast<size_t>(3 * kWidth * kHeight));
  for (int p = 0; p < 3; ++p) {
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        strip[static_cast<size_t>(y * 3 * kWidth + p * kWidth + x)] = panels[p][static_cast<size_t>(y * kWidth + x)];
      }
    }
  }
  EXPECT_EQ(test_support::CompareWithGolden("tilemap_passes", strip, 3 * kWidth, kHeight, 0, 0.0), "");
}

// A downward shake at the top of a map that loops vertically opens a strip above the
// first row: the last row shows there with the wall tops that pass 1 draws.
TEST_F(TilemapGoldenTest, AShakeAtTheTopOfALoopingMapShowsTheLastRowInTheStrip) {
  constexpr int32_t kRows = 9;
  Build(6, kRows).Fill(0, 32 + 0).Flag(32 + 2, 0x100);
  for (int x = 0; x < 6; ++x) Set(1, x, kRows - 1, Base(2));
  Map.LoopVertical = 1;
  Map.ShakePixelsY = 6;
  Game_Tilemap tilemap;
  Screen.MapDrawCache[0] = Game_ScreenRecord::kMapDrawCacheInvalid;
  tilemap.Draw(0, -1);
  // The rows the drawing order hands out at the top of a looping map.
  for (int32_t r = Screen.MapDrawCache[2]; r < Screen.MapDrawCache[3]; ++r) tilemap.Draw(1, r < 0 ? r + kRows : r);
  tilemap.Draw(2, -1);
  EXPECT_EQ(test_support::CompareWithGolden("tilemap_shake_strip", Pixels(), kWidth, kHeight, 0, 0.0), "");
}

TEST_F(TilemapGoldenTest, ZoomedWithFractionalCorners) {
  Map.ZoomCurrentPercent = 150;
  Map.ZoomCurrentX = 37;
  Map.ZoomCurrentY = 29;
  SystemState.SystemValue122 = 1;
  Game_Tilemap tilemap;
  DrawFrame(tilemap, 6, 4);
  EXPECT_EQ(test_support::CompareWithGolden("tilemap_zoomed", Pixels(), kWidth, kHeight, 0, 0.0), "");
}

}  // namespace
}  // namespace map_test
