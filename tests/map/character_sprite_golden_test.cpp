// Golden images of sprites: an eight-direction chip with its shadow in a bush beside
// a raised one, and the blend modes with a flash.
#include <gtest/gtest.h>

#include "sprite_fixture.h"
#include "support/golden_images.h"

namespace sprite_test {
namespace {

class GoldenTest : public SpriteTest {
 protected:
  void SetUp() override {
    SpriteTest::SetUp();
    ScreenWidth = kWidth;
    ScreenHeight = kHeight;
    screen_ = platform::MakeScreen(kWidth, kHeight, false);
    platform::SetDrawTarget(screen_);
  }
  void TearDown() override {
    platform::SetDrawTarget(platform::kBackScreen);
    SpriteTest::TearDown();
  }
  std::string Compare(const std::string& name) const {
    return test_support::CompareWithGolden(name, platform::testing::ReadImagePixels(screen_), kWidth, kHeight, 0, 0);
  }
  static void Box(int x, int y, int w, int h, int r, int g, int b) {
    platform::DrawBox(x, y, x + w, y + h, platform::ColorOf(r, g, b), true);
  }

  static constexpr int kWidth = 128;
  static constexpr int kHeight = 96;
  int screen_ = -1;
};

TEST_F(GoldenTest, EightDirectionChipWithShadowInABush) {
  // The bush tile under the left character's feet: tile (1, 2).
  Map.Data.Layers[0][1][2] = map_test::CellFor(kBushPosition);

  Game_Character in_bush, raised;
  Place(in_bush, "hero.png", 2, 3);
  in_bush.Direction = 3;
  Place(raised, "hero.png", 5, 3);
  raised.Direction = 7;
  raised.Pattern = 2;
  raised.Height = 12;
  Game_CharacterSprite first(&in_bush);
  Game_CharacterSprite second(&raised);
  // Building the sprites drew them once; the picture starts afresh.
  platform::SetBlendMode(platform::kBlendNone, 255);
  Box(0, 0, kWidth, kHeight, 76, 166, 76);
  Box(32, 64, 32, 32, 30, 110, 40);
  for (int i = 0; i < 4; ++i) Box(34 + 8 * i, 66 + 4 * (i % 2), 4, 10, 50, 150, 50);
  first.Draw();
  second.Draw();
  EXPECT_EQ(Compare("sprite_bush_shadow"), "");
}

TEST_F(GoldenTest, BlendModesAndAFlash) {
  // Four bands, so that adding, subtracting and multiplying show against each.
  const int bands[4][3] = {{200, 200, 200}, {40, 40, 40}, {200, 80, 40}, {40, 120, 200}};
  std::vector<Game_Character> characters(4);
  std::vector<Game_CharacterSprite> sprites;
  sprites.reserve(4);
  for (int i = 0; i < 4; ++i) {
    Game_Character& c = characters[static_cast<size_t>(i)];
    Place(c, "hero4.png", 2 * i, 2);
    c.EightDirections = false;
    c.RangeBytes[0] = 255;
    c.BlendMode = static_cast<int16_t>(i < 3 ? i + 1 : 0);
    sprites.emplace_back(&c);
  }
  Game_Character& flashing = characters[3];
  flashing.FlashColour = (200 << 16) | (100 << 8) | 100;
  flashing.FlashLength = 30;
  flashing.FlashFramesLeft = 20;
  platform::SetBlendMode(platform::kBlendNone, 255);
  for (int y = 0; y < 4; ++y) Box(0, 24 * y, kWidth, 24, bands[y][0], bands[y][1], bands[y][2]);
  for (Game_CharacterSprite& sprite : sprites) sprite.Draw();
  EXPECT_EQ(Compare("sprite_effects"), "");
}

}  // namespace
}  // namespace sprite_test
