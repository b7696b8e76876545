// Drawing a sprite, read from the draw log: blend by mode, opacity and bush; the bush
// split; zoom, screen scale and culling; the shadow; effects; mask use.
#include <gtest/gtest.h>

#include <tuple>

#include "sprite_fixture.h"

namespace sprite_test {
namespace {

using platform::testing::DrawLogEntry;

// Draws one character and reads the log back: for each image call the operation, its arguments and
// the draw context at that moment. A plain character gives one entry; a bush makes two, the lower
// part first, and a flash or blink repeats them in an added pass. Tests index the log by this
// order. The sprite refers to the character by pointer, so changes between draws take effect
// without rebuilding it.
class DrawTest : public SpriteTest {
 protected:
  // hero.png facing down at step 1 (cell 2) at (176, 192), without a shadow.
  void SetUp() override {
    SpriteTest::SetUp();
    Place(c, "hero.png");
    // With 255 here no shadow is drawn, so log[0] is the body; the shadow test puts it back to 0.
    c.RangeBytes[0] = 255;
  }
  // The feet of a character at half tile (10, 10) stand on tile (5, 5).
  static void PutBushUnderFeet() { Map.Data.Layers[0][5][5] = map_test::CellFor(kBushPosition); }

  Game_Character c;
};

TEST_F(DrawTest, BlendByModeOpacityAndBush) {
  struct Case {
    int32_t blend, opacity, soft;
    bool bush;
    int lower_mode, lower_value;  // the whole cell when not in a bush
    int upper_mode, upper_value;
  };
  // An opaque cell is drawn without blending unless the soft flag asks for alpha at 254. In a bush
  // the lower part gets a third of the opacity, 255 / 3 = 85 or 90 / 3 = 30, and the upper part
  // all of it. Blend 3 uses a different multiply mode for each part.
  const Case cases[] = {
      {0, 255, 0, false, platform::kBlendNone, 255, 0, 0},
      {0, 255, 1, false, platform::kBlendAlpha, 254, 0, 0},
      {0, 200, 0, false, platform::kBlendAlpha, 200, 0, 0},
      {1, 150, 0, false, platform::kBlendAdd, 150, 0, 0},
      {2, 150, 0, false, platform::kBlendSubtract, 150, 0, 0},
      {3, 90, 0, false, platform::kBlendMultiplyAlpha, 90, 0, 0},
      {0, 255, 0, true, platform::kBlendAlpha, 85, platform::kBlendAlpha, 255},
      {1, 150, 0, true, platform::kBlendAdd, 50, platform::kBlendAdd, 150},
      {2, 150, 0, true, platform::kBlendSubtract, 50, platform::kBlendSubtract, 150},
      {3, 90, 0, true, platform::kBlendMultiplyAlpha, 30, platform::kBlendMultiply, 90},
  };
  Game_CharacterSprite sprite(&c);
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "blend " << k.blend << " opacity " << k.opacity << " bush " << k.bush);
    Map.Data.Layers[0][5][5] = k.bush ? map_test::CellFor(kBushPosition) : kEmptyTile;
    c.BlendMode = static_cast<int16_t>(k.blend);
    c.Opacity = static_cast<int16_t>(k.opacity);
    SoftModeFlag = k.soft;
    const std::vector<DrawLogEntry> log = DrawLogged(sprite);
    ASSERT_EQ(log.size(), k.bush ? 2u : 1u);
    EXPECT_EQ(log[0].context.blend_mode, k.lower_mode);
    EXPECT_EQ(log[0].context.blend_param, k.lower_value);
    if (k.bush) {
      EXPECT_EQ(log[1].context.blend_mode, k.upper_mode);
      EXPECT_EQ(log[1].context.blend_param, k.upper_value);
    }
    // The last blend stays set for whoever draws next.
    EXPECT_EQ(platform::GetDrawContext().blend_mode, log.back().context.blend_mode);
  }
}

