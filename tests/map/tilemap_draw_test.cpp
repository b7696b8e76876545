// The tilemap's three passes: base tiles and autotile quarters, which pass draws which
// layer, the scroll, shake, looping and zoom, the loading reports and the autotile
// questions of scripts.
#include <gtest/gtest.h>

#include <vector>

#include "tilemap_fixture.h"

namespace map_test {
namespace {

using Drawn = std::vector<DrawnImage>;

class TilemapDrawTest : public TilemapTest {
 protected:
  void SetUp() override {
    TilemapTest::SetUp();
    WriteBase("base.png", 16);
    WriteAutotile("water.png", 3);
  }
};

TEST_F(TilemapDrawTest, AutotileQuartersFollowTheirPatternDigitsAndTheAnimationFrame) {
  Build(4, 3);
  Set(0, 1, 1, Autotile(2, 1234));
  Game_Tilemap tilemap;
  struct Case {
    int32_t counter;
    int elements[4];
  };
  // Quarter cells 2f + P0 x 4g, 2f + 1 + P1 x 4g, 2f + (2 P2 + 1) x 2g, 2f + 1 + (2 P3 + 1) x 2g with
  // g = 3, one more as elements of the handle list; the counter / 20 is the frame.
  const Case cases[] = {{0, {13, 26, 43, 56}}, {59, {17, 30, 47, 60}}, {60, {13, 26, 43, 56}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.counter);
    Map.FrameCounter = c.counter;
    const Drawn drawn = Logged([&] { DrawFrame(tilemap); });
    EXPECT_EQ(drawn, (Drawn{At("water.png", c.elements[0], 16, 16), At("water.png", c.elements[1], 24, 16),
                            At("water.png", c.elements[2], 16, 24), At("water.png", c.elements[3], 24, 24)}));
    // What a script asks for each quarter is the element drawn there now.
    for (int q = 0; q < 4; ++q) EXPECT_EQ(tilemap.TileInfo(3, 0, 2 + q % 2, 2 + q / 2, 0, 1), c.elements[q]) << q;
  }
}

TEST_F(TilemapDrawTest, AutotileValuesAndImagesThatCannotBeDrawnDrawWhatTheyCan) {
  WriteAutotile("narrow.png", 1, 5);
  // Half a tile wide: no frame at all.
  WriteImage("sliver.png", std::vector<uint32_t>(8 * 80, 0xFFFFFFFF), 8, 80);
  struct Case {
    const char* what;
    int32_t value;
    size_t quarters;
  };
  const Case cases[] = {
      {"autotile 32, the last slot", Autotile(32, 0), 4},
      {"autotile 33 would be slot 32", Autotile(33, 0), 0},
      {"past autotile 33", Autotile(33, 1), 0},
      {"the empty autotile", Autotile(1, 1234), 0},
      {"a pattern digit past the five rows", Autotile(3, 9), 3},
      {"top-left digits above the thousands", Autotile(3, 99000), 3},
      {"an image narrower than a tile", Autotile(4, 0), 0},
      {"a slot without an image", Autotile(5, 0), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Build(2, 2);
    Map.ImageNames[2] = "narrow.png";
    Map.ImageNames[3] = "sliver.png";
    Map.ImageNames[31] = "water.png";
    Set(0, 0, 0, c.value);
    Game_Tilemap tilemap;
    EXPECT_EQ(Logged([&] { DrawFrame(tilemap); }).size(), c.quarters);
  }
}

TEST_F(TilemapDrawTest, EachPassDrawsItsLayersAndLaterPassesGoOnWhereTheCellStopped) {
  Build(4, 3)
      .Flag(32 + 1, 0x100)  // a roof edge, drawn with its row
      .Flag(32 + 3, 0x10);  // drawn over every character
  // Ground, roof edge and decoration on one cell; a pass-2 tile under two low ones on
  // another; empty cells and a tile past the image's 16 around them.
  Set(0, 0, 0, Base(0));
  Set(1, 0, 0, Base(1));
  Set(2, 0, 0, Base(2));
  Set(0, 2, 1, Base(3));
  Set(1, 2, 1, Base(4));
  Set(2, 2, 1, Base(5));
  Set(0, 3, 2, Base(16));
  Set(1, 3, 2, kEmpty + 4444);
  Game_Tilemap tilemap;
  Screen.MapDrawCache[0] = Game_ScreenRecord::kMapDrawCacheInvalid;
  EXPECT_EQ(Logged([&] { tilemap.Draw(0, -1); }), (Drawn{At("base.png", 1, 0, 0)}));
  EXPECT_EQ(Logged([&] { tilemap.Draw(1, 1); }), Drawn{});
  EXPECT_EQ(Logged([&] { tilemap.Draw(1, 0); }), (Drawn{At("base.png", 2, 0, 0), At("base.png", 3, 0, 0)}));
  // Drawn once only, however often its row comes.
  EXPECT_EQ(Logged([&] { tilemap.Draw(1, 0); }), Drawn{});
  EXPECT_EQ(Logged([&] { tilemap.Draw(2, -1); }),
            (Drawn{At("base.png", 4, 32, 16), At("base.png", 5, 32, 16), At("base.png", 6, 32, 16)}));
}

TEST_F(TilemapDrawTest, LayersThatNothingWroteDrawNothingAndStayUnbuilt) {
  Build(4, 3);
  Set(0, 1, 1, Base(0));
  Game_Tilemap tilemap;
  Screen.MapDrawCache[0] = Game_ScreenRecord::kMapDrawCacheInvalid;
  EXPECT_EQ(Logged([&] { tilemap.Draw(0, -1); }), (Drawn{At("base.png", 1, 16, 16)}));
  for (int row = 0; row < 3; ++row) EXPECT_EQ(Logged([&] { tilemap.Draw(1, row); }), Drawn{});
  EXPECT_EQ(Logged([&] { tilemap.Draw(2, -1); }), Drawn{});
  EXPECT_FALSE(Map.Data.Layers[1].Built());
  EXPECT_FALSE(Map.Data.Layers[2].Built());
}

TEST_F(TilemapDrawTest, ScrollShakeAndLoopingPlaceTheCells) {
  struct Case {
    const char* what;
    int32_t view_x, view_y, shake_x, shake_y;
    bool loops;
    Drawn expected;
  };
  // A 4 x 3 map on a 64 x 48 screen with one tile at (1, 1).
  const Case cases[] = {
      {"a scroll with a remainder", 20, 5, 0, 0, false, {At("base.png", 8, -4, 11)}},
      {"shaken right and down", 20, 5, 3, 2, false, {At("base.png", 8, -1, 13)}},
      {"a scroll past the top loops round", 0, -48, 0, 0, false, {At("base.png", 8, 16, 16)}},
      {"a plain map shows nothing left of it", -48, 0, 0, 0, false, {At("base.png", 8, 64, 16)}},
      {"a looping map shows its other end", -48, 0, 0, 0, true, {At("base.png", 8, 0, 16), At("base.png", 8, 64, 16)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Build(4, 3);
    Set(0, 1, 1, Base(7));
    Map.LoopHorizontal = c.loops;
    Map.ShakePixelsX = c.shake_x;
    Map.ShakePixelsY = c.shake_y;
    Game_Tilemap tilemap;
    EXPECT_EQ(Logged([&] { DrawFrame(tilemap, c.view_x, c.view_y); }), c.expected);
  }
}

TEST_F(TilemapDrawTest, PassOneFindsTheScreenRowOfTheMapRowItIsGiven) {
  struct Case {
    const char* what;
    int32_t view_y, shake_y, row;
    bool loops;
    Drawn expected;
  };
  // A 1 x 8 map of row tiles 8 + row, taller than the screen's rows -1..4.
  const Case cases[] = {
      {"row 2 under a scroll of 20", 20, 0, 2, false, {At("base.png", 11, 0, 12)}},
      {"a row above the map's top", 20, 0, -1, false, {}},
      {"shaken down at the top, the last row shows in the strip above", 0, 5, 7, true, {At("base.png", 16, 0, -11)}},
      {"a map that does not loop has nothing there", 0, 5, 7, false, {}},
      {"shaken up at the bottom, the first row follows the last", 118, -20, 8, true, {At("base.png", 9, 0, -10)}},
      {"a row below the range", 0, 0, 5, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Build(1, 8);
    for (int y = 0; y < 8; ++y) Set(1, 0, y, Base(8 + y));
    Map.Flags.assign(64, 0x100);
    Map.LoopVertical = c.loops;
    Map.ShakePixelsY = c.shake_y;
    Game_Tilemap tilemap;
    tilemap.TilemapViewY = c.view_y;
    Screen.MapDrawCache[0] = Game_ScreenRecord::kMapDrawCacheInvalid;
    tilemap.Draw(0, -1);
    EXPECT_EQ(Logged([&] { tilemap.Draw(1, c.row); }), c.expected);
  }
}

TEST_F(TilemapDrawTest, ScaledOrZoomedTilesAreStretchedOntoTheirMovedCorners) {
  struct Case {
    const char* what;
    int32_t scale, zoom, map_draw_mode;
    Drawn expected;
  };
  // Tile (1, 0) with the zoom centre at (5, 3).
  const Case cases[] = {
      {"a doubled screen", 2, 100, 0, {{"base.png", 1, "DrawImageStretched", {32, 0, 64, 32}}}},
      {"zoom 150, truncated", 1, 150, 0, {{"base.png", 1, "DrawImageStretched", {21, -1, 45, 22}}}},
      {"zoom 150, fractional", 1, 150, 1, {{"base.png", 1, "DrawImageStretchedF", {21.5, -1.5, 45.5, 22.5}}}},
      {"both", 2, 150, 1, {{"base.png", 1, "DrawImageStretchedF", {43, -3, 91, 45}}}},
      {"zoom 0", 1, 0, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Build(2, 1);
    Set(0, 1, 0, Base(0));
    ScreenScale = c.scale;
    ScreenWidth = 64 * c.scale;
    Map.ZoomCurrentPercent = c.zoom;
    Map.ZoomCurrentX = 5;
    Map.ZoomCurrentY = 3;
    SystemState.SystemValue122 = c.map_draw_mode;
    Game_Tilemap tilemap;
    EXPECT_EQ(Logged([&] { DrawFrame(tilemap); }), c.expected);
  }
}

TEST_F(TilemapDrawTest, TheMaskUseFollowsTheMapsValueWhileTheMaskScreenExists) {
  Build(1, 1);
  Set(0, 0, 0, Base(0));
  Game_Tilemap tilemap;
  struct Case {
    int32_t created, value;
    bool before, after;
  };
  const Case cases[] = {{1, 1, false, true}, {1, 0, true, false}, {1, -1, true, false},
                        {1, 7, true, true},  {0, 1, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.created << " " << c.value);
    MaskScreen.Created = c.created;
    SystemState.SystemValueEffect = c.value;
    platform::SetUseMask(c.before);
    const Drawn drawn = Logged([&] { DrawFrame(tilemap); });
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].use_mask, c.after);
  }
}

TEST_F(TilemapDrawTest, LoadingReportsBadSizesAndGoesOn) {
  WriteBase("wide.png", 18, 9);
  WriteAutotile("short.png", 2, 4);
  Build(2, 1);
  Map.ImageNames[0] = "wide.png";
  Map.ImageNames[1] = "short.png";
  Map.ImageNames[2] = "water.png";
  Set(0, 0, 0, Base(0));
  Set(0, 1, 0, Autotile(3, 0));
  Game_Tilemap tilemap;
  const auto reports = TakeReportedErrorsForTest();
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0].first, "基本タイルセットの横サイズが128ピクセルになっていません！ => 横144ピクセル");
  EXPECT_EQ(reports[0].second, "このままでは強制終了の可能性があります。");
  EXPECT_EQ(reports[0].third, "「タイルセット設定」で適切なタイル用ファイルを選択してください");
  EXPECT_EQ(reports[1].first, "オートタイル「short.png」が既定値より小さいサイズです！ => 横32 x 縦64ピクセル(既定 16 x 80)");
  EXPECT_EQ(tilemap.AutotileFrameCounts[0], 2);
  EXPECT_EQ(Logged([&] { DrawFrame(tilemap); }).size(), 1u + 4u);

  // Another base image named by the map is loaded by the next draw.
  Map.ImageNames[0] = "base.png";
  const Drawn drawn = Logged([&] { DrawFrame(tilemap); });
  ASSERT_FALSE(drawn.empty());
  EXPECT_EQ(drawn[0], At("base.png", 1, 0, 0));
  EXPECT_EQ(tilemap.BaseImageName, "base.png");
}

TEST_F(TilemapDrawTest, TileInfoAnswersForTheCellAtAHalfTile) {
  Build(3, 2);
  Set(1, 1, 1, Autotile(2, 1234));
  Set(1, 2, 1, Base(3));
  Game_Tilemap tilemap;
  Map.FrameCounter = 59;
  DrawFrame(tilemap);
  struct Case {
    int32_t mode, chip, x, y, layer, flag, result;
  };
  const Case cases[] = {
      {0, 0, 2, 2, 1, 0, 2345},  // the patterns + 1111
      {0, 0, 3, 2, 1, 1, 3},     // the top-right digit + 1
      {0, 0, 3, 3, 1, 1, 5},
      {1, 0, 2, 2, 1, 0, 3},  // frame 2 of 3, + 1
      {1, 0, 4, 2, 1, 0, 1},  // a base tile has one frame
      {2, 0, 2, 2, 1, 0, 3},
      {3, 0, 2, 2, 1, 0, -1},
      {3, 0, 3, 3, 1, 1, 60},  // 2 x 2 + 1 + (2 x 4 + 1) x 6, + 1
      {3, 0, 5, 3, 1, 1, 16},  // no frames count as one: 1 + (2 x 3 + 1) x 2, + 1
      {4, 0, 2, 2, 1, 0, 60},
      {5, 77, 2, 2, 1, 0, 77},
      {9, 0, 2, 2, 1, 0, 9},
      {2, 0, 6, 2, 1, 0, 0},  // right of the map
      {2, 0, 2, -1, 1, 0, 0},
      {2, 0, 2, 2, 3, 0, 0},
      {2, 0, 2, 2, -1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " at " << c.x << ", " << c.y << " layer " << c.layer);
    EXPECT_EQ(tilemap.TileInfo(c.mode, c.chip, c.x, c.y, c.layer, c.flag), c.result);
  }
}

TEST_F(TilemapDrawTest, ANegativeCellIsReportedAndEndsTheProgram) {
  Build(4, 3);
  Set(1, 2, 1, -5);
  Set(0, 3, 2, Base(0));
  Game_Tilemap tilemap;
  tilemap.TilemapViewX = 16;
  Screen.MapDrawCache[0] = Game_ScreenRecord::kMapDrawCacheInvalid;
  // The pass stops there: the tile after it is not drawn.
  EXPECT_EQ(Logged([&] { tilemap.Draw(0, -1); }), Drawn{});
  EXPECT_EQ(exit_codes, (std::vector<int>{1}));
  const auto reports = TakeReportedErrorsForTest();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].first, "【エラー】");
  EXPECT_EQ(reports[0].second,
            "存在しないタイル番号でマップを表示しています、指定箇所を今使用中のチップで上書きしてください");
  EXPECT_EQ(reports[0].third, "　=>　タイルID -5 　座標(レイヤー2 X:2 Y:1)");
}

}  // namespace
}  // namespace map_test
