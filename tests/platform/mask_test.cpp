/*
 * Checks the mask screen, a per-pixel layer that decides where drawing may reach the back screen.
 * Mask images are combined into it with AND or OR: white pixels count as open and dark ones as
 * blocked. The tests build a mask, paint a blue background with masking off and a red box with
 * masking on, and then read the pixels: red means open, blue means blocked. Single mask values and
 * golden images confirm the same shapes.
 */
#include <gtest/gtest.h>

#include "font_test_fonts.h"
#include "platform/file_source.h"
#include "platform/fonts.h"
#include "platform/fonts_testing.h"
#include "platform/graphics.h"
#include "platform/graphics_testing.h"
#include "platform/masks.h"
#include "platform/system.h"
#include "support/golden_images.h"
#include "support/image_files.h"
#include "support/temp_folder.h"

namespace {

using namespace platform;
namespace hooks = platform::testing;

constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kBlue = 0xFF0000FF;

// A 12 x 12 white disc on black.
std::string DiscPng() {
  std::vector<uint32_t> p;
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 12; ++x) {
      // Doubled coordinates keep the centre at 5.5 in whole numbers: pixel (5, 5) gives 1 + 1 = 2,
      // inside 121, and the corner (0, 0) gives 242, outside.
      int dx = 2 * x - 11, dy = 2 * y - 11;
      p.push_back(dx * dx + dy * dy <= 121 ? 0xFFFFFFFF : 0xFF000000);
    }
  return test_support::PngFile(p, 12, 12);
}

class Masks : public ::testing::Test {
 protected:
  void SetUp() override {
    // The screen size is global, so it is saved here and put back in TearDown. The 32 x 24 used
    // meanwhile must match the pixel buffers and golden images below.
    width_ = ScreenWidth();
    height_ = ScreenHeight();
    ASSERT_EQ(SetScreenMode(32, 24), 0);
    hooks::ResetGraphics();
    disc_ = DiscPng();
  }
  void TearDown() override {
    DeleteMaskScreen();
    DeleteAllMasks();
    hooks::ResetGraphics();
    SetScreenMode(width_, height_);
  }
  int Disc() {
    int m = CreateMaskFromMemory(disc_.data(), disc_.size());
    // EXPECT and not ASSERT, since a fatal assertion cannot be used in a function that returns a
    // value.
    EXPECT_GE(m, 1);
    return m;
  }
  // Blue background, then a red box over everything through the mask.
  std::vector<uint32_t> DrawThroughMask() {
    // The blue box has masking off, so it wipes whatever an earlier call left. Masking is off
    // again on return, and callers rely on that.
    SetDrawTarget(kBackScreen);
    SetUseMask(false);
    DrawBox(0, 0, 32, 24, kBlue, true);
    SetUseMask(true);
    DrawBox(0, 0, 32, 24, kRed, true);
    SetUseMask(false);
    return hooks::ReadBackScreenPixels();
  }
  int width_ = 0, height_ = 0;
  std::string disc_;
};

TEST_F(Masks, AndOpensHolesInABlockedScreen) {
  ASSERT_EQ(CreateMaskScreen(), 0);
  ASSERT_EQ(FillMaskScreen(1), 0);
  int disc = Disc();
  EXPECT_EQ(DrawMask(2, 2, disc, kMaskAnd), 0);
  EXPECT_EQ(DrawMask(16, 9, disc, kMaskAnd), 0);
  // Screen (7, 7) is pixel (5, 5) of the disc drawn at (2, 2), which is white; AND leaves a block
  // only where screen and image both block.
  EXPECT_EQ(MaskScreenValue(7, 7), kMaskOpen);
  EXPECT_EQ(MaskScreenValue(0, 0), kMaskBlocked);
  EXPECT_EQ(test_support::CompareWithGolden("mask_and", DrawThroughMask(), 32, 24, 0, 0), "");
}

TEST_F(Masks, OrBlocksWhereTheImageIsDark) {
  ASSERT_EQ(CreateMaskScreen(), 0);
  ASSERT_EQ(FillMaskScreen(0), 0);
  EXPECT_EQ(DrawMask(10, 6, Disc(), kMaskOr), 0);
  EXPECT_EQ(MaskScreenValue(10, 6), kMaskBlocked);  // the image's dark corner
  // This is image pixel (6, 6), white, so OR adds no block to the open screen.
  EXPECT_EQ(MaskScreenValue(16, 12), kMaskOpen);
  EXPECT_EQ(test_support::CompareWithGolden("mask_or", DrawThroughMask(), 32, 24, 0, 0), "");
}

