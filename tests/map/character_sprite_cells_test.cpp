// The cell a sprite draws for a facing, step and effect number, its sheet's columns,
// and the colour amounts of flashes and blinks.
#include "map/character_sprite_cells.h"

#include <gtest/gtest.h>

namespace {

TEST(SpriteCells, ByKindFacingStepAndEffect) {
  struct Case {
    const char* what;
    int32_t kind, direction, pattern;
    bool moving, eight;
    int32_t columns, effect, chip, shadow;
  };
  const Case cases[] = {
      {"eight directions, up-left, step 1", 0, 7, 1, false, true, 6, 0, 17, 17},
      {"eight directions, down", 0, 2, 0, false, true, 6, 0, 1, 1},
      {"eight directions, down-right", 0, 3, 2, false, true, 6, 0, 12, 12},
      {"eight directions, up-right", 0, 9, 0, false, true, 6, 0, 22, 22},
      {"eight directions, up", 0, 8, 2, false, true, 6, 0, 21, 21},
      {"standing column, right, standing", 1, 6, 2, false, false, 4, 0, 9, 9},
      {"standing column, right, walking", 1, 6, 2, true, false, 4, 0, 12, 9},
      {"walking set, left, standing", 2, 4, 0, false, false, 6, 0, 7, 4},
      {"walking set, left, walking", 2, 4, 0, true, false, 6, 0, 10, 4},
      {"effect number wins", 0, 7, 1, false, true, 6, 5, 5, 17},
      {"effect number beyond the cells", 0, 7, 1, false, true, 6, 25, 17, 17},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Game_SpriteCellQuery q;
    q.kind = c.kind;
    q.direction = c.direction;
    q.pattern = c.pattern;
    q.moving = c.moving;
    q.eight_directions = c.eight;
    q.patterns = 3;
    q.columns = c.columns;
    q.shadow_columns = 3;
    if (c.eight) q.shadow_columns = 6;
    q.effect_number = c.effect;
    q.handle_count = 25;
    const Game_SpriteCells cells = SelectSpriteCells(q);
    EXPECT_EQ(cells.chip, c.chip);
    EXPECT_EQ(cells.shadow, c.shadow);
  }
}

TEST(SpriteCells, NoFacingOrANegativeStepGivesNoCell) {
  Game_SpriteCellQuery q;
  q.columns = q.shadow_columns = 3;
  q.handle_count = 13;
  q.direction = 0;
  q.pattern = 1;
  EXPECT_LE(SelectSpriteCells(q).chip, 0);
  q.direction = 2;
  q.pattern = -5;
  EXPECT_LE(SelectSpriteCells(q).chip, 0);
}

TEST(SpriteCells, SheetColumnsNeverZero) {
  EXPECT_EQ(SheetColumns(0, 3, true), 6);
  EXPECT_EQ(SheetColumns(1, 3, true), 8);
  EXPECT_EQ(SheetColumns(1, 3, false), 4);
  EXPECT_EQ(SheetColumns(2, 3, false), 6);
  EXPECT_EQ(SheetColumns(-1, 3, true), 1);
  EXPECT_EQ(SheetColumns(0, 0, true), 1);
  EXPECT_EQ(SheetColumns(2, -4, false), 1);
  EXPECT_EQ(SheetColumns(0, 1, false), 1);
}

TEST(SpriteCells, EffectAmountsInDoublePrecision) {
  // A whole red flash of +100 is 254, not 255.
  EXPECT_EQ(EffectAmount(100, FlashLevel(30, 30), 0, 0), 254);
  EXPECT_EQ(EffectAmount(100, FlashLevel(15, 30), 0, 0), 127);
  EXPECT_EQ(EffectAmount(-100, FlashLevel(15, 30), 0, 0), -127);
  // Blink levels: mode 0 from the distance to the period, mode 1 the rest of it,
  // other modes follow the flash.
  EXPECT_EQ(BlinkLevel(0, 30, 20, 0), 500);
  EXPECT_EQ(BlinkLevel(1, 30, 20, 0), -500);
  EXPECT_EQ(BlinkLevel(7, 30, 20, 250), 250);
  EXPECT_EQ(BlinkLevel(0, 3, 0, 0), 3000);
  EXPECT_EQ(EffectAmount(0, 0, 100, 500), 127);
  EXPECT_EQ(EffectAmount(50, 500, 100, 500), 127 + 63);
  // Fields set far beyond their range neither overflow nor divide by zero.
  EXPECT_GT(EffectAmount(155, FlashLevel(INT32_MAX, 0), 155, BlinkLevel(0, INT32_MIN, INT32_MAX, 0)), 0);
}

}  // namespace