TEST_F(DrawTest, BushSplitsTheCellAtHalfATile) {
  PutBushUnderFeet();
  Game_CharacterSprite sprite(&c);
  std::vector<DrawLogEntry> log = DrawLogged(sprite);
  ASSERT_EQ(log.size(), 2u);
  const int whole = Handles("hero.png")[0];
  // Cell 2 is column 1 of row 0: the lower 16 pixels, then the 32 above them.
  EXPECT_EQ(log[0].operation, "DrawImagePart");
  // The feet at (176, 192) put the 32 x 48 cell at left 160 and top 144. The cut lies 16 above the
  // feet, so the parts meet at 176 without a gap.
  EXPECT_EQ(log[0].args, (std::vector<double>{160, 176, 32, 32, 32, 16, double(whole), 1}));
  EXPECT_EQ(log[1].args, (std::vector<double>{160, 144, 32, 0, 32, 32, double(whole), 1}));

  // Raised or jumping, the character is drawn whole.
  c.Height = 1;
  EXPECT_EQ(DrawLogged(sprite)[0].operation, "DrawImage");
  c.Height = 0;
  c.JumpCounter = 3;
  EXPECT_EQ(DrawLogged(sprite)[0].operation, "DrawImage");
  c.JumpCounter = 0;

  // Zoomed, each part is cut out, stretched and deleted at once.
  Map.ZoomCurrentPercent = 200;
  // Zooming about the feet keeps (176, 192) fixed: the width becomes 64, from 144 to 208, and the
  // parts reach 32 and 96 pixels up.
  Map.ZoomCurrentX = 176;
  Map.ZoomCurrentY = 192;
  const int images = platform::ImageCount();
  log = DrawLogged(sprite);
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].operation, "DrawImageStretched");
  EXPECT_EQ(std::vector<double>(log[0].args.begin(), log[0].args.begin() + 4),
            (std::vector<double>{144, 160, 208, 192}));
  EXPECT_EQ(std::vector<double>(log[1].args.begin(), log[1].args.begin() + 4),
            (std::vector<double>{144, 96, 208, 160}));
  // The cut-out pieces are images of their own; if they were kept, each zoomed draw in a bush
  // would add more.
  EXPECT_EQ(platform::ImageCount(), images);
}

TEST_F(DrawTest, ACellLowerThanTheBushLineIsDrawnWhole) {
  // The cells are 16 x 8: all 8 rows lie below the cut at 16, so there is no upper part, and the
  // bush's fading is left out too.
  Write("tiny.png", test_support::CharacterSheetPng(6, 16, 8, true));
  PutBushUnderFeet();
  c.SetGraphic("tiny.png");
  Game_CharacterSprite sprite(&c);
  const std::vector<DrawLogEntry> log = DrawLogged(sprite);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].operation, "DrawImage");
  EXPECT_EQ(log[0].context.blend_mode, platform::kBlendNone);
}

TEST_F(DrawTest, ZoomScaleAndTheSystemOffset) {
  Game_CharacterSprite sprite(&c);
  Map.ZoomCurrentPercent = 150;
  Map.ZoomCurrentX = 100;
  Map.ZoomCurrentY = 100;
  // (176, 192) moves to (214, 238); the cell grows to 48 x 72.
  std::vector<DrawLogEntry> log = DrawLogged(sprite);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].operation, "DrawImageStretched");
  EXPECT_EQ(std::vector<double>(log[0].args.begin(), log[0].args.begin() + 4),
            (std::vector<double>{190, 166, 238, 238}));

  Map.ZoomCurrentPercent = 100;
  // The zoom centre is still (100, 100) but has no effect at 100 %. The scale doubles position and
  // size alike: 160 becomes 320 and 192 becomes 384.
  ScreenScale = 2;
  log = DrawLogged(sprite);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(std::vector<double>(log[0].args.begin(), log[0].args.begin() + 4),
            (std::vector<double>{320, 288, 384, 384}));

  ScreenScale = 1;
  // Added to y in whole pixels; with zoom and scale back to normal the plain draw returns.
  SystemState.SystemValue49 = 7;
  log = DrawLogged(sprite);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].operation, "DrawImage");
  EXPECT_EQ(log[0].args[1], 144 + 7);
}

TEST_F(DrawTest, CullingAtEachMargin) {
  struct Case {
    int32_t x, y;
    bool drawn;
  };
  // A 32 x 48 cell, 32-pixel tiles, a 640 x 480 screen; with no height the base Y is Y.
  const Case cases[] = {{-64, 200, true},  {-65, 200, false}, {704, 200, true},  {705, 200, false},
                        {300, -128, true}, {300, -129, false}, {300, 560, true}, {300, 561, false}};
  // The limits themselves still draw. Sideways the margin is cell plus tile, 32 + 32 = 64; below
  // it is 48 + 32 = 80, and above it is 48 more.
  c.MoveTo(0, 0, 1);
  Game_CharacterSprite sprite(&c);
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.x << ", " << k.y);
    // At drawn position 0 the screen x is 16 - scroll / 4, so x = -64 needs a scroll of 320.
    Map.ScrollX = -4 * (k.x - kTile / 2);
    Map.ScrollY = -4 * (k.y - kTile);
    EXPECT_EQ(DrawLogged(sprite).size(), k.drawn ? 1u : 0u);
  }
}

