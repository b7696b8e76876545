// Loading a sprite's chip, shadow and overlays, and loading them again only when the
// character's look changed.
#include <gtest/gtest.h>

#include "sprite_fixture.h"

namespace sprite_test {
namespace {

using LoadTest = SpriteTest;

// Loading is checked by what LoadChip leaves behind: a made-up image number survives a call that
// had no reason to load, and gives way to the cache's number once there is one.
TEST_F(LoadTest, ReloadsOnlyWhenTheLookChanges) {
  Write("hero4T.png", test_support::CharacterSheetPng(4, 24, 40, false));
  Write("whole$.png", test_support::PngFile(std::vector<uint32_t>(20 * 30, 0xFFFFFFFF), 20, 30));
  Game_Character c;
  Place(c, "hero.png");
  Game_CharacterSprite sprite(&c);
  EXPECT_EQ(sprite.Columns, 6);
  EXPECT_EQ(c.CellWidth, kCellWidth);
  EXPECT_EQ(c.CellHeight, kCellHeight);
  // Half the cell width: hero.png is 192 pixels wide with 6 columns, so a cell is 32 and its half
  // 16.
  EXPECT_EQ(sprite.HalfWidth, 16);

  // A marker that only a reload would replace.
  sprite.ChipImage = 99;
  sprite.LoadChip();
  EXPECT_EQ(sprite.ChipImage, 99);
  Screen.SpritesRefresh = 1;
  sprite.LoadChip();
  EXPECT_EQ(sprite.ChipImage, GraphicCache.IndexByName.at("hero.png"));
  // With the flag down again, the loads below must come from the new file and direction setting;
  // left at 1 it would hide a missed change.
  Screen.SpritesRefresh = 0;

  struct Case {
    const char* file;
    bool eight;
    int32_t kind, columns, cell_width, cell_height;
  };
  // The last case returns to hero.png after a picture that is one single cell, so columns and cell
  // size must be set anew and not kept from 20 x 30.
  for (const Case& k : {Case{"hero4T.png", false, 1, 4, 24, 40}, Case{"whole$.png", true, -1, 1, 20, 30},
                        Case{"hero.png", true, 0, 6, kCellWidth, kCellHeight}}) {
    SCOPED_TRACE(k.file);
    c.SetGraphic(k.file);
    c.EightDirections = k.eight;
    sprite.LoadChip();
    EXPECT_EQ(sprite.ChipImage, GraphicCache.IndexByName.at(k.file));
    EXPECT_EQ(sprite.LoadedKind, k.kind);
    EXPECT_EQ(sprite.Columns, k.columns);
    EXPECT_EQ(c.CellWidth, k.cell_width);
    EXPECT_EQ(c.CellHeight, k.cell_height);
  }
  EXPECT_TRUE(TakeReportedErrorsForTest().empty());
}

TEST_F(LoadTest, ATileGraphicDrawsItsTileOfTheBaseImage) {
  Game_Character c;
  Place(c, "hero.png");
  Game_CharacterSprite sprite(&c);
  // Set after the sprite was built, so drawing has to notice the new look; the test makes no
  // LoadChip call in between.
  c.TileGraphic = 13;
  // The shadow loaded with the sheet stays; the tile is drawn last.
  const auto log = DrawLogged(sprite);
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[1].operation, "DrawImage");
  EXPECT_EQ(CellOf("tiles.png", log[1].args[2]), 14);
  // The tile is centred on x 176 and stands on y 192, so with 32-pixel tiles its top left corner
  // is at 160, 160.
  EXPECT_EQ(log[1].args[0], 176 - kTile / 2);
  EXPECT_EQ(log[1].args[1], 192 - kTile);
  EXPECT_EQ(sprite.Columns, 8);
  EXPECT_EQ(c.CellHeight, kTile);
  // A map without a base image cannot show tiles.
  Map.ImageNames[0].clear();
  Game_CharacterSprite without_base(&c);
  EXPECT_TRUE(without_base.LoadFailed);
}

// Any tile graphic a map or save may hold: one past the last cell draws no tile.
TEST_F(LoadTest, ATileGraphicPastTheLastCellDrawsNoTile) {
  Game_Character c;
  Place(c, "hero.png");
  Game_CharacterSprite sprite(&c);
  // The cell is the graphic plus one, and for this value that sum does not fit an int32_t.
  c.TileGraphic = INT32_MAX;
  for (const auto& entry : DrawLogged(sprite)) {
    // The shadow may still be in the log. An entry with fewer than three arguments has no image to
    // look up.
    if (entry.args.size() > 2) {
      EXPECT_EQ(CellOf("tiles.png", entry.args[2]), -1) << entry.operation;
    }
  }
}

TEST_F(LoadTest, AnOverlayWithoutTheTileCellIsSkipped) {
  // Over a tile chip an overlay is cut into the tile grid: 8 x 4 cells of 32 pixels.
  Write("glow.png", test_support::PngFile(std::vector<uint32_t>(8 * kTile * 4 * kTile, 0x80FFFFFF), 8 * kTile,
                                          4 * kTile));
  Game_Character c;
  Place(c, "hero.png");
  // Number 255 means no shadow, so the log begins with the tile itself.
  c.RangeBytes[0] = 255;
  c.OverlayGraphics = {"glow.png"};
  c.GraphicChanged = 1;
  c.TileGraphic = 40;  // cell 41 of 48 tiles; the overlay has 32 cells
  Game_CharacterSprite sprite(&c);
  const auto log = DrawLogged(sprite);
  // Cell 41 is beyond the overlay's 32, so the tile is drawn alone, and the last check shows that
  // this is not reported as an error.
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(CellOf("tiles.png", log[0].args[2]), 41);
  c.TileGraphic = 20;
  const auto both = DrawLogged(sprite);
  ASSERT_EQ(both.size(), 2u);
  EXPECT_EQ(CellOf("glow.png", both[1].args[2]), 21);
  EXPECT_TRUE(TakeReportedErrorsForTest().empty());
}

TEST_F(LoadTest, AMissingFileDrawsNothingUntilTheSpriteIsRebuilt) {
  Game_Character c;
  Place(c, "later.png");
  Game_CharacterSprite sprite(&c);
  EXPECT_TRUE(sprite.LoadFailed);
  EXPECT_EQ(TakeReportedErrorsForTest().size(), 1u);
  Write("later.png", test_support::CharacterSheetPng(6, kCellWidth, kCellHeight, true));
  // The file exists by now, but LoadFailed keeps this sprite from trying again; a new sprite for
  // the same character starts without the mark and loads it.
  EXPECT_TRUE(DrawLogged(sprite).empty());
  Game_CharacterSprite rebuilt(&c);
  EXPECT_FALSE(rebuilt.LoadFailed);
  EXPECT_FALSE(DrawLogged(rebuilt).empty());
}

TEST_F(LoadTest, ShadowByNumber) {
  struct Case {
    const char* what;
    uint8_t number;
    int8_t setting;
    const char* image;
  };
  for (const Case& k : {Case{"shadow 0", 0, 1, "shadow.png"}, Case{"shadow 1", 1, 1, "shadow2.png"},
                        Case{"an empty name", 2, 1, nullptr}, Case{"no shadow", 255, 1, nullptr},
                        Case{"shadows off", 0, 0, nullptr}}) {
    SCOPED_TRACE(k.what);
    Game_Settings::SetByte(kSettingByteShadows, k.setting);
    Game_Character c;
    Place(c, "hero.png");
    c.RangeBytes[0] = k.number;
    Game_CharacterSprite sprite(&c);
    // The number is remembered even where no image results: for an empty name, for 255 and with
    // shadows off.
    EXPECT_EQ(c.ShadowLastLoaded, k.number);
    EXPECT_EQ(sprite.ShadowImage, k.image ? GraphicCache.IndexByName.at(k.image) : -1);
  }
  // Another number is taken at the next load, with nothing else changed.
  Game_Character c;
  // The last case left shadows switched off, which is why this sprite begins without one.
  Place(c, "hero.png");
  Game_CharacterSprite sprite(&c);
  EXPECT_EQ(sprite.ShadowImage, -1);
  Game_Settings::SetByte(kSettingByteShadows, 1);
  c.RangeBytes[0] = 1;
  sprite.LoadChip();
  EXPECT_EQ(sprite.ShadowImage, GraphicCache.IndexByName.at("shadow2.png"));
  EXPECT_EQ(sprite.ShadowHalfWidth, 8);
  EXPECT_EQ(sprite.ShadowHeight, 8);
  EXPECT_TRUE(TakeReportedErrorsForTest().empty());
}

TEST_F(LoadTest, AnOverlayOfAnotherSizeIsReportedOnceAndDropped) {
  Write("hat.png", test_support::CharacterSheetPng(6, kCellWidth, kCellHeight, true, {0xFFC02020}));
  Write("small.png", test_support::CharacterSheetPng(6, 16, 24, true));
  Write("cape.png", test_support::CharacterSheetPng(6, kCellWidth, kCellHeight, true, {0xFF20C020}));
  Game_Character c;
  Place(c, "hero.png");
  c.OverlayGraphics = {"hat.png", "small.png", "cape.png"};
  c.GraphicChanged = 1;
  Game_CharacterSprite sprite(&c);
  const std::vector<ReportedError> reports = TakeReportedErrorsForTest();
  // The other two overlays match the base. small.png has 6 columns of 16 and 4 rows of 24 pixels,
  // which makes the 96 x 96 in the message.
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].first, "重ねキャラチップのサイズがベースと異なります！ > 横96 縦96 (ベース 192 x 192)");
  EXPECT_EQ(reports[0].second, "small.png");
  EXPECT_NE(reports[0].third.find("処理地点"), std::string::npos);
  // The bad name is emptied in place instead of removed, so cape.png keeps index 2 and the names
  // stay in step with OverlayImages.
  EXPECT_EQ(c.OverlayGraphics, (std::vector<std::string>{"hat.png", "", "cape.png"}));
  EXPECT_EQ(sprite.OverlayImages[1], -1);
  EXPECT_EQ(c.GraphicChanged, 0);

  const auto log = DrawLogged(sprite);
  ASSERT_EQ(log.size(), 4u);  // shadow, chip, hat, cape
  EXPECT_GE(CellOf("hat.png", log[2].args[2]), 1);
  EXPECT_GE(CellOf("cape.png", log[3].args[2]), 1);
  EXPECT_TRUE(TakeReportedErrorsForTest().empty());
}

