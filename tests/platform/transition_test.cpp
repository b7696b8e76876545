/*
 * Draws a saved screen image through a grey pattern onto a blue target and checks which of its
 * pixels survive at given thresholds. The fixture builds the image and the pattern afresh for each
 * test, and Draw returns the pixels of a new target, so results can be compared with the old
 * pixels or with plain blue. The tests cover the threshold and range limits, loading and handle
 * failures, and the mask.
 */
#include <gtest/gtest.h>

#include "platform/graphics.h"
#include "platform/graphics_testing.h"
#include "platform/masks.h"
#include "platform/system.h"
#include "platform/transitions.h"
#include "support/golden_images.h"
#include "support/image_files.h"
#include "support/temp_folder.h"

namespace {

using namespace platform;
namespace hooks = platform::testing;

constexpr uint32_t kBlue = 0xFF0000FF;
// Both sizes divide by 4, so the pattern built in SetUp is exactly 8 x 6.
constexpr int kW = 32, kH = 24;

class Transitions : public ::testing::Test {
 protected:
  void SetUp() override {
    hooks::ResetGraphics();
    // The old screen: red and yellow stripes.
    std::vector<uint32_t> old;
    // Neither colour equals kBlue, so a pixel that still reads kBlue after a draw shows nothing of
    // the old screen.
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) old.push_back((x / 4 + y / 4) % 2 ? 0xFFFF0000 : 0xFFFFFF00);
    old_ = MakeScreen(kW, kH, false);
    hooks::WriteImagePixels(old_, old);
    old_pixels_ = old;
    // The pattern: a diagonal ramp, dark at the top left, given at a quarter of the size
    // and in colour, so that stretching and the grey conversion are part of the test.
    std::vector<uint32_t> ramp;
    for (int y = 0; y < kH / 4; ++y)
      for (int x = 0; x < kW / 4; ++x) {
        // The divisor is the largest x + y, 7 + 5 = 12, so the ramp spans the full range: 0 at the
        // top left, 6 * 255 / 12 = 127 midway, 255 at the bottom right.
        uint32_t g = static_cast<uint32_t>((x + y) * 255 / (kW / 4 + kH / 4 - 2));
        ramp.push_back(0xFF000000u | (g << 16) | (g << 8) | g);
      }
    std::string png = test_support::PngFile(ramp, kW / 4, kH / 4);
    pattern_ = CreatePatternImageFromMemory(png.data(), png.size());
    ASSERT_GE(pattern_, 1);
  }
  void TearDown() override {
    DeleteMaskScreen();
    hooks::ResetGraphics();
  }
  std::vector<uint32_t> Draw(int threshold, int range = 64, bool masked = false) {
    int screen = MakeScreen(kW, kH, false);
    SetDrawTarget(screen);
    SetBlendMode(kBlendNone, 255);
    // The box is filled with blending and mask off, so the whole target starts blue and the mask
    // can affect only the transition drawn next.
    DrawBox(0, 0, kW, kH, kBlue, true);
    SetBlendMode(kBlendAlpha, 255);
    SetUseMask(masked);
    EXPECT_EQ(DrawImageThroughPattern(0, 0, old_, pattern_, threshold, range, false), 0);
    SetUseMask(false);
    return hooks::ReadImagePixels(screen);
  }
  int old_ = -1, pattern_ = -1;
  std::vector<uint32_t> old_pixels_;
};

TEST_F(Transitions, ThresholdsShowAllHalfAndNothing) {
  EXPECT_EQ(Draw(0), old_pixels_);
  EXPECT_EQ(Draw(255), std::vector<uint32_t>(kW * kH, kBlue));
  std::vector<uint32_t> half = Draw(128);
  EXPECT_EQ(half.front(), kBlue) << "dark pattern pixels go first";
  EXPECT_EQ(half.back(), old_pixels_.back());
  EXPECT_EQ(test_support::CompareWithGolden("transition_0", Draw(0), kW, kH, 0, 0), "");
  EXPECT_EQ(test_support::CompareWithGolden("transition_128", half, kW, kH, 0, 0), "");
  EXPECT_EQ(test_support::CompareWithGolden("transition_255", Draw(255), kW, kH, 0, 0), "");
}

TEST_F(Transitions, TheOldScreenVanishesSteadilyAsTheThresholdRises) {
  auto shown = [&](int threshold, int range) {
    int n = 0;
    // A partly faded pixel still counts as shown; only one that has become exactly kBlue drops
    // out.
    for (uint32_t p : Draw(threshold, range)) n += p != kBlue;
    return n;
  };
  for (int range : {0, 1, 64, 255, 999}) {  // ranges outside 1..255 are clamped
    // One more than the 768 pixels, so the first comparison cannot fail.
    int last = kW * kH + 1;
    // 255 is a multiple of 15, so the loop ends on the last threshold itself.
    for (int t = 0; t <= 255; t += 15) {
      int now = shown(t, range);
      EXPECT_LE(now, last) << "range " << range << " threshold " << t;
      last = now;
    }
    EXPECT_EQ(shown(0, range), kW * kH) << range;
    EXPECT_EQ(shown(255, range), 0) << range;
    EXPECT_EQ(shown(-40, range), kW * kH) << "thresholds are clamped";
    EXPECT_EQ(shown(400, range), 0);
  }
}

TEST_F(Transitions, PatternsLoadThroughTheFileSourceAndBadHandlesFail) {
  test_support::TempFolder t;
  t.Write("Data/pattern.png", test_support::PngFile({0xFF808080, 0xFF000000}, 2, 1));
  // Only the PNG signature, with no chunks after it, so the type looks right but there is no image
  // to decode.
  t.Write("Data/broken.png", "\x89PNG\r\n\x1a\n");
  int pattern = LoadPatternImage(t / "Data/pattern.png");
  ASSERT_GE(pattern, 1);
  EXPECT_EQ(hooks::ReadImagePixels(pattern)[0], 0xFF808080u);
  EXPECT_EQ(LoadPatternImage(t / "Data/broken.png"), -1);
  EXPECT_EQ(LoadPatternImage(t / "Data/missing.png"), -1);
  EXPECT_EQ(CreatePatternImageFromMemory("xx", 2), -1);
  // Each call has one bad handle and one good one, so the -1 can be put down to the bad one.
  EXPECT_EQ(DrawImageThroughPattern(0, 0, old_, -1, 0, 64, false), -1);
  EXPECT_EQ(DrawImageThroughPattern(0, 0, -1, pattern, 0, 64, false), -1);
  EXPECT_EQ(DeleteImage(pattern), 0);
  EXPECT_EQ(DrawImageThroughPattern(0, 0, old_, pattern, 0, 64, false), -1);
  // Far positions draw nothing and do not overflow.
  EXPECT_EQ(DrawImageThroughPattern(2147483647, -2147483647, old_, pattern_, 0, 64, false), 0);
}

TEST_F(Transitions, TheMaskLimitsTheTransitionToo) {
  ASSERT_EQ(SetScreenMode(kW, kH), 0);
  ASSERT_EQ(CreateMaskScreen(), 0);
  // Threshold 0 would show the whole old screen, so the blue result comes from the mask alone;
  // filling it with 0 lets everything through again.
  FillMaskScreen(1);
  EXPECT_EQ(Draw(0, 64, true), std::vector<uint32_t>(kW * kH, kBlue));
  FillMaskScreen(0);
  EXPECT_EQ(Draw(0, 64, true), old_pixels_);
}

}  // namespace
