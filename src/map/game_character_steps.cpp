// The collision test of one step and the eight one-step moves with their wall slides
// and pixel-shift corrections.
#include "map/game_character.h"
#include "map/game_character_math.h"
#include "map/game_map.h"
#include "map/game_player.h"

namespace {

// Whether something at half-tile column `x` covers one of the columns of a character
// standing at `nx`, on a map `span` half tiles wide.
bool ColumnsOverlap(int64_t x, int64_t nx, int64_t span) {
  const int64_t ex = FloorMod(x + span, span);
  return ex == FloorMod(nx - 1 + span, span) || ex == nx || ex == FloorMod(nx + 1, span);
}

}  // namespace

namespace {

// One pass of the collision test: the destination, the map's bounds, the tiles, the
// events and the hero.
bool StepPasses(const Game_Character& c, int64_t x, int64_t y, int32_t d) {
  const int64_t span_x = 2 * int64_t{Map.Width()};
  const int64_t span_y = 2 * int64_t{Map.Height()};
  if (span_x <= 0 || span_y <= 0) return false;
  const int64_t w = c.StepWidth;
  int64_t nx = x + DeltaX(d) * w;
  int64_t ny = y + DeltaY(d) * w;
  const int64_t t = w == 1 && c.TwoRowsTall ? 1 : 0;
  // A character covers two columns, so the last one it may stand on is 2W - 2.
  if (!Map.LoopHorizontal && (nx < 0 || nx >= span_x - 1)) return false;
  if (!Map.LoopVertical && (ny + t < 0 || ny + t >= span_y)) return false;
  if (Map.LoopHorizontal) nx = FloorMod(nx, span_x);
  if (Map.LoopVertical) ny = FloorMod(ny, span_y);
  if (c.PassThrough) return true;

  const int32_t w32 = c.StepWidth;
  if (!Map.IsPassable(ClampToInt32(x), ClampToInt32(y), d, w32) ||
      !Map.IsPassable(ClampToInt32(nx), ClampToInt32(ny), 10 - d, w32))
    return false;

  for (const Game_Event& event : Map.Events) {
    if (event.Id == c.Id) continue;
    const int64_t ey = FloorMod(int64_t{event.Y} + span_y, span_y);
    // A tall event covers its own row and the row above it.
    const bool rows = event.TwoRowsTall ? ey == ny || ey == FloorMod(ny + 1, span_y) : ey == ny % span_y;
    if (!rows || !ColumnsOverlap(event.X, nx, span_x) || event.PassThrough) continue;
    // The hero and its party walk through events that show nothing.
    if (c.IsHeroOrPartyMember() && !event.HasLook()) continue;
    return false;
  }

  if (!c.IsHero) {
    const Game_Player& hero = Player;
    const int64_t hy = FloorMod(int64_t{hero.Y} + span_y, span_y);
    const bool rows =
        hy == ny || (hero.TwoRowsTall && FloorMod(int64_t{hero.Y} - 1 + span_y, span_y) == ny);
    if (rows && ColumnsOverlap(hero.X, nx, span_x) && !hero.PassThrough && c.HasLook()) return false;
  }
  return true;
}

}  // namespace

bool Game_Character::CanMove(int32_t x, int32_t y, int32_t d) const {
  if (!StepPasses(*this, x, y, d)) return false;
  // The upper row of a tall character must be able to move as well.
  if (StepWidth == 1 && TwoRowsTall) return StepPasses(*this, x, int64_t{y} - 1, d);
  return true;
}

bool IsFreeOfEvents(int32_t x, int32_t y) {
  const int64_t span_x = 2 * int64_t{Map.Width()};
  const int64_t span_y = 2 * int64_t{Map.Height()};
  if (span_x <= 0 || span_y <= 0) return true;
  const int64_t row = FloorMod(y, span_y);
  for (const Game_Event& event : Map.Events) {
    if (event.PassThrough || !event.HasLook()) continue;
    const int64_t ex = FloorMod(int64_t{event.X} + span_x, span_x);
    const int64_t ey = FloorMod(int64_t{event.Y} + span_y, span_y);
    const bool columns = ex == FloorMod(int64_t{x} - 1 + span_x, span_x) || ex == x;
    // Here a tall event covers its own row and the row below it.
    const bool rows = ey == row || (event.TwoRowsTall && ey == int64_t{y} - 1);
    if (columns && rows) return false;
  }
  return true;
}

namespace {

// The pixel-shift corrections after a step.
enum class Fix { None, CheckX, CheckY, ZeroX, ZeroY };

struct DiagonalFixes {
  int32_t d;
  Fix after_diagonal[2];
  Fix after_horizontal_slide[2];
  Fix after_vertical_slide[2];
};

constexpr DiagonalFixes kDiagonalFixes[] = {
    {1, {Fix::CheckY, Fix::None}, {Fix::ZeroY, Fix::None}, {Fix::ZeroX, Fix::CheckY}},
    {3, {Fix::CheckX, Fix::CheckY}, {Fix::CheckX, Fix::None}, {Fix::CheckY, Fix::None}},
    {7, {Fix::None, Fix::None}, {Fix::ZeroY, Fix::None}, {Fix::ZeroX, Fix::None}},
    {9, {Fix::CheckX, Fix::None}, {Fix::ZeroY, Fix::CheckX}, {Fix::ZeroX, Fix::None}},
};

const DiagonalFixes& FixesFor(int32_t d) {
  for (const DiagonalFixes& f : kDiagonalFixes)
    if (f.d == d) return f;
  return kDiagonalFixes[0];
}

}  // namespace