TEST_F(LoadTest, OnlyChangedOverlaysAreLoadedAgain) {
  Write("hat.png", test_support::CharacterSheetPng(6, kCellWidth, kCellHeight, true));
  Write("cape.png", test_support::CharacterSheetPng(6, kCellWidth, kCellHeight, true));
  Game_Character c;
  Place(c, "hero.png");
  c.OverlayGraphics = {"hat.png", "hat.png"};
  c.GraphicChanged = 1;
  Game_CharacterSprite sprite(&c);
  // A made-up number in slot 0 survives the next load only if that slot is left alone: its name is
  // unchanged, while slot 1 gets another.
  sprite.OverlayImages[0] = 77;
  c.OverlayGraphics[1] = "cape.png";
  c.GraphicChanged = 1;
  sprite.LoadChip();
  EXPECT_EQ(sprite.OverlayImages[0], 77);
  EXPECT_EQ(sprite.OverlayImages[1], GraphicCache.IndexByName.at("cape.png"));
  // Another count loads every entry.
  c.OverlayGraphics.push_back("hat.png");
  c.GraphicChanged = 1;
  sprite.LoadChip();
  EXPECT_EQ(sprite.OverlayImages[0], GraphicCache.IndexByName.at("hat.png"));
  EXPECT_EQ(sprite.OverlayImages.size(), 3u);
  // A failed overlay load stops the sprite and keeps the request.
  c.OverlayGraphics[2] = "gone.png";
  c.GraphicChanged = 1;
  sprite.LoadChip();
  EXPECT_TRUE(sprite.LoadFailed);
  EXPECT_EQ(c.GraphicChanged, 1);
  TakeReportedErrorsForTest();
}

}  // namespace
}  // namespace sprite_test
