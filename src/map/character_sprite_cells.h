#pragma once
// Which cells of a character's chip and shadow sheets show its facing and step, and
// how strongly its flash and blink colour it. Pure functions, so the sprite's tables
// can be checked without images.

#include <cstdint>

struct Game_SpriteCellQuery {
  // Chip kind: 0 plain sheet, 1 with a standing column, 2 standing and walking sets.
  int32_t kind = 0;
  // Keypad direction and animation pattern.
  int32_t direction = 2;
  int32_t pattern = 0;
  bool moving = false;
  bool eight_directions = false;
  // Animation patterns per direction.
  int32_t patterns = 3;
  // Columns of the chip sheet and of the shadow sheet.
  int32_t columns = 3;
  int32_t shadow_columns = 3;
  // A fixed cell asked for by an effect; 0 none.
  int32_t effect_number = 0;
  // Elements of the chip's handle list (element 0 the whole image).
  int32_t handle_count = 0;
};

struct Game_SpriteCells {
  int32_t chip = 1;
  int32_t shadow = 1;
};

Game_SpriteCells SelectSpriteCells(const Game_SpriteCellQuery& query);

// Columns of a sheet of `kind` (-1 one whole image) for `patterns` per direction;
// never below 1, so no cell size divides by zero.
int32_t SheetColumns(int32_t kind, int32_t patterns, bool eight_directions);

// The brightness a flash and a blink add to one colour channel. `flash_percent` and
// `blink_percent` are -100..100; `flash_level` and `blink_level` run 0..1000.
// Levels are 64-bit, since effect fields set by scripts may be far beyond their range.
int64_t EffectAmount(int32_t flash_percent, int64_t flash_level, int32_t blink_percent, int64_t blink_level);

// Levels (normally 0..1000) of a flash and a blink for the character's effect fields.
int64_t FlashLevel(int32_t frames_left, int32_t length);
int64_t BlinkLevel(int32_t mode, int32_t phase, int32_t period, int64_t flash_level);
