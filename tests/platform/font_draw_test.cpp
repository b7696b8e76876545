/*
 * Text is drawn onto small off-screen screens whose pixels are read back and compared with golden
 * images, with another draw, or by counting colours. System fonts are hidden and three private
 * ones added for the whole suite, so the pixels do not depend on the fonts installed on the
 * machine. Target, blend mode, brightness and mask come from a global draw context, which is reset
 * around each test. Canvas changes that context as well, so a test sets its blend mode after
 * calling it. Several tests check that laid-out lines and composed characters kept between draws
 * never show in the result.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "font_test_fonts.h"
#include "platform/fonts.h"
#include "platform/fonts_testing.h"
#include "platform/graphics.h"
#include "platform/graphics_testing.h"
#include "platform/masks.h"
#include "support/golden_images.h"

namespace {

using namespace platform;
namespace hooks = platform::testing;

// These carry no alpha, so the tests mask pixels with 0xFFFFFF before comparing.
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kRed = 0xFF0000;
// Equal channels matter: white text blended over this stays neutral, so any surplus of red must
// come from an edge.
constexpr uint32_t kGrey = 0x404040;

// Fonts are added once for the suite, while font handles and graphics state last for a single
// test. Tests can therefore create handles without deleting them.
class FontDraw : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    hooks::HideSystemFonts(true);
    for (const char* f : {test_fonts::kGothic, test_fonts::kCjk, test_fonts::kLatin}) AddPrivateFont(f);
  }
  static void TearDownTestSuite() {
    hooks::RemoveAllPrivateFonts();
    // Shows the system fonts again for other suites that run in the same process.
    hooks::HideSystemFonts(false);
  }
  void SetUp() override { hooks::ResetGraphics(); }
  void TearDown() override {
    DeleteAllFontHandles();
    hooks::ResetGraphics();
  }

  // A grey screen of the given size, made the draw target.
  int Canvas(int w, int h) {
    int screen = MakeScreen(w, h, false);
    SetDrawTarget(screen);
    // Without blending the box replaces whatever the screen held. The mode stays in force after
    // the return, so text drawn straight onto a new canvas is unblended unless the test says
    // otherwise.
    SetBlendMode(kBlendNone, 255);
    DrawBox(0, 0, w, h, kGrey | 0xFF000000u, true);
    return screen;
  }
  int Font(const char* family, int size, int type, int edge = 1) {
    int h = CreateFontHandle(family, size, 5, type, kCharSetUtf8, edge);
    // Valid handles start at 1, as 0 is what the default font is logged under.
    EXPECT_GE(h, 1) << family;
    return h;
  }
};

TEST_F(FontDraw, GlyphsWithAndWithoutEdgeInEachScript) {
  // Five rows, 22 pixels apart, so that a 16 pixel glyph and its edge stay clear of the next row.
  int screen = Canvas(120, 112);
  const int plain = Font("IPAGothic", 16, kFontTypeNormal);
  const int smooth = Font("IPAGothic", 16, kFontTypeAntialiasing8x8);
  const int edged = Font("IPAGothic", 16, kFontTypeAntialiasingEdge8x8, 2);
  const int korean = Font("Noto Sans CJK KR", 16, kFontTypeAntialiasingEdge8x8, 1);
  const int chinese = Font("Noto Sans CJK SC", 16, kFontTypeEdge, 1);
  EXPECT_EQ(DrawFontString(4, 2, "Ag あ漢", kWhite, plain), 0);
  EXPECT_EQ(DrawFontString(4, 24, "Ag あ漢", kWhite, smooth), 0);
  EXPECT_EQ(DrawFontString(4, 46, "日本語", kWhite, edged, kRed), 0);
  EXPECT_EQ(DrawFontString(4, 68, "한국어", kWhite, korean, kRed), 0);
  EXPECT_EQ(DrawFontString(4, 90, "中文字", kWhite, chinese, kRed), 0);
  EXPECT_EQ(test_support::CompareWithGolden("font_glyphs", hooks::ReadImagePixels(screen), 120, 112), "");
}

TEST_F(FontDraw, ZoomedAndRotatedText) {
  int screen = Canvas(128, 96);
  SetDrawMode(kDrawBilinear);
  const int font = Font("IPAGothic", 16, kFontTypeAntialiasingEdge8x8, 1);
  EXPECT_EQ(DrawFontStringZoomed(4, 4, 2.0, 1.5, "Zoom", kWhite, font, kRed), 0);
  EXPECT_EQ(DrawFontStringRotated(64, 64, 1.5, 1.5, 20, 8, 0.5, "回転", kWhite, font, kRed), 0);
  EXPECT_EQ(test_support::CompareWithGolden("font_transformed", hooks::ReadImagePixels(screen), 128, 96), "");
}

TEST_F(FontDraw, EdgeLiesAroundTheBodyAndOnlyEdgeFontsHaveOne) {
  const int plain = Font("IPAGothic", 20, kFontTypeAntialiasing);
  const int edged = Font("IPAGothic", 20, kFontTypeAntialiasingEdge, 2);
  auto red_pixels = [&](int font) {
    int screen = Canvas(40, 30);
    DrawFontString(5, 5, "I", kWhite, font, kRed);
    int n = 0;
    // Only pixels of pure edge colour count; smoothed ones, mixed with the grey or the white, do
    // not.
    for (uint32_t p : hooks::ReadImagePixels(screen)) n += (p & 0xFFFFFF) == kRed;
    return n;
  };
  // The plain font was given red as its edge colour too, so none showing means that the colour is
  // ignored.
  EXPECT_EQ(red_pixels(plain), 0);
  EXPECT_GT(red_pixels(edged), 20);
}

TEST_F(FontDraw, TranslucentTextShowsItsBodyOnceNotTheEdgeThroughIt) {
  const int edged = Font("IPAGothic", 40, kFontTypeEdge, 3);
  int screen = Canvas(60, 60);
  // Has to follow Canvas, which turns blending off.
  SetBlendMode(kBlendAlpha, 128);
  DrawFontString(10, 10, "I", kWhite, edged, kRed);
  // Inside a solid stem the text is half white over grey, with no red in it.
  std::vector<uint32_t> px = hooks::ReadImagePixels(screen);
  int mixed = 0;
  for (uint32_t p : px) {
    int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF;
    // White at 128 over 0x40 gives about 0xA0 in each channel, while red over grey leaves green
    // near 0x20, so this picks out the body. An edge showing through would put red near 208 and
    // green near 144, failing either the comparison below or the count at the end.
    if (g > 0x90) {  // body pixels
      ++mixed;
      EXPECT_EQ(r, g) << std::hex << p;
    }
  }
  // Keeps the test from passing when no body pixel was found.
  EXPECT_GT(mixed, 10);
}

TEST_F(FontDraw, TextTakesBrightnessAndBlendFromTheDrawContext) {
  const int font = Font("IPAGothic", 24, kFontTypeAntialiasing);
  auto brightest = [&] {
    int screen = Canvas(30, 30);
    SetBlendMode(kBlendAlpha, 255);
    DrawFontString(2, 2, "■", kWhite, font);
    uint32_t best = 0;
    // Compares whole colour values, with red weighing most. That is enough here because the grey
    // ground is lower than the text's colour in both uses.
    for (uint32_t p : hooks::ReadImagePixels(screen)) best = std::max(best, p & 0xFFFFFF);
    return best;
  };
  EXPECT_EQ(brightest(), kWhite);
  SetDrawBrightness(255, 0, 128);
  // White scaled by 255, 0 and 128 out of 255 gives FF, 00 and 80.
  EXPECT_EQ(brightest(), 0xFF0080u);
  // Back to full, so that the last part depends on the alpha alone.
  SetDrawBrightness(255, 255, 255);
  // Additive white on grey saturates to white; alpha 0 leaves the grey alone.
  int screen = Canvas(30, 30);
  SetBlendMode(kBlendAlpha, 0);
  DrawFontString(2, 2, "■", kWhite, font);
  for (uint32_t p : hooks::ReadImagePixels(screen)) ASSERT_EQ(p & 0xFFFFFF, kGrey);
}

TEST_F(FontDraw, HigherThicknessDrawsBolder) {
  auto lit = [&](int thickness) {
    // Created directly because Font always asks for thickness 5.
    int font = CreateFontHandle("IPAGothic", 24, thickness, kFontTypeNormal);
    int screen = Canvas(40, 30);
    DrawFontString(2, 2, "林", kWhite, font);
    int n = 0;
    for (uint32_t p : hooks::ReadImagePixels(screen)) n += (p & 0xFFFFFF) == kWhite;
    return n;
  };
  // Thickness 0 draws as heavily as 6, whereas 9 must add clearly more than a few stray pixels.
  EXPECT_EQ(lit(0), lit(6));
  EXPECT_GT(lit(9), lit(6) + 20);
}

TEST_F(FontDraw, CutUtf8DrawsAsOneReplacementGlyph) {
  const int font = Font("IPAGothic", 16, kFontTypeAntialiasing);
  int a = Canvas(40, 24);
  // The replacement character U+FFFD spelled out, as the picture to match.
  DrawFontString(2, 2, "\xEF\xBF\xBD", kWhite, font);
  std::vector<uint32_t> expected = hooks::ReadImagePixels(a);
  int b = Canvas(40, 24);
  // The buffer holds the complete character, but the view passed on ends after two of its three
  // bytes. Code that read past the view's end would find the third byte and draw the real
  // character.
  std::string buffer = "\xE3\x81\x82";
  DrawFontString(2, 2, std::string_view(buffer.data(), 2), kWhite, font);
  EXPECT_EQ(hooks::ReadImagePixels(b), expected);
}

// Lines are kept laid out for drawing again: a font built in place of a deleted one,
// another colour or another place must not draw what was kept.
TEST_F(FontDraw, TextDrawnAgainTakesThisDrawsFontColourAndPlace) {
  // Each call uses a new screen and deletes it again, so two results differ only through the
  // arguments and whatever the text code kept.
  auto drawn = [&](int font, uint32_t color, int x) {
    const int screen = Canvas(48, 24);
    DrawFontString(x, 2, "Ag", color, font);
    std::vector<uint32_t> pixels = hooks::ReadImagePixels(screen);
    DeleteImage(screen);
    return pixels;
  };
  const int small = Font("IPAGothic", 12, kFontTypeAntialiasing);
  const std::vector<uint32_t> small_white = drawn(small, kWhite, 2);
  // Deleted before the next font is made, so the new one may take over its place. Were lines found
  // again by that place alone, the 12 pixel glyphs would come back for the 18 pixel font.
  DeleteFontHandle(small);
  const int large = Font("IPAGothic", 18, kFontTypeAntialiasing);
  const std::vector<uint32_t> large_white = drawn(large, kWhite, 2);
  EXPECT_NE(large_white, small_white);
  EXPECT_NE(drawn(large, kRed, 2), large_white);
  EXPECT_NE(drawn(large, kWhite, 3), large_white);
  // The same draw as the first large one, after others with another colour and place: those must
  // not have altered what is kept.
  EXPECT_EQ(drawn(large, kWhite, 2), large_white);
}

// A character on its own is drawn from a composed image kept between draws; a text of
// more characters is laid out afresh. Both must give the same pixels, whatever colour,
// place, blend, target or mask the draw has.
TEST_F(FontDraw, ACharacterDrawnAgainGivesThePixelsOfAFreshLayout) {
  struct Case {
    const char* name;
    int type, edge;
    uint32_t color, edge_color;
    int x, y;
    int blend, param;
    // Whether the screen has an alpha channel of its own, and whether the draw goes through a
    // mask.
    bool alpha_target, masked;
  };
  const Case cases[] = {
      {"plain", kFontTypeAntialiasing, 1, kWhite, 0, 6, 4, kBlendAlpha, 255, false, false},
      {"edge", kFontTypeAntialiasingEdge, 2, kWhite, kRed, 6, 4, kBlendAlpha, 255, false, false},
      {"other colours", kFontTypeAntialiasingEdge, 2, 0x20C040, 0x0000FF, 6, 4, kBlendAlpha, 255, false, false},
      {"cut at the top left", kFontTypeEdge, 1, kWhite, kRed, -7, -9, kBlendAlpha, 255, false, false},
      {"cut at the bottom right", kFontTypeAntialiasing, 1, kWhite, 0, 24, 18, kBlendAlpha, 255, false, false},
      {"translucent", kFontTypeAntialiasingEdge, 2, kWhite, kRed, 6, 4, kBlendAlpha, 100, false, false},
      {"added", kFontTypeAntialiasing, 1, 0x808080, 0, 6, 4, kBlendAdd, 200, false, false},
      {"subtracted", kFontTypeAntialiasing, 1, 0x303030, 0, 6, 4, kBlendSubtract, 255, false, false},
      {"target with alpha", kFontTypeAntialiasingEdge, 2, kWhite, kRed, 6, 4, kBlendAlpha, 180, true, false},
      {"masked", kFontTypeAntialiasingEdge, 2, kWhite, kRed, 6, 4, kBlendAlpha, 255, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int font = Font("IPAGothic", 24, c.type, c.edge);
    auto draw = [&](std::string_view text, uint32_t color) {
      int screen = MakeScreen(32, 32, c.alpha_target);
      SetDrawTarget(screen);
      // The fill must not be blended with the case's own mode, which is set only afterwards.
      SetBlendMode(kBlendNone, 255);
      // Half-transparent grey, so that the case whose target has alpha also tests how text
      // combines with a ground that is not opaque.
      DrawBox(0, 0, 32, 32, 0x80404040u, true);
      if (c.masked) {
        // An open mask: the draw goes through the per-pixel path with a coverage.
        CreateMaskScreen();
        SetUseMask(true);
      }
      SetBlendMode(c.blend, c.param);
      EXPECT_EQ(DrawFontString(c.x, c.y, text, color, font, c.edge_color), 0);
      // Switched off and deleted in every case, so that no mask reaches the next draw.
      SetUseMask(false);
      DeleteMaskScreen();
      return hooks::ReadImagePixels(screen);
    };
    // A control character takes no room: with it the text is laid out, not kept.
    const std::vector<uint32_t> fresh = draw("\xE6\x9E\x97\x01", c.color);
    draw("\xE6\x9E\x97", kGrey);  // the same character kept in another colour first
    // The image was last used in grey, so this fails if the old colour is kept along with the
    // shape.
    EXPECT_EQ(draw("\xE6\x9E\x97", c.color), fresh);
    EXPECT_EQ(draw("\xE6\x9E\x97", c.color), fresh);  // and drawn from what was kept
  }
}

// A bad handle gives -1, while a good one gives 0 even when nothing can be seen. The target is
// compared once at the end, which covers every call.
TEST_F(FontDraw, BadHandlesAndOffScreenTextDrawNothing) {
  int screen = Canvas(16, 16);
  std::vector<uint32_t> before = hooks::ReadImagePixels(screen);
  const int font = Font("IPAGothic", 16, kFontTypeAntialiasing);
  EXPECT_EQ(DrawFontString(0, 0, "x", kWhite, -1), -1);
  EXPECT_EQ(DrawFontStringZoomed(0, 0, 1, 1, "x", kWhite, 12345), -1);
  EXPECT_EQ(DrawFontString(-1000000, 5, "x", kWhite, font), 0);
  EXPECT_EQ(DrawFontString(2147483000, 2147483000, "x", kWhite, font), 0);
  EXPECT_EQ(DrawFontStringZoomed(0, 0, 0.0, 1.0, "x", kWhite, font), 0);
  // An angle that is not a number draws nothing but still counts as success.
  EXPECT_EQ(DrawFontStringRotated(0, 0, 1, 1, 0, 0, std::nan(""), "x", kWhite, font), 0);
  EXPECT_EQ(hooks::ReadImagePixels(screen), before);
}

TEST_F(FontDraw, HugeTextsAreClippedToTheTargetNotAllocatedWhole) {
  // A million large glyphs would need terabytes if laid out whole.
  const int font = Font("IPAGothic", 1000, kFontTypeAntialiasingEdge, 9);
  // At about 1000 pixels a character the line is some 1,000,000,000 pixels wide, of which the
  // target shows 64.
  std::string text;
  for (int i = 0; i < 1000000; ++i) text += "\xE3\x81\x82";
  auto lit = [&](const std::function<int()>& draw) {
    // Canvas makes its screen the target, so it has to come before the draw that is passed in.
    int screen = Canvas(64, 64);
    EXPECT_EQ(draw(), 0);
    int n = 0;
    for (uint32_t p : hooks::ReadImagePixels(screen)) n += (p & 0xFFFFFF) != kGrey;
    return n;
  };
  // Column 500400 of the text falls on the target's left edge: about 400 pixels into the character
  // after the first 500, and 400 down, where its strokes are.
  EXPECT_GT(lit([&] { return DrawFontString(-500400, -400, text, kWhite, font, kRed); }), 0);
  // The same for the rotated draw, which puts a point far along the text at the target's middle.
  EXPECT_GT(lit([&] {
              return DrawFontStringRotated(32, 32, 3.0, 3.0, 400500, 500, 0.3, text, kWhite, font, kRed);
            }),
            0);
  // Widths beyond the int range are capped, not wrapped.
  std::string more = text + text + text;
  // Three million characters come to about 3,000,000,000 pixels, above the int limit; two copies
  // would still fit below it.
  EXPECT_EQ(GetFontStringWidth(more, font), 2147483647);
}

TEST_F(FontDraw, DefaultFontDrawsAndLogsItsTexts) {
  int screen = Canvas(64, 24);
  SetDefaultFont("IPAGothic");
  SetDefaultFontSize(12);
  // Logging runs only around the one draw, so exactly one entry is expected.
  hooks::StartTextLog();
  EXPECT_EQ(DrawDefaultString(2, 2, "エラー", kWhite, 0), 0);
  auto log = hooks::TakeTextLog();
  hooks::StopTextLog();
  // Stops the test here if the log is empty, since log[0] is read next.
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].text, "エラー");
  EXPECT_EQ(log[0].handle, 0);
  int lit = 0;
  for (uint32_t p : hooks::ReadImagePixels(screen)) lit += (p & 0xFFFFFF) != kGrey;
  EXPECT_GT(lit, 20);
}

}  // namespace
