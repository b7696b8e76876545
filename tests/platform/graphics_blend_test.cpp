// Blend modes, parameter and brightness against hand-checked golden pixels.
#include <cmath>

#include "graphics_fixture.h"

namespace graphics_test {
namespace {

using platform::testing::ReadImagePixels;

// Source: translucent orange (premultiplied 80 80 40 00) and opaque light blue.
const std::vector<uint32_t> kSource = {0x80804000u, 0xFF20C0FFu};
constexpr uint32_t kBelow = 0xFF4080C0u;

struct BlendCase {
  const char* name;
  int mode, param;
  int bright[3];
  bool transparent;
  uint32_t expected[2];
};

// Worked by the documented rule: Mul(x, y) = x * y / 255 rounded to nearest.
const BlendCase kCases[] = {
    // s + d * (255 - s.a): R 80 + Mul(40, 7F) = A0, G 40 + Mul(80, 7F) = 80, B Mul(C0, 7F) = 60.
    {"none honours alpha", 0, 255, {255, 255, 255}, true, {0xFFA08060, 0xFF20C0FF}},
    {"none opaque ignores param", 0, 100, {255, 255, 255}, false, {0xFF804000, 0xFF20C0FF}},
    {"alpha half", 1, 128, {255, 255, 255}, true, {0xFF708090, 0xFF30A0E0}},
    {"add full", 2, 255, {255, 255, 255}, true, {0xFFC0C0C0, 0xFF60FFFF}},
    {"add half", 2, 128, {255, 255, 255}, true, {0xFF80A0C0, 0xFF50E0FF}},
    {"subtract clamps at 0", 3, 255, {255, 255, 255}, true, {0xFF0040C0, 0xFF200000}},
    // Transparent parts multiply by white: R stays 40.
    {"multiply", 4, 255, {255, 255, 255}, true, {0xFF406060, 0xFF0860C0}},
    {"inverted source", 10, 255, {255, 255, 255}, true, {0xFF2080E0, 0xFFDF3F00}},
    {"multiply with alpha", 11, 128, {255, 255, 255}, true, {0xFF407090, 0xFF2470C0}},
    {"unknown acts as alpha", 7, 128, {255, 255, 255}, true, {0xFF708090, 0xFF30A0E0}},
    {"brightness darkens colour only", 1, 255, {128, 255, 0}, true, {0xFF608060, 0xFF10C000}},
    {"brightness with add", 2, 200, {255, 0, 128}, true, {0xFFA480C0, 0xFF5980FF}},
    // The opaque source first takes alpha 255, then the brightness, then the half.
    {"brightness on an opaque draw", 1, 128, {128, 255, 0}, false, {0xFF406060, 0xFF28A060}},
};

// Each case drawn three ways: unscaled, stretched 1:1 and turned by 0, so the direct
// path and the sampled path must agree.
TEST_F(GraphicsTest, BlendModesMatchGoldenPixels) {
  int source = ImageOf(kSource, 2, 1);
  int target = ImageOf({kBelow, kBelow}, 2, 1, false);
  for (const BlendCase& c : kCases) {
    for (int way = 0; way < 3; ++way) {
      SCOPED_TRACE(std::string(c.name) + " way " + std::to_string(way));
      platform::testing::WriteImagePixels(target, {kBelow, kBelow});
      ASSERT_EQ(platform::SetDrawTarget(target), 0);
      platform::SetBlendMode(c.mode, c.param);
      platform::SetDrawBrightness(c.bright[0], c.bright[1], c.bright[2]);
      if (way == 0) platform::DrawImage(0, 0, source, c.transparent);
      if (way == 1) platform::DrawImageStretched(0, 0, 2, 1, source, c.transparent);
      if (way == 2) platform::DrawImageRotated(1.0f, 0.5f, 1.0, 0.0, source, c.transparent);
      std::vector<uint32_t> got = ReadImagePixels(target);
      EXPECT_EQ(got[0], c.expected[0]) << std::hex << got[0];
      EXPECT_EQ(got[1], c.expected[1]) << std::hex << got[1];
    }
  }
}

TEST_F(GraphicsTest, PrimitivesBlendAndBrightenLikeImages) {
  int target = ImageOf({kBelow}, 1, 1, false);
  platform::SetDrawTarget(target);
  platform::SetBlendMode(platform::kBlendAlpha, 128);
  platform::DrawBox(0, 0, 1, 1, platform::ColorOf(0x20, 0xC0, 0xFF), true);
  EXPECT_EQ(ReadImagePixels(target)[0], 0xFF30A0E0u);  // as the image golden "alpha half"

  platform::testing::WriteImagePixels(target, {kBelow});
  platform::SetBlendMode(platform::kBlendAdd, 128);
  platform::SetDrawBrightness(255, 0, 255);
  platform::DrawBox(0, 0, 1, 1, platform::ColorOf(0x20, 0xC0, 0xFF), true);
  // R 40 + Mul(20, 80) = 50, G untouched (brightness 0), B C0 + 80 = FF (clamped).
  EXPECT_EQ(ReadImagePixels(target)[0], 0xFF5080FFu);

  platform::SetBlendMode(platform::kBlendSubtract, 255);
  platform::SetDrawBrightness(255, 255, 255);
  platform::DrawBox(0, 0, 1, 1, platform::ColorOf(0x60, 0x60, 0x60), true);
  EXPECT_EQ(ReadImagePixels(target)[0], 0xFF00209Fu);  // 50-60 clamps to 0
}

TEST_F(GraphicsTest, AlphaScreenKeepsPremultipliedResult) {
  int screen = platform::MakeScreen(1, 1, true);
  EXPECT_EQ(ReadImagePixels(screen)[0], 0u);  // starts transparent
  int source = ImageOf({0xFF20C0FFu}, 1, 1);
  platform::SetDrawTarget(screen);
  platform::SetBlendMode(platform::kBlendAlpha, 128);
  platform::DrawImage(0, 0, source, true);
  EXPECT_EQ(ReadImagePixels(screen)[0], 0x80106080u);
}

TEST_F(GraphicsTest, ZeroParameterChangesNothing) {
  int source = ImageOf(kSource, 2, 1);
  int target = ImageOf({kBelow, kBelow}, 2, 1, false);
  platform::SetDrawTarget(target);
  for (int mode : {1, 2, 3, 10, 11}) {
    platform::SetBlendMode(mode, 0);
    platform::DrawImage(0, 0, source, true);
    platform::DrawImageRotated(1.0f, 0.5f, 1.0, 0.3, source, true);
  }
  EXPECT_EQ(ReadImagePixels(target), std::vector<uint32_t>({kBelow, kBelow}));
}

TEST_F(GraphicsTest, ContextClampsAndMapsItsValues) {
  platform::SetDrawBrightness(-5, 300, 77);
  platform::SetBlendMode(99, 999);
  platform::DrawContextState s = platform::GetDrawContext();
  EXPECT_EQ(s.bright_red, 0);
  EXPECT_EQ(s.bright_green, 255);
  EXPECT_EQ(s.bright_blue, 77);
  EXPECT_EQ(s.blend_mode, platform::kBlendAlpha);
  EXPECT_EQ(s.blend_param, 255);
  platform::SetBlendMode(platform::kBlendAdd, -3);
  EXPECT_EQ(platform::GetDrawContext().blend_param, 0);

  const std::pair<int, int> modes[] = {{0, 0}, {1, 1}, {2, 1}, {3, 0}, {-1, 0}, {1000, 0}};
  for (auto [given, used] : modes) {
    platform::SetDrawMode(given);
    EXPECT_EQ(platform::GetDrawContext().draw_mode, used) << given;
  }
}

TEST_F(GraphicsTest, MaskHookLimitsEveryDrawWhileMaskUseIsOn) {
  // A mask that lets only the right half of the back screen through.
  platform::internal::SetMaskCoverageHook([](int, int x, int y, int w, int h, uint8_t* cov) {
    for (int r = 0; r < h; ++r)
      for (int c = 0; c < w; ++c) cov[r * w + c] = (x + c) >= 2 ? 255 : 0;
    (void)y;
    return true;
  });
  int target = ImageOf(std::vector<uint32_t>(4, 0xFF000000u), 4, 1, false);
  int white = ImageOf(std::vector<uint32_t>(4, 0xFFFFFFFFu), 4, 1, false);
  platform::SetDrawTarget(target);
  platform::SetUseMask(true);
  platform::DrawImage(0, 0, white, false);
  EXPECT_EQ(Picture(ReadImagePixels(target), 4, 0xFF000000u), "..##\n");
  platform::SetUseMask(false);
  platform::DrawBox(0, 0, 4, 1, platform::ColorOf(255, 255, 255), true);
  EXPECT_EQ(Picture(ReadImagePixels(target), 4, 0xFF000000u), "####\n");
}

}  // namespace
}  // namespace graphics_test