namespace {

void Apply(Game_Character& c, Fix fix) {
  switch (fix) {
    case Fix::CheckX:
      if (c.PixelShiftX >= 1 && !c.CanMove(c.X, c.Y, 6)) c.PixelShiftX = 0;
      break;
    case Fix::CheckY:
      if (c.PixelShiftY >= 1 && !c.CanMove(c.X, c.Y, 2)) c.PixelShiftY = 0;
      break;
    case Fix::ZeroX:
      c.PixelShiftX = 0;
      break;
    case Fix::ZeroY:
      c.PixelShiftY = 0;
      break;
    case Fix::None:
      break;
  }
}

void Apply(Game_Character& c, const Fix (&fixes)[2]) {
  Apply(c, fixes[0]);
  Apply(c, fixes[1]);
}

// Moves the position one step of direction d, faces `facing` and records the step.
void TakeStep(Game_Character& c, int32_t d, int16_t facing) {
  if (!c.DirectionFixed) {
    c.Direction = facing;
    c.MoveCounter = 0;
  }
  c.X = ClampToInt32(int64_t{c.X} + int64_t{DeltaX(d)} * c.StepWidth);
  c.Y = ClampToInt32(int64_t{c.Y} + int64_t{DeltaY(d)} * c.StepWidth);
  c.MoveCounter = 0;
  if (c.IsHero) c.RecordTrailStep(d);
  c.LastStepDirection = d;
}

void Turn(Game_Character& c, bool turn, int16_t facing) {
  if (turn && !c.DirectionFixed) {
    c.Direction = facing;
    c.MoveCounter = 0;
  }
}

// A straight step; `after_step` and `when_blocked` are its corrections.
void StraightStep(Game_Character& c, int32_t d, bool turn, Fix after_step, Fix when_blocked) {
  const auto facing = static_cast<int16_t>(d);
  Turn(c, turn, facing);
  if (c.CanMove(c.X, c.Y, d)) {
    TakeStep(c, d, facing);
    Apply(c, after_step);
  } else {
    Apply(c, when_blocked);
  }
}

void DiagonalStep(Game_Character& c, int32_t d, bool turn) {
  const int32_t v = DeltaY(d) > 0 ? 2 : 8;
  const int32_t h = DeltaX(d) > 0 ? 6 : 4;
  // Without diagonal rows a character faces the vertical way, unless it faced against
  // the horizontal one.
  int16_t facing = static_cast<int16_t>(v);
  if (c.EightDirections) {
    facing = static_cast<int16_t>(d);
  } else if (c.Direction == 10 - h) {
    facing = static_cast<int16_t>(h);
  }
  Turn(c, turn, facing);

  const int64_t w = c.StepWidth;
  const bool vertical_free = c.CanMove(c.X, c.Y, v);
  const bool horizontal_free = c.CanMove(c.X, c.Y, h);
  const DiagonalFixes& fixes = FixesFor(d);
  if (vertical_free && c.CanMove(c.X, ClampToInt32(c.Y + DeltaY(d) * w), h) && horizontal_free &&
      c.CanMove(ClampToInt32(c.X + DeltaX(d) * w), c.Y, v)) {
    TakeStep(c, d, facing);
    Apply(c, fixes.after_diagonal);
    return;
  }
  if (!c.SlidesOnBlockedDiagonals && !c.SlidesForThisApproach) return;
  if (c.LastStepDirection != v && vertical_free) {
    TakeStep(c, v, facing);
    Apply(c, fixes.after_vertical_slide);
  } else if (horizontal_free) {
    TakeStep(c, h, facing);
    Apply(c, fixes.after_horizontal_slide);
  } else if (vertical_free) {
    TakeStep(c, v, facing);
    Apply(c, fixes.after_vertical_slide);
  }
}

}  // namespace

void Game_Character::MoveDown(bool turn) { StraightStep(*this, 2, turn, Fix::CheckY, Fix::None); }
void Game_Character::MoveLeft(bool turn) { StraightStep(*this, 4, turn, Fix::None, Fix::ZeroX); }
void Game_Character::MoveRight(bool turn) { StraightStep(*this, 6, turn, Fix::CheckX, Fix::None); }
void Game_Character::MoveUp(bool turn) { StraightStep(*this, 8, turn, Fix::None, Fix::ZeroY); }
void Game_Character::MoveDownLeft(bool turn) { DiagonalStep(*this, 1, turn); }
void Game_Character::MoveDownRight(bool turn) { DiagonalStep(*this, 3, turn); }
void Game_Character::MoveUpLeft(bool turn) { DiagonalStep(*this, 7, turn); }
void Game_Character::MoveUpRight(bool turn) { DiagonalStep(*this, 9, turn); }
