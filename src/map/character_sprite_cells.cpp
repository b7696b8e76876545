#include "map/character_sprite_cells.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

struct RowAndHalf {
  int64_t row = 0;
  bool right_half = false;
};

// Eight-direction sheets hold a straight direction in a row's left half and a diagonal
// one in its right half: 1 and 3 share rows 0 and 1 with 2 and 4, 7 and 9 rows 2 and 3.
RowAndHalf RowOf(int32_t direction, bool eight_directions) {
  if (eight_directions && direction % 2 != 0) {
    const int32_t t = direction < 5 ? -1 : -3;
    return {(int64_t{direction} + t) / 2, true};
  }
  return {(int64_t{direction} - 2) / 2, false};
}

int32_t ToCell(int64_t cell) { return static_cast<int32_t>(std::clamp<int64_t>(cell, INT32_MIN, INT32_MAX)); }

}  // namespace

int32_t SheetColumns(int32_t kind, int32_t patterns, bool eight_directions) {
  if (kind == -1) return 1;
  const int64_t n = patterns;
  int64_t columns = kind == 1 ? 2 * n + 2 : kind == 2 ? 4 * n : 2 * n;
  if (!eight_directions) columns /= 2;
  return static_cast<int32_t>(std::clamp<int64_t>(columns, 1, INT32_MAX));
}

Game_SpriteCells SelectSpriteCells(const Game_SpriteCellQuery& q) {
  const RowAndHalf place = RowOf(q.direction, q.eight_directions);
  const int64_t p = q.pattern;
  const int64_t chip_base = place.row * q.columns + (place.right_half ? q.columns / 2 : 0);
  int64_t step = p + 1;
  if (q.kind == 1) step = q.moving ? p + 2 : 1;
  if (q.kind == 2) step = p + 1 + (q.moving ? q.patterns : 0);
  Game_SpriteCells cells;
  cells.chip = ToCell(chip_base + step);
  cells.shadow = ToCell(place.row * q.shadow_columns + (place.right_half ? q.shadow_columns / 2 : 0) + p + 1);
  if (q.effect_number >= 1 && q.effect_number < q.handle_count) cells.chip = q.effect_number;
  return cells;
}

int64_t FlashLevel(int32_t frames_left, int32_t length) {
  return int64_t{frames_left} * 1000 / std::max(1, length);
}

int64_t BlinkLevel(int32_t mode, int32_t phase, int32_t period, int64_t flash_level) {
  const int64_t divisor = std::max(1, period);
  if (mode == 0) return std::llabs(int64_t{phase} - period) * 1000 / divisor;
  if (mode == 1) return (int64_t{period} - phase) * 1000 / divisor;
  return flash_level;
}

int64_t EffectAmount(int32_t flash_percent, int64_t flash_level, int32_t blink_percent, int64_t blink_level) {
  // Double precision on purpose: 2.55 x 100 lands just below 255 and must give 254.
  // Percentages lie in -100..155 and levels within 2^43, so no product overflows; the
  // sum is bounded for the brightness arithmetic after it.
  const double flash = std::trunc(2.55 * static_cast<double>(flash_percent * flash_level / 1000));
  const double blink = 2.55 * static_cast<double>(blink_percent * blink_level / 1000);
  return static_cast<int64_t>(std::clamp(std::trunc(blink + flash), -1e12, 1e12));
}
