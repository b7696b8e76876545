// A character's record, its placement, its screen position and its graphics.
#include <string>
#include <vector>

#include "base/event_location.h"
#include "catalogue/format_text.h"
#include "catalogue/localize.h"
#include "character_fixture.h"

namespace map_test {
namespace {

// Checks a character through its fields: what a new one takes from the settings, where MoveTo puts
// it, how graphic and overlay names are kept, and where it appears on screen. X and Y count half
// tiles while DrawnX and DrawnY count quarter pixels, so one half tile is 64 drawn units. The
// screen tests set the drawn position, scroll and loop flags directly instead of going through
// MoveTo. Settings must be written before a character is constructed.
TEST_F(CharacterTest, SettingsShapeANewCharacter) {
  struct Case {
    int8_t directions, patterns, whole_steps, tall;
    int16_t pattern, rest_and_base;
    int32_t step_width;
    bool two_rows, eight;
  };
  // The 2s in the last row act like 0, so whole steps and the tall body depend on the value 1, not
  // on any non-zero value.
  const Case cases[] = {
      {8, 3, 0, 0, 1, 1, 1, false, true},
      {4, 5, 1, 1, 2, 2, 2, true, false},
      // Other pattern counts leave the rest pattern and base as they are.
      {4, 4, 2, 2, 1, 1, 1, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.patterns);
    Game_Settings::SetByte(1, c.directions);
    Game_Settings::SetByte(7, c.patterns);
    Game_Settings::SetByte(8, c.whole_steps);
    Game_Settings::SetByte(9, c.tall);
    const Game_Character ch;
    EXPECT_EQ(ch.Pattern, c.pattern);
    EXPECT_EQ(ch.RestPattern, c.rest_and_base);
    EXPECT_EQ(ch.PatternBase, c.rest_and_base);
    EXPECT_EQ(ch.StepWidth, c.step_width);
    EXPECT_EQ(ch.TwoRowsTall, c.two_rows);
    EXPECT_EQ(ch.EightDirections, c.eight);
    // Values that differ from a zeroed record.
    EXPECT_TRUE(ch.AnimatesWhileWalking);
    EXPECT_EQ(ch.MoveFrequency, 6);
    EXPECT_EQ(ch.MoveSpeed, 3);
    EXPECT_EQ(ch.AnimationSpeed, 2);
    EXPECT_EQ(ch.FlashLength, 1);
    EXPECT_EQ(ch.ShakeHalfSwingFrames, 1);
    EXPECT_EQ(ch.Id, -2);
    EXPECT_EQ(ch.TileGraphic, -1);
    EXPECT_EQ(ch.Opacity, 255);
    EXPECT_EQ(ch.ShadowLastLoaded, -1);
    EXPECT_EQ(ch.RangeBytes, std::vector<uint8_t>{0});
  }
}

TEST_F(CharacterTest, MoveToPlacesReportsAndClamps) {
  struct Case {
    const char* name;
    int32_t x, y, unit;
    int32_t want_x, want_y;
    bool reported;
  };
  // On this 20 x 15 map, positions too far out end at tile 19 or 14, even in half tiles: 45 gives
  // 38, although 39 is accepted when given. For negative tiles the remainder works out as -50 over
  // 30 leaving -20, doubled to -40.
  const Case cases[] = {
      {"tile past the right edge lands on the last tile", 25, 3, 0, 38, 6, true},
      {"tile past the bottom edge", 3, 15, 0, 6, 28, true},
      {"half tile past the edge lands where tiles do", 45, 3, 1, 38, 3, true},
      {"last half tile inside", 39, 29, 1, 39, 29, false},
      // Negative positions are neither reported nor clamped; the remainder keeps the sign.
      {"negative tiles", -3, -50, 0, -6, -40, false},
      {"negative half tiles", -45, 2, 1, -5, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Floor(20, 15);
    Game_Character ch;
    ch.Id = 7;
    // Non-zero leftovers, so that the zeros expected below must come from MoveTo.
    ch.PixelShiftX = 5;
    ch.PixelShiftY = 3;
    ch.DirectionBeforeStart = 4;
    ch.DrawnX = ch.DrawnY = 999;
    ch.MoveTo(c.x, c.y, c.unit);
    EXPECT_EQ(ch.X, c.want_x);
    EXPECT_EQ(ch.Y, c.want_y);
    // It stands at once.
    EXPECT_EQ(ch.DrawnX, c.want_x * 64);
    EXPECT_EQ(ch.DrawnY, c.want_y * 64);
    EXPECT_EQ(ch.PixelShiftX, 0);
    EXPECT_EQ(ch.PixelShiftY, 0);
    EXPECT_EQ(ch.DirectionBeforeStart, 0);
    const auto reports = TakeReportedErrorsForTest();
    ASSERT_EQ(reports.size(), c.reported ? 1u : 0u);
    if (c.reported) {
      // The report quotes the position in the caller's unit, 45 for the half-tile row, while the
      // limits below are whole tiles.
      EXPECT_EQ(reports[0].first,
                FormatText(Localize("エラー：キャラクター%dをマップ外[X%d Y%d](Map%d)に場所移動させようとしました"), 7,
                           c.x, c.y, 1));
      EXPECT_EQ(reports[0].second,
                FormatText(Localize("強制的にマップ内におさめます、このマップ最大位置は[%d,%d]です"), 19, 14));
      EXPECT_EQ(reports[0].third, FormatEventLocation());
    }
  }
}

TEST_F(CharacterTest, MoveToOnAMapWithoutSizeNeitherWrapsNorReports) {
  // A remainder by 0 is undefined in C++, so the size has to be checked before wrapping. The
  // position is then just converted: 45 tiles become 90 half tiles.
  Map.Data.Header.Width = 0;
  Map.Data.Header.Height = -1;
  Game_Character ch;
  ch.MoveTo(45, 7, 0);
  EXPECT_EQ(ch.X, 90);
  EXPECT_EQ(ch.Y, 14);
  ch.MoveTo(45, 7, 1);
  EXPECT_EQ(ch.X, 45);
  EXPECT_TRUE(TakeReportedErrorsForTest().empty());
}

TEST_F(CharacterTest, GraphicKindComesFromTheNameEnding) {
  // The marks count anywhere in the name: a$.pngT.png ends in T.png, yet the $.png inside it gives
  // -1. Mixed case such as T.Png does not match.
  const std::pair<const char*, int16_t> cases[] = {
      {"", 0},          {"hero.png", 0},       {"heroT.png", 1},        {"heroT.PNG", 1},
      {"heroT.Png", 0}, {"heroTX.png", 2},     {"hero$.PNG", -1},       {"heroTX.png$.PNG", -1},
      {"a$.pngT.png", -1},  // the later rule wins, not the later text
      {"heroA.png", 0},
  };
  for (const auto& [name, kind] : cases) {
    SCOPED_TRACE(name);
    Game_Character ch;
    ch.SetGraphic(name);
    EXPECT_EQ(ch.GraphicFile, name);
    EXPECT_EQ(ch.GraphicKind, kind);
  }
}

TEST_F(CharacterTest, OverlaysGrowClampAndTrim) {
  Game_Character ch;
  using List = std::vector<std::string>;
  ch.SetExtraGraphic("", 3);
  EXPECT_EQ(ch.OverlayGraphics, List{});
  EXPECT_EQ(ch.GraphicChanged, 1);
  ch.SetExtraGraphic("c", 3);
  EXPECT_EQ(ch.OverlayGraphics, (List{"", "", "c"}));
  // Layers count from 1 and are clamped to 1 to 5, so 99 fills the fifth and -4 the first.
  ch.SetExtraGraphic("e", 99);
  ch.SetExtraGraphic("a", -4);
  EXPECT_EQ(ch.OverlayGraphics, (List{"a", "", "c", "", "e"}));
  // Clearing layer 5 also drops the empty fourth, since trimming runs back to the last name in
  // use.
  ch.SetExtraGraphic("", 5);
  EXPECT_EQ(ch.OverlayGraphics, (List{"a", "", "c"}));
  ch.SetExtraGraphic("", 3);
  EXPECT_EQ(ch.OverlayGraphics, (List{"a"}));
}

TEST_F(CharacterTest, ScreenXRoundsUpOnBothSidesOfTheScroll) {
  Floor(20, 15);
  Map.ScrollX = 400;
  // Offsets are quarter pixels added to half a tile, 16: 6 is 1.5 pixels, up to 2, giving 18; -6
  // is -1.5, up to -1, giving 15.
  const std::pair<int32_t, int32_t> cases[] = {{6, 18}, {8, 18}, {-6, 15}, {-7, 15}, {-8, 14}, {0, 16}};
  for (const auto& [offset, want] : cases) {
    SCOPED_TRACE(offset);
    Game_Character ch;
    ch.DrawnX = 400 + offset;
    EXPECT_EQ(ch.ScreenX(true), want);
    ch.ShakeOffsetX = -3;
    EXPECT_EQ(ch.ScreenX(true), want - 3);
  }
}

TEST_F(CharacterTest, ScreenXWrapsOnALoopingMap) {
  // 30 tiles of 32 pixels: one lap is 960 pixels; beyond 160 + 640 the character is
  // drawn one lap to the left.
  Floor(30, 15);
  struct Case {
    int32_t drawn;
    bool loops, wrap;
    int32_t want;
  };
  // -516 + 16 is -500, and a lap brings it to 460 if the map loops and wrap is set. The shift to
  // the left needs just the loop: 900 becomes -60 with wrap off.
  const Case cases[] = {
      {-516 * 4, true, true, 460}, {-516 * 4, true, false, -500}, {-516 * 4, false, true, -500},
      {884 * 4, true, false, -60}, {884 * 4, false, false, 900},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.drawn);
    Map.LoopHorizontal = c.loops;
    Game_Character ch;
    ch.DrawnX = c.drawn;
    EXPECT_EQ(ch.ScreenX(c.wrap), c.want);
  }
}

TEST_F(CharacterTest, ScreenYFollowsTheJumpArcAndTheHeight) {
  Floor(20, 15);
  Game_Character ch;
  ch.DrawnY = 192;  // 48 pixels
  ch.Height = 4;
  ch.JumpPeak = 10;
  // a = |counter - peak|; arc = 3 (a^2 - peak^2) / (160 / 32).
  const std::pair<int32_t, int32_t> cases[] = {{0, 76}, {10, 16}, {15, 31}, {20, 76}};
  for (const auto& [counter, want] : cases) {
    SCOPED_TRACE(counter);
    ch.JumpCounter = counter;
    // On the ground this is 48 + 32 - 4 = 76. At counter 10, a is 0 and the arc is 3 x -100 / 5 =
    // -60, giving 16; the base below ignores both height and arc.
    EXPECT_EQ(ch.ScreenY(false), want);
    EXPECT_EQ(ch.ScreenBaseY(), 80);
  }
}

TEST_F(CharacterTest, ScreenYWrapsOnALoopingMapAndBelowTheFirstDrawnRow) {
  // 15 tiles: one lap is 480 pixels. The values are the screen y without the tile's 32.
  Floor(20, 15);
  Map.LoopVertical = 1;
  struct Case {
    int32_t sy;
    bool wrap, extended_top;
    int32_t want;
  };
  // Without wrap a single lap is added, so -600 ends at -120; with wrap the remainder comes first
  // and it ends at 360. Exactly 0 already counts as past the bound and moves to 480.
  const Case cases[] = {
      {-100, true, false, 380}, {-100, false, false, 380}, {-600, false, false, -120},
      {-600, true, false, 360}, {0, false, false, 480},    {500, false, false, 20},
      // The first drawn row -3 moves the bound to 4 x 32 x (-3 + 1) = -256.
      {-100, true, true, -100}, {-300, true, true, 180},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.sy << " wrap " << c.wrap << " extended " << c.extended_top);
    SystemState.SystemValueMap = c.extended_top ? 1 : 0;
    Screen.MapDrawCache[Game_ScreenRecord::kFirstRowOfRange] = -3;
    Game_Character ch;
    ch.DrawnY = (c.sy - 32) * 4;
    EXPECT_EQ(ch.ScreenY(c.wrap), c.want);
  }
}

TEST_F(CharacterTest, ScreenBaseYAlwaysWrapsAndKeepsTheScrollInView) {
  Floor(20, 15);
  Map.LoopVertical = 1;
  Map.ScrollY = 400;  // 100 pixels
  Screen.MapDrawCache[Game_ScreenRecord::kFirstRowOfRange] = -3;
  struct Case {
    int32_t drawn_pixels;
    bool extended_top;
    int32_t want;
  };
  // sy := drawn - 100 + 32, in laps of 480; above 480 - 100 it goes one lap up, which
  // only holds when the bound is below 0 (-256 in the extended-top mode).
  const Case cases[] = {
      {-200, false, 212}, {100, false, 32}, {-100, false, 312}, {460, false, 392}, {460, true, -88},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.drawn_pixels << " extended " << c.extended_top);
    SystemState.SystemValueMap = c.extended_top ? 1 : 0;
    Game_Character ch;
    // 460 gives 392, which is above 380 and goes up a lap to -88. With the bound at 0 it comes
    // back to 392; with -256 it stays at -88.
    ch.DrawnY = c.drawn_pixels * 4;
    ch.ShakeOffsetY = 2;
    EXPECT_EQ(ch.ScreenBaseY(), c.want + 2);
  }
}

}  // namespace
}  // namespace map_test