TEST_F(Masks, OnlyMaskUseAndAnExistingScreenLimitDrawing) {
  // No mask screen: mask use changes nothing.
  std::vector<uint32_t> all_red(32 * 24, kRed);
  EXPECT_EQ(DrawThroughMask(), all_red);
  ASSERT_EQ(CreateMaskScreen(), 0);
  FillMaskScreen(7);  // any non-zero value blocks
  std::vector<uint32_t> all_blue(32 * 24, kBlue);
  EXPECT_EQ(DrawThroughMask(), all_blue);
  // Images and text are held back too.
  int red = MakeScreen(4, 4, false);
  // Masking is off here, so the source image really turns red. The back screen is still all blue,
  // so one red pixel getting through would fail the comparison.
  SetDrawTarget(red);
  DrawBox(0, 0, 4, 4, kRed, true);
  SetDrawTarget(kBackScreen);
  SetUseMask(true);
  DrawImage(0, 0, red, false);
  hooks::HideSystemFonts(true);
  AddPrivateFont(test_fonts::kGothic);
  int font = CreateFontHandle("IPAGothic", 16, 5, kFontTypeAntialiasingEdge);
  DrawFontString(0, 0, "あ", 0xFFFFFF, font, 0xFF0000);
  SetUseMask(false);
  EXPECT_EQ(hooks::ReadBackScreenPixels(), all_blue);
  // TearDown does not touch fonts, so the test undoes its own font changes.
  DeleteAllFontHandles();
  hooks::RemoveAllPrivateFonts();
  hooks::HideSystemFonts(false);
  // Deleting the screen lifts the mask.
  EXPECT_EQ(DeleteMaskScreen(), 0);
  EXPECT_FALSE(MaskScreenExists());
  EXPECT_EQ(DrawThroughMask(), all_red);
}

TEST_F(Masks, MaskImagesLoadThroughTheFileSourceAndRefuseDamage) {
  test_support::TempFolder t;
  t.Write("Data/mask.png", disc_);
  // A PNG's signature and header chunk take 33 bytes, so 40 bytes still state a size but hold no
  // image data.
  t.Write("Data/broken.png", disc_.substr(0, 40));
  int mask = LoadMask(t / "Data/mask.png");
  ASSERT_GE(mask, 1);
  int w = 0, h = 0;
  EXPECT_EQ(GetMaskSize(mask, &w, &h), 0);
  EXPECT_EQ(w, 12);
  EXPECT_EQ(h, 12);
  EXPECT_EQ(LoadMask(t / "Data/broken.png"), -1);
  EXPECT_EQ(LoadMask(t / "Data/missing.png"), -1);
  EXPECT_EQ(LoadMask(""), -1);
  EXPECT_EQ(CreateMaskFromMemory(nullptr, 10), -1);
  EXPECT_EQ(GetMaskSize(-1, &w, &h), -1);
  // The failed loads left no mask behind; just the good one is counted.
  EXPECT_EQ(MaskCount(), 1);
  EXPECT_EQ(DeleteMask(mask), 0);
  EXPECT_EQ(DeleteMask(mask), -1);
  int a = Disc(), b = Disc();
  DeleteAllMasks();
  EXPECT_EQ(GetMaskSize(a, &w, &h), -1);
  EXPECT_EQ(GetMaskSize(b, &w, &h), -1);
}

TEST_F(Masks, DrawMaskRefusesBadInputAndClipsFarPositions) {
  int disc = Disc();
  EXPECT_EQ(DrawMask(0, 0, disc, kMaskAnd), -1) << "no mask screen yet";
  ASSERT_EQ(CreateMaskScreen(), 0);
  FillMaskScreen(1);
  EXPECT_EQ(DrawMask(0, 0, disc, 2), -1);
  EXPECT_EQ(DrawMask(0, 0, -1, kMaskOr), -1);
  // Positions off the screen succeed and draw nothing. The extremes guard the clipping sums:
  // 2147483647 plus the width of 12 does not fit an int.
  for (auto [x, y] : {std::pair{-9998, 0}, {0, -2147483647}, {2147483647, 2147483647}, {-6, -6}}) {
    EXPECT_EQ(DrawMask(x, y, disc, kMaskAnd), 0);
  }
  // Only the quarter of the disc at (-6, -6) reached the screen.
  EXPECT_EQ(MaskScreenValue(1, 1), kMaskOpen);
  // At (-6, -6) the disc covers screen pixels 0 to 5, so (8, 8) keeps its block, while (1, 1) gets
  // the white disc pixel (7, 7).
  EXPECT_EQ(MaskScreenValue(8, 8), kMaskBlocked);
  // Points outside the screen read as open, even though the screen was filled with blocks.
  EXPECT_EQ(MaskScreenValue(-1, 5), kMaskOpen);
  EXPECT_EQ(MaskScreenValue(100, 5), kMaskOpen);
  // A new mask screen starts open.
  ASSERT_EQ(CreateMaskScreen(), 0);
  EXPECT_EQ(MaskScreenValue(8, 8), kMaskOpen);
}

}  // namespace