TEST_F(DrawTest, ShadowStaysOnTheGroundAndShrinksWithHeight) {
  c.RangeBytes[0] = 0;
  c.Height = 40;
  Game_CharacterSprite sprite(&c);
  const std::vector<DrawLogEntry> log = DrawLogged(sprite);
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].operation, "DrawImageStretched");
  // Half width 16 and height 16 shrink by 10 at the sides and 5 at top and bottom.
  EXPECT_EQ(std::vector<double>(log[0].args.begin(), log[0].args.begin() + 4),
            (std::vector<double>{170, 181, 182, 187}));
  // The sides run from 176 - 6 to 176 + 6, and the height from 192 - 16 + 5 to 192 - 5. The shadow
  // shares the body's facing and step, hence cell 2.
  EXPECT_EQ(CellOf("shadow.png", log[0].args[4]), 2);
  EXPECT_EQ(log[1].args[1], 192 - 40 - kCellHeight);
}

TEST_F(DrawTest, OpacityAndCellsThatDrawNothing) {
  Game_CharacterSprite sprite(&c);
  struct Case {
    const char* what;
    int16_t opacity;
    int32_t target, start, left, duration;
    size_t drawn;
    int blend_value;
  };
  // With 5 of 10 frames left the change is halfway to -100, so 255 - 50 = 205. With none left the
  // target counts in full: 50 - 100 is clamped to 0 and draws nothing, 255 + 50 to 255. The last
  // row's duration of 0 must not be divided by.
  const Case cases[] = {{"halfway down a fade", 255, -100, 0, 5, 10, 1, 205},
                        {"transparent", 0, 0, 0, 0, 0, 0, 0},
                        {"faded out", 50, -100, 0, 0, 10, 0, 0},
                        {"beyond full", 255, 50, 50, 0, 0, 1, 255}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    c.Opacity = k.opacity;
    c.OpacityChangeTarget = k.target;
    c.OpacityChangeStart = k.start;
    c.OpacityChangeFramesLeft = k.left;
    c.OpacityChangeDuration = k.duration;
    const std::vector<DrawLogEntry> log = DrawLogged(sprite);
    ASSERT_EQ(log.size(), k.drawn);
    if (k.drawn) {
      EXPECT_EQ(log[0].context.blend_param, k.blend_value);
    }
  }
  // Full opacity again, so the empty logs below come from the facing and the step alone. Handle 0
  // is the whole sheet, so a cell of 0 or less must not be drawn.
  c.Opacity = 255;
  c.OpacityChangeTarget = c.OpacityChangeStart = 0;
  c.Direction = 0;
  EXPECT_TRUE(DrawLogged(sprite).empty());
  c.Direction = 2;
  c.Pattern = -3;
  EXPECT_TRUE(DrawLogged(sprite).empty());
}

TEST_F(DrawTest, WalkingCellsLastTwoFramesAfterTheStep) {
  Write("walkTX.png", test_support::CharacterSheetPng(6, kCellWidth, kCellHeight, false));
  c.SetGraphic("walkTX.png");
  // With four directions the six columns are three standing steps and then three walking ones, so
  // step 0 facing down is cell 1 or cell 4.
  c.EightDirections = false;
  c.Pattern = 0;
  Game_CharacterSprite sprite(&c);
  struct Case {
    bool now, last, before;
    int32_t in_place, cell;
  };
  // Moving in this frame or either of the two before selects the walking cells, so a short pause
  // between steps does not show the standing one. In-place 1 forces them; 2 does not.
  for (const Case& k : {Case{false, false, false, 0, 1}, Case{true, false, false, 0, 4},
                        Case{false, true, false, 0, 4}, Case{false, false, true, 0, 4},
                        Case{false, false, false, 1, 4}, Case{false, false, false, 2, 1}}) {
    c.Moving = k.now;
    c.MovingLastFrame = k.last;
    c.MovingTwoFramesAgo = k.before;
    c.WalkInPlace = k.in_place;
    const std::vector<DrawLogEntry> log = DrawLogged(sprite);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(CellOf("walkTX.png", log[0].args[2]), k.cell);
  }
}

TEST_F(DrawTest, MaskUseFollowsTheDrawingFilter) {
  Game_CharacterSprite sprite(&c);
  MaskScreen.Created = 1;
  // For 0 and 1 the mask starts in the opposite state, so the draw itself has to switch it; with 2
  // it is already on and stays on.
  for (const auto& [filter, before, during] :
       {std::tuple{0, true, false}, std::tuple{1, false, true}, std::tuple{2, true, true}}) {
    c.DrawingFilter = static_cast<uint8_t>(filter);
    platform::SetUseMask(before);
    EXPECT_EQ(DrawLogged(sprite)[0].context.use_mask, during);
  }
  // Without a mask screen the filter is not looked at.
  MaskScreen.Created = 0;
  c.DrawingFilter = 1;
  platform::SetUseMask(false);
  EXPECT_FALSE(DrawLogged(sprite)[0].context.use_mask);
  platform::SetUseMask(false);
}

