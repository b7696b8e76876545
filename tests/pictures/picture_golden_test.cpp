// Drawn pictures compared with reviewed images: a turned cut-out, a tiled window beside
// a gradient and triangles, tinted pictures in every blend mode, and running effects.
#include <string>
#include <vector>

#include "data/game_settings.h"
#include "picture_command_args.h"
#include "picture_fixture.h"
#include "support/golden_images.h"

namespace picture_test {
namespace {

// Shows pictures in the live list, draws layer 0 onto a 128 x 96 off-screen image and compares the
// pixels with a stored one. The fixture makes that image the draw target and lays a checkerboard
// under it before any test draws, so see-through parts show what lies behind. A test then writes
// its source image, adds and shows pictures, calls DrawLayer and expects an empty string from
// Compare.
constexpr int32_t kTileEdges = 0x200;

// Cells of distinct colours, `cell` pixels square, `columns` x `rows` of them.
std::string Cells(int cell, int columns, int rows) {
  const std::vector<uint32_t> colours = {0xFFE03030, 0xFF30C030, 0xFF3050E0, 0xFFE0E030, 0xFFE030E0,
                                         0xFF30E0E0, 0xFFF08020, 0xFF8040C0, 0xFFFFFFFF};
  const int width = cell * columns, height = cell * rows;
  std::vector<uint32_t> pixels;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Cells are numbered row by row. With 16-pixel cells in 4 columns, pixel (20, 17) lies in
      // cell 1 * 4 + 1 = 5. Beyond nine cells the colours repeat.
      const uint32_t c = colours[size_t((y / cell * columns + x / cell) % colours.size())];
      // A dark dot in each cell's corner shows its turn and its repeats.
      pixels.push_back(x % cell < 2 && y % cell < 2 ? 0xFF000000 : c);
    }
  }
  return test_support::PngFile(pixels, width, height);
}

class PictureGoldenTest : public PictureTest {
 protected:
  void SetUp() override {
    PictureTest::SetUp();
    Game_Settings::SetValue(kSettingValueDataVersion, 300);
    // Must follow the base set-up, whose graphics reset would discard the screen and the target.
    screen_ = platform::MakeScreen(kWidth, kHeight, false);
    platform::SetDrawTarget(screen_);
    for (int y = 0; y < kHeight; y += 8) {
      for (int x = 0; x < kWidth; x += 8) {
        platform::DrawBox(x, y, x + 8, y + 8, (x + y) / 8 % 2 ? 0xFF303030u : 0xFF707070u, true);
      }
    }
    platform::SetDrawMode(platform::kDrawBilinear);
  }
  void TearDown() override {
    Game_Settings::SetValue(kSettingValueDataVersion, version_);
    PictureTest::TearDown();
  }
  std::string Compare(const std::string& golden) {
    return test_support::CompareWithGolden(golden, platform::testing::ReadImagePixels(screen_), kWidth, kHeight, 2, 0);
  }

  static constexpr int kWidth = 128, kHeight = 96;
  int screen_ = -1;
  // Read when the fixture is constructed, before SetUp overwrites the setting, so TearDown can put
  // it back.
  int16_t version_ = Game_Settings::GetValue(kSettingValueDataVersion);
};

TEST_F(PictureGoldenTest, TurnedZoomedCutOut) {
  File("cells.png", Cells(16, 4, 2));
  Game_Picture& p = Add(1);
  // Angles are in tenths of a degree, so 300 turns the picture by 30 degrees.
  Show(p, {.source = "<CUT/X8-40/Y0-32>cells.png", .x = 64, .y = 48, .zoomX = 150, .zoomY = 120, .angle = 300,
           .anchor = 1});
  ASSERT_EQ(p.cutOut, 1);
  PictureList.DrawLayer(0);
  EXPECT_EQ(Compare("picture_turned_cut_out"), "");
}

TEST_F(PictureGoldenTest, TiledWindowGradientAndTriangles) {
  File("window.png", Cells(6, 3, 3));
  Show(Add(1), {.source = "window.png", .dx = 52, .dy = 40, .x = 4, .y = 4, .flags = kTileEdges, .kind = 4});
  auto shape = [this](int32_t n, ShowArgs a) {
    a.kind = 4;
    Show(Add(n), a);
  };
  shape(2, {.source = "<GRADX-900-039>", .dx = 60, .dy = 40, .x = 64, .y = 4});
  // Colours pack red, green and blue with 100 as neutral: here only green is lowered, to 60.
  shape(3, {.source = "<GRADY-099-990>", .dx = 52, .dy = 40, .x = 4, .y = 52, .colour = 100 * 65536 + 60 * 256 + 100});
  shape(4, {.source = "<TRI-UP>", .dx = 28, .dy = 40, .x = 64, .y = 52});
  shape(5, {.source = "<TRI-RIGHT>", .dx = 28, .dy = 40, .x = 96, .y = 52, .colour = 150 * 65536 + 50 * 256 + 50});
  PictureList.DrawLayer(0);
  EXPECT_EQ(Compare("picture_window_shapes"), "");
}

TEST_F(PictureGoldenTest, TintedPicturesInEachBlendMode) {
  File("cells.png", Cells(8, 2, 2));
  // Row one plain, row two tinted (red raised, which adds a second pass; blue lowered).
  for (int32_t blend = 0; blend < 5; ++blend) {
    for (int row = 0; row < 2; ++row) {
      // The 16-pixel image becomes 20 x 32 when zoomed, so steps of 24 across and 44 down keep the
      // ten pictures apart.
      Show(Add(blend * 2 + row), {.source = "cells.png", .x = 4 + blend * 24, .y = 8 + row * 44, .opacity = 192,
                                  .flags = blend, .zoomX = 125, .zoomY = 200,
                                  .colour = row == 0 ? kNeutralColour : 160 * 65536 + 100 * 256 + 40});
    }
  }
  PictureList.DrawLayer(0);
  EXPECT_EQ(Compare("picture_blend_modes"), "");
}

TEST_F(PictureGoldenTest, OneEffectEach) {
  File("cells.png", Cells(20, 2, 2));
  struct Effect {
    int32_t kind, p1, p2, p3, duration;
  };
  // Flash, darkening tone, shake, zoom bounce, turning about a point, cell animation.
  const std::vector<Effect> effects = {{0, 100, 100, 0, 20},  {1, -80, -20, 60, 0}, {3, 6, 0, 3, 4},
                                       {7, 30, 60, 0, 10},    {11, 8, 0, 0, 0},     {9, 1, 4, 0, 2}};
  for (int32_t n = 0; n < 6; ++n) {
    // Only picture 4 is turned, by 45 degrees: its pivot offset turns with the picture and would
    // otherwise be a plain shift of 8 pixels.
    Show(Add(n), {.source = "cells.png", .dx = 2, .dy = 2, .x = 24 + n % 3 * 40, .y = 24 + n / 3 * 48,
                  .angle = n == 4 ? 450 : 0, .anchor = 1});
    const Effect& e = effects[size_t(n)];
    At(n).SetEffect(e.kind, e.p1, e.p2, e.p3, e.duration);
  }
  // Five frames leave the effects in mid-course: the flash has 15 of 20 frames left, the bounce is
  // half way up and the animation, at 2 frames a cell, shows its third cell.
  for (int frame = 0; frame < 5; ++frame) PictureList.Update();
  PictureList.DrawLayer(0);
  EXPECT_EQ(Compare("picture_effects"), "");
}

}  // namespace
}  // namespace picture_test
