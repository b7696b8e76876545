#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>

#include "platform/graphics.h"
#include "platform/graphics_testing.h"
#include "platform/image_filters.h"
#include "support/golden_images.h"

namespace {

using namespace platform;
namespace hooks = platform::testing;

class Filters : public ::testing::Test {
 protected:
  void SetUp() override { hooks::ResetGraphics(); }
  void TearDown() override { hooks::ResetGraphics(); }

  int Image(const std::vector<uint32_t>& pixels, int w, int h) {
    int image = MakeScreen(w, h, true);
    EXPECT_TRUE(hooks::WriteImagePixels(image, pixels));
    return image;
  }
  uint32_t Filtered(uint32_t pixel, const std::function<int(int)>& filter) {
    int image = Image({pixel}, 1, 1);
    EXPECT_EQ(filter(image), 0);
    return hooks::ReadImagePixels(image)[0];
  }
};

// 32 x 24: hue bands across, lightness down, a translucent and a transparent corner.
std::vector<uint32_t> Fixture() {
  std::vector<uint32_t> p;
  const uint32_t hues[] = {0xFF0000, 0xFFFF00, 0x00FF00, 0x00FFFF, 0x0000FF, 0xFF00FF, 0xFFFFFF, 0x808080};
  for (int y = 0; y < 24; ++y) {
    for (int x = 0; x < 32; ++x) {
      uint32_t c = hues[x / 4];
      int k = 255 - y * 8;
      uint32_t r = ((c >> 16) & 0xFF) * k / 255, g = ((c >> 8) & 0xFF) * k / 255, b = (c & 0xFF) * k / 255;
      uint32_t a = 255;
      if (x >= 24 && y >= 16) a = 128;
      if (x >= 28 && y >= 20) a = 0;
      p.push_back((a << 24) | (r * a / 255 << 16) | (g * a / 255 << 8) | (b * a / 255));
    }
  }
  return p;
}

TEST_F(Filters, EachFilterMatchesItsGolden) {
  struct Case {
    const char* golden;
    std::function<int(int)> filter;
  };
  const Case cases[] = {
      {"filter_hsb_relative", [](int i) { return FilterHsb(i, kHsbRelative, 120, -100, 40); }},
      {"filter_hsb_absolute", [](int i) { return FilterHsb(i, kHsbAbsolute, 200, 80, -60); }},
      {"filter_blur", [](int i) { return FilterGaussianBlur(i, 16, 200); }},
      {"filter_invert", [](int i) { return FilterInvert(i); }},
      {"filter_level", [](int i) { return FilterLevel(i, 40, 200, 150, 20, 235); }},
  };
  for (const Case& c : cases) {
    int image = Image(Fixture(), 32, 24);
    ASSERT_EQ(c.filter(image), 0) << c.golden;
    // Shown over a checker so that the alpha is part of the golden.
    int shown = MakeScreen(32, 24, false);
    SetDrawTarget(shown);
    for (int y = 0; y < 24; y += 4)
      for (int x = 0; x < 32; x += 4)
        DrawBox(x, y, x + 4, y + 4, ((x + y) / 4 % 2) ? 0xFF202020u : 0xFF606060u, true);
    SetBlendMode(kBlendAlpha, 255);
    DrawImage(0, 0, image, true);
    SetBlendMode(kBlendNone, 255);
    EXPECT_EQ(test_support::CompareWithGolden(c.golden, hooks::ReadImagePixels(shown), 32, 24, 2, 0), "")
        << c.golden;
  }
}

TEST_F(Filters, HueSaturationAndBrightnessOnSinglePixels) {
  struct Case {
    uint32_t in;
    int mode, hue, saturation, brightness;
    uint32_t out;
  };
  const Case cases[] = {
      {0xFFFF0000, kHsbRelative, 120, 0, 0, 0xFF00FF00},
      {0xFFFF0000, kHsbRelative, -120, 0, 0, 0xFF0000FF},
      {0xFFFF0000, kHsbRelative, 480, 0, 0, 0xFF00FF00},  // whole turns wrap
      {0xFF00FF00, kHsbAbsolute, 0, 0, 0, 0xFFFF0000},
      {0xFFFF0000, kHsbAbsolute, 240, 0, 0, 0xFF0000FF},
      {0xFFFF0000, kHsbRelative, 0, -255, 0, 0xFF808080},
      {0xFF336699, kHsbRelative, 0, 0, 255, 0xFFFFFFFF},
      {0xFF336699, kHsbRelative, 0, 0, -255, 0xFF000000},
      {0xFF336699, kHsbRelative, 0, 0, -999, 0xFF000000},  // beyond the range: clamped
      {0xFF336699, 7, 90, 0, 0, 0xFF336699},               // other modes keep the hue
      // Premultiplied half-transparent red keeps its alpha and turns green.
      {0x80800000, kHsbRelative, 120, 0, 0, 0x80008000},
      {0x00000000, kHsbRelative, 120, 0, 255, 0x00000000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Filtered(c.in, [&](int i) { return FilterHsb(i, c.mode, c.hue, c.saturation, c.brightness); }),
              c.out)
        << std::hex << c.in << std::dec << " mode " << c.mode << " hue " << c.hue;
  }
}

TEST_F(Filters, InvertAndLevelWorkOnStraightColour) {
  EXPECT_EQ(Filtered(0xFF336699, FilterInvert), 0xFFCC9966);
  EXPECT_EQ(Filtered(0x80800000, FilterInvert), 0x80008080);  // half red becomes half cyan
  auto level = [&](uint32_t in, int mn, int mx, int gamma, int omn, int omx) {
    return Filtered(in, [&](int i) { return FilterLevel(i, mn, mx, gamma, omn, omx); });
  };
  EXPECT_EQ(level(0xFF336699, 0, 255, 100, 0, 255), 0xFF336699u);
  EXPECT_EQ(level(0xFF000000 | (40 << 16) | (120 << 8) | 200, 40, 200, 100, 0, 255),
            0xFF000000u | (0 << 16) | (128 << 8) | 255);
  EXPECT_EQ(level(0xFF000000 | (128 << 8), 0, 255, 100, 100, 200),
            0xFF000000u | (100 << 16) | (150 << 8) | 100);
  // Gamma 200 lifts the middle: (128/255)^(1/2) of 255.
  EXPECT_EQ((level(0xFF808080, 0, 255, 200, 0, 255) >> 8) & 0xFF, 181u);
  // Equal input levels make a step instead of dividing by zero; gamma 0 is taken as 1.
  EXPECT_EQ(level(0xFF000000 | (99 << 16) | (100 << 8), 100, 100, 100, 0, 255), 0xFF00FF00u);
  EXPECT_NE(level(0xFF808080, 0, 255, 0, 0, 255), 0u);
  // Out-of-range parameters are clamped.
  EXPECT_EQ(level(0xFF808080, -50, 999, 100, -5, 999), 0xFF808080u);
}

// A picture keeps an inversion pair out of its filter list: that is sound only because
// inverting twice gives back every premultiplied pixel, translucent ones included.
TEST_F(Filters, InvertingTwiceGivesBackEveryPremultipliedPixel) {
  std::vector<uint32_t> pixels;
  for (uint32_t alpha = 0; alpha < 256; ++alpha) {
    for (uint32_t c = 0; c < 256; ++c) {
      const uint32_t r = std::min(c, alpha), g = alpha - r, b = c * alpha / 255;
      pixels.push_back(alpha << 24 | r << 16 | g << 8 | b);
    }
  }
  const int image = Image(pixels, 256, 256);
  ASSERT_EQ(FilterInvert(image), 0);
  ASSERT_EQ(FilterInvert(image), 0);
  EXPECT_EQ(hooks::ReadImagePixels(image), pixels);
}

// A picture keeps one entry of these colour settings however often a game repeats it:
// that is sound only because a second pass gives back every pixel of the first. The
// setting takes lightness and saturation from a pixel's largest and smallest channel
// and sets the hue, so a pixel's result depends on its alpha and those two channels
// alone: every alpha with every pair of premultiplied channels stands for every pixel.
// The middle channel varies and the channels take turns, which changes nothing.
TEST_F(Filters, AbsoluteColourKeepingBrightnessIsItsOwnResultOnEveryPixel) {
  std::vector<uint32_t> pixels;
  for (uint32_t alpha = 0; alpha < 256; ++alpha) {
    for (uint32_t high = 0; high <= alpha; ++high) {
      for (uint32_t low = 0; low <= high; ++low) {
        const uint32_t middle = low + (high - low) * static_cast<uint32_t>(pixels.size() % 7) / 6;
        const uint32_t c[3] = {high, middle, low};
        const size_t turn = pixels.size() % 3;
        pixels.push_back(alpha << 24 | c[turn] << 16 | c[(turn + 1) % 3] << 8 | c[(turn + 2) % 3]);
      }
    }
  }
  constexpr int kWidth = 2048;
  const int height = static_cast<int>((pixels.size() + kWidth - 1) / kWidth);
  pixels.resize(static_cast<size_t>(kWidth) * height, pixels.back());
  struct Case {
    const char* what;
    int hue, saturation;
  };
  const Case cases[] = {
      {"grey", 0, -255},
      {"grey, named with a hue", 200, -255},
      {"saturation kept, hue on a sextant's edge", 120, 0},
      {"saturation kept, hue inside a sextant", 30, 0},
      {"saturation kept, hue named past a whole turn", -90, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int image = Image(pixels, kWidth, height);
    ASSERT_EQ(FilterHsb(image, kHsbAbsolute, c.hue, c.saturation, 0), 0);
    const std::vector<uint32_t> once = hooks::ReadImagePixels(image);
    ASSERT_NE(once, pixels);
    ASSERT_EQ(FilterHsb(image, kHsbAbsolute, c.hue, c.saturation, 0), 0);
    const std::vector<uint32_t> twice = hooks::ReadImagePixels(image);
    DeleteImage(image);
    const auto differ = std::mismatch(once.begin(), once.end(), twice.begin());
    EXPECT_EQ(differ.first, once.end()) << std::hex << "pixel " << pixels[differ.first - once.begin()]
                                        << ": once " << *differ.first << ", twice " << *differ.second;
  }
}

TEST_F(Filters, BlurSpreadsWithoutDarkeningTransparentEdges) {
  // A white opaque dot on a transparent image: the blur makes a translucent white halo,
  // never grey.
  std::vector<uint32_t> p(9 * 9, 0);
  p[4 * 9 + 4] = 0xFFFFFFFF;
  int image = Image(p, 9, 9);
  ASSERT_EQ(FilterGaussianBlur(image, 8, 100), 0);
  std::vector<uint32_t> out = hooks::ReadImagePixels(image);
  int halo = 0;
  for (uint32_t q : out) {
    uint32_t a = q >> 24;
    if (a == 0) continue;
    ++halo;
    EXPECT_EQ((q >> 16) & 0xFF, a) << std::hex << q;  // premultiplied white
  }
  EXPECT_GT(halo, 9);
  EXPECT_LT(out[4 * 9 + 4] >> 24, 255u);
  EXPECT_EQ(out[4 * 9 + 3], out[3 * 9 + 4]);  // round, not square

  // A uniform image stays as it is; strength 0 changes nothing at all.
  int flat = Image(std::vector<uint32_t>(16, 0xFF336699), 4, 4);
  ASSERT_EQ(FilterGaussianBlur(flat, 32, 1600), 0);
  EXPECT_EQ(hooks::ReadImagePixels(flat), std::vector<uint32_t>(16, 0xFF336699));
  int dot = Image(p, 9, 9);
  ASSERT_EQ(FilterGaussianBlur(dot, 16, 0), 0);
  EXPECT_EQ(hooks::ReadImagePixels(dot), p);
}

// Sizes whose rows are not whole blocks of the vector loops, opaque and translucent.
TEST_F(Filters, FlatImagesStayFlatAndTheBlurKeepsTheMeanColour) {
  struct Filter {
    const char* name;
    std::function<int(int)> run;
    bool keeps_colour;
  };
  const Filter filters[] = {
      {"hsb relative", [](int i) { return FilterHsb(i, kHsbRelative, 120, -100, 40); }, false},
      {"hsb absolute", [](int i) { return FilterHsb(i, kHsbAbsolute, 200, 80, -60); }, false},
      {"hsb other mode", [](int i) { return FilterHsb(i, 5, 0, 255, 0); }, false},
      {"blur 8", [](int i) { return FilterGaussianBlur(i, 8, 100); }, true},
      {"blur 16", [](int i) { return FilterGaussianBlur(i, 16, 900); }, true},
      {"blur 32", [](int i) { return FilterGaussianBlur(i, 32, 1600); }, true},
      {"invert", [](int i) { return FilterInvert(i); }, false},
      {"level", [](int i) { return FilterLevel(i, 40, 200, 150, 20, 235); }, false},
  };
  for (auto [fw, fh] : {std::pair{37, 29}, std::pair{1, 1}, std::pair{1, 6}, std::pair{70, 2}}) {
    for (uint32_t colour : {0xFF3C78B4u, 0x80204060u, 0xFFFFFFFFu, 0xFF000000u}) {
      for (const Filter& f : filters) {
        SCOPED_TRACE(std::string(f.name) + " " + std::to_string(fw) + "x" + std::to_string(fh));
        int image = Image(std::vector<uint32_t>(fw * fh, colour), fw, fh);
        ASSERT_EQ(f.run(image), 0);
        std::vector<uint32_t> out = hooks::ReadImagePixels(image);
        EXPECT_EQ(std::count(out.begin(), out.end(), out[0]), fw * fh) << std::hex << colour;
        if (f.keeps_colour) {
          EXPECT_EQ(out[0], colour);
        }
        EXPECT_EQ(out[0] >> 24, colour >> 24);
      }
    }
  }
  const int w = 37, h = 29;

  std::vector<uint32_t> noisy;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      noisy.push_back(0xFF000000u | ((x * 7 & 0xFF) << 16) | ((y * 5 & 0xFF) << 8) | ((x ^ y) * 11 & 0xFF));
  auto mean = [&](const std::vector<uint32_t>& px, int shift) {
    double sum = 0;
    for (uint32_t p : px) sum += (p >> shift) & 0xFF;
    return sum / px.size();
  };
  for (const Filter& f : filters) {
    if (!f.keeps_colour) continue;
    int image = Image(noisy, w, h);
    ASSERT_EQ(f.run(image), 0);
    std::vector<uint32_t> out = hooks::ReadImagePixels(image);
    EXPECT_NE(out, noisy) << f.name;
    for (int shift : {0, 8, 16}) EXPECT_NEAR(mean(out, shift), mean(noisy, shift), 1.0) << f.name << " " << shift;
  }
}

TEST_F(Filters, DerivedImagesFilterOnlyTheirPartAndBadHandlesFail) {
  int parent = Image(std::vector<uint32_t>(16, 0xFF000000), 4, 4);
  int part = DeriveImage(2, 0, 2, 4, parent);
  ASSERT_EQ(FilterInvert(part), 0);
  std::vector<uint32_t> px = hooks::ReadImagePixels(parent);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(px[i], i % 4 >= 2 ? 0xFFFFFFFFu : 0xFF000000u) << i;
  for (int bad : {-1, 0, 999999}) {
    EXPECT_EQ(FilterInvert(bad), -1);
    EXPECT_EQ(FilterHsb(bad, 0, 1, 1, 1), -1);
    EXPECT_EQ(FilterGaussianBlur(bad, 8, 100), -1);
    EXPECT_EQ(FilterLevel(bad, 0, 255, 100, 0, 255), -1);
  }
  // The back screen can be filtered too.
  SetDrawTarget(kBackScreen);
  ClearDrawTarget();
  EXPECT_EQ(FilterInvert(kBackScreen), 0);
  EXPECT_EQ(hooks::ReadBackScreenPixels()[0], 0xFFFFFFFFu);
}

}  // namespace