struct Brightness {
  int red, green, blue;
  bool operator==(const Brightness&) const = default;
};
Brightness BrightnessOf(const platform::DrawContextState& s) { return {s.bright_red, s.bright_green, s.bright_blue}; }

// Each channel is stored with 100 added, so -100 to 155 fits a byte: (100, 0, 0) packs as 200,
// 100, 100.
int32_t Colour(int red, int green, int blue) { return (red + 100) << 16 | (green + 100) << 8 | (blue + 100); }

TEST_F(DrawTest, FlashAddsItsColourInASecondPass) {
  c.FlashColour = Colour(100, 0, 0);
  c.FlashLength = 30;
  c.FlashFramesLeft = 15;
  Game_CharacterSprite sprite(&c);
  platform::SetDrawBrightness(200, 200, 200);
  const std::vector<DrawLogEntry> log = DrawLogged(sprite);
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(BrightnessOf(log[0].context), (Brightness{255, 255, 255}));
  EXPECT_EQ(log[0].context.blend_mode, platform::kBlendNone);
  EXPECT_EQ(log[1].context.blend_mode, platform::kBlendAdd);
  EXPECT_EQ(log[1].context.blend_param, 255);
  // A whole flash of +100 gives 254, so 15 of 30 frames give 127. The brightness carries the
  // colour while the blend value stays 255.
  EXPECT_EQ(BrightnessOf(log[1].context), (Brightness{127, 0, 0}));
  EXPECT_EQ(log[1].args, log[0].args);
  // Afterwards the brightness comes back from the tone.
  EXPECT_EQ(BrightnessOf(platform::GetDrawContext()), (Brightness{255, 255, 255}));
  // 255 - 50 is 205, while the +20 cannot raise green beyond 255.
  SystemState.ToneCurrent = {-50, 20, 0};
  DrawLogged(sprite);
  EXPECT_EQ(BrightnessOf(platform::GetDrawContext()), (Brightness{205, 255, 255}));
  SystemState.ToneCurrent = {10, 10, 10};
  DrawLogged(sprite);
  EXPECT_EQ(BrightnessOf(platform::GetDrawContext()), (Brightness{127, 0, 0}));
}

TEST_F(DrawTest, BlinkModes) {
  struct Case {
    int32_t mode;
    Brightness first, second;
  };
  c.BlinkColour = Colour(0, 100, 0);
  c.BlinkPeriod = 20;
  // The distance 30 - 20 over the period 20 is 500 thousandths: mode 0 adds 127 in the second
  // pass. Mode 1 gives -500, which darkens the first pass to 255 - 127 = 128 and leaves the second
  // black.
  c.BlinkPhase = 30;
  // Mode 2 follows a quarter of a neutral flash.
  c.FlashColour = Colour(0, 0, 0);
  // 10 of 40 frames is 250 thousandths, which turns the blink's +100 into 63 in mode 2.
  c.FlashLength = 40;
  c.FlashFramesLeft = 10;
  Game_CharacterSprite sprite(&c);
  for (const Case& k : {Case{0, {255, 255, 255}, {0, 127, 0}}, Case{1, {255, 128, 255}, {0, 0, 0}},
                        Case{2, {255, 255, 255}, {0, 63, 0}}}) {
    SCOPED_TRACE(k.mode);
    c.BlinkMode = k.mode;
    const std::vector<DrawLogEntry> log = DrawLogged(sprite);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(BrightnessOf(log[0].context), k.first);
    EXPECT_EQ(BrightnessOf(log[1].context), k.second);
  }
}

TEST_F(DrawTest, FlashInABushAddsBothParts) {
  PutBushUnderFeet();
  c.Opacity = 200;
  c.FlashColour = Colour(0, 0, 100);
  c.FlashFramesLeft = 1;
  Game_CharacterSprite sprite(&c);
  const std::vector<DrawLogEntry> log = DrawLogged(sprite);
  ASSERT_EQ(log.size(), 4u);
  // The lower part gets 200 / 3 = 66. Both normal parts are drawn before the two added ones, which
  // use 255 and 200.
  const std::pair<int, int> expected[] = {{platform::kBlendAlpha, 66},
                                          {platform::kBlendAlpha, 200},
                                          {platform::kBlendAdd, 255},
                                          {platform::kBlendAdd, 200}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(log[i].operation, "DrawImagePart");
    EXPECT_EQ(std::pair(log[i].context.blend_mode, log[i].context.blend_param), expected[i]);
  }
  // The added parts must cover exactly the pixels of the normal ones, or the flash would show
  // beside the character.
  EXPECT_EQ(log[2].args, log[0].args);
  EXPECT_EQ(log[3].args, log[1].args);
}

}  // namespace
}  // namespace sprite_test
