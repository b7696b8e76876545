// The compound moves of a character: random steps, approaching and fleeing, steps
// backward, jumps and turns. Each decides a direction and then takes the ordinary
// steps, so collisions and wall slides work as for any step.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "base/start_up_values.h"
#include "data/game_settings.h"
#include "data/random.h"
#include "map/game_character.h"
#include "map/game_map.h"
#include "map/game_player.h"

namespace {
constexpr int kSettingByteMoveDirections = 2;
constexpr int32_t kHeroId = -2;
constexpr int32_t kFirstPartyMemberId = -3;
// From this data version fleeing and turning away use diagonals.
constexpr int16_t kDiagonalFleeVersion = 220;

// Read from the settings on each call. Approach and RandomStep act only on 4 and 8.
int MoveDirections() { return Game_Settings::GetByte(kSettingByteMoveDirections); }

// Needs both the eight-direction setting and a recent data version. Otherwise MoveAwayFromPlayer
// flees along one axis and TurnAwayFromPlayer faces a straight direction.
bool DiagonalFleeing() {
  return MoveDirections() == 8 && Game_Settings::GetValue(kSettingValueDataVersion) >= kDiagonalFleeVersion;
}

int64_t Abs(int64_t v) { return v < 0 ? -v : v; }

// The diagonal whose components lie toward negative offsets: a positive dx means the
// other lies to the left, a positive dy that it lies above.
int32_t DiagonalToward(int64_t dx, int64_t dy) {
  // Callers pass two nonzero components, as a zero would count as right or down. An offset of dx
  // 3, dy -2 means left and below, so the result is 1.
  if (dx > 0) return dy > 0 ? 7 : 1;
  return dy > 0 ? 9 : 3;
}
// Zero gives 6 here and 2 in VerticalToward, so a caller has to rule out a zero offset before
// stepping along that axis.
int32_t HorizontalToward(int64_t dx) { return dx > 0 ? 4 : 6; }
int32_t VerticalToward(int64_t dy) { return dy > 0 ? 8 : 2; }

// Offsets within the band where neither axis is more than three times the other.
bool InDiagonalBand(int64_t a, int64_t b) { return a > 0 && b > 0 && 3 * a >= b && a <= 3 * b; }

bool Fits(int64_t v) { return v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max(); }
}  // namespace

// Shortens an offset in half tiles by going round a looping map. With 20 tiles the period is 40,
// so 35 becomes -5, while 20 stays 20 because -20 is no shorter. At most one period is added or
// taken away: 100 only comes down to 60.
int64_t WrapMapOffset(int64_t d, int32_t tiles) {
  const int64_t period = 2 * int64_t{tiles};
  int64_t best = d;
  for (int64_t candidate : {d - period, d + period}) {
    if (Abs(candidate) < Abs(best)) best = candidate;
  }
  return best;
}

// Opposite keys of a keypad add up to 10, so 7 gives 3. The centre 5 and values outside 1 to 9
// give 0.
int32_t OppositeDirection(int32_t direction) {
  switch (direction) {
    case 1: case 2: case 3: case 4: case 6: case 7: case 8: case 9:
      return 10 - direction;
    default:
      return 0;
  }
}

MapOffset Game_Character::OffsetTo(int64_t target_x, int64_t target_y) const {
  MapOffset offset{X - target_x, Y - target_y};
  if (Map.LoopHorizontal) offset.dx = WrapMapOffset(offset.dx, Map.Width());
  if (Map.LoopVertical) offset.dy = WrapMapOffset(offset.dy, Map.Height());
  return offset;
}

MapOffset Game_Character::OffsetToPlayer() const { return OffsetTo(Player.X, Player.Y); }

void Game_Character::StepInDirection(int32_t direction, bool turn) { StepByDirection(*this, direction, turn); }

// Has the form of a StepFunction, so Approach, AlongLongerAxis and RandomStep can be handed
// another kind of step in its place.
void Game_Character::PlainStep(Game_Character& character, int32_t direction, bool turn) {
  character.StepInDirection(direction, turn);
}

// With eight directions a single step is tried, diagonal unless one axis is already level; with
// four, AlongLongerAxis may try a second one. A zero offset leaves early because it has no
// direction.
void Game_Character::Approach(MapOffset offset, StepFunction step) {
  const int64_t dx = offset.dx;
  const int64_t dy = offset.dy;
  if (dx == 0 && dy == 0) return;
  switch (MoveDirections()) {
    case 8:
      SlidesForThisApproach = true;
      if (dx != 0 && dy != 0) {
        step(*this, DiagonalToward(dx, dy), true);
      } else if (dx != 0) {
        step(*this, HorizontalToward(dx), true);
      } else {
        step(*this, VerticalToward(dy), true);
      }
      break;
    case 4:
      AlongLongerAxis(dx, dy, HorizontalToward(dx), VerticalToward(dy), step);
      break;
    default:
      break;
  }
}

// Tries the longer axis first, and the other only if the first step left the character standing.
// Approaching with dx 5 and dy -2, it goes left and, if blocked, down. MoveAwayFromPlayer passes
// the opposite directions.
void Game_Character::AlongLongerAxis(int64_t dx, int64_t dy, int32_t horizontal, int32_t vertical,
                                     StepFunction step) {
  int64_t a = Abs(dx);
  int64_t b = Abs(dy);
  // A tie is broken at random by lengthening one copy: an odd draw puts the vertical step first.
  if (a == b) {
    if (Random(kRandomDraw) % 2 == 1) {
      ++b;
    } else {
      ++a;
    }
  }
  if (a > b) {
    step(*this, horizontal, true);
    // Without an offset on the second axis its direction would be the arbitrary one given for
    // zero, so no second step is tried.
    if (!IsMoving() && dy != 0) step(*this, vertical, true);
  } else {
    step(*this, vertical, true);
    if (!IsMoving() && dx != 0) step(*this, horizontal, true);
  }
}

void Game_Character::RandomStep(StepFunction step) {
  // The straight directions come first, so r % 4 picks among them alone while r % 8 reaches the
  // diagonals too.
  static constexpr int32_t kSteps[] = {2, 4, 6, 8, 1, 3, 7, 9};
  const uint32_t r = Random(kRandomDraw);
  switch (MoveDirections()) {
    case 8: step(*this, kSteps[r % 8], false); break;
    case 4: step(*this, kSteps[r % 4], false); break;
    default: break;
  }
}

void Game_Character::MoveRandom() { RandomStep(PlainStep); }

void Game_Character::MoveTowardPlayer() { Approach(OffsetToPlayer(), PlainStep); }

// Ids from 0 up name map events, -2 the hero, and -3 downward the party, so -5 is Party[2]. The
// result is null for -1, an unknown event or a member past the end.
const Game_Character* Game_Character::FindTarget(int32_t id) {
  if (id >= 0) {
    const int32_t index = Map.Data.FindEvent(id);
    if (index < 0 || static_cast<size_t>(index) >= Map.Events.size()) return nullptr;
    return &Map.Events[static_cast<size_t>(index)];
  }
  if (id == kHeroId) return &Player;
  if (id <= kFirstPartyMemberId) {
    const int64_t member = kFirstPartyMemberId - int64_t{id};
    if (member >= static_cast<int64_t>(Player.Party.size())) return nullptr;
    return &Player.Party[static_cast<size_t>(member)];
  }
  return nullptr;
}

// With by_character set, a is an id for FindTarget and b is ignored. Otherwise a and b are a tile,
// doubled to half tiles in 64 bits so that the product cannot overflow.
void Game_Character::MoveTowardTarget(bool by_character, int32_t a, int32_t b) {
  int64_t target_x = 2 * int64_t{a};
  int64_t target_y = 2 * int64_t{b};
  if (by_character) {
    // A map without events still has the hero and the party to aim at.
    const Game_Character* target = FindTarget(a);
    if (target == nullptr) return;
    // A target shifted right by a quarter tile or more is aimed at one half tile on.
    const int64_t k = target->PixelShiftX >= TileSize / 4 ? 1 : 0;
    target_x = target->X + k;
    target_y = target->Y + k;
  }
  Approach(OffsetTo(target_x, target_y), PlainStep);
}

// Without diagonal fleeing, AlongLongerAxis may fall back to the other axis; with it, exactly one
// step is tried.
void Game_Character::MoveAwayFromPlayer() {
  const MapOffset offset = OffsetToPlayer();
  const int64_t dx = offset.dx;
  const int64_t dy = offset.dy;
  if (dx == 0 && dy == 0) return;
  const int32_t horizontal = OppositeDirection(HorizontalToward(dx));
  const int32_t vertical = OppositeDirection(VerticalToward(dy));
  if (!DiagonalFleeing()) {
    AlongLongerAxis(dx, dy, horizontal, vertical, PlainStep);
    return;
  }
  SlidesForThisApproach = true;
  const int64_t a = Abs(dx);
  const int64_t b = Abs(dy);
  if (a == 0) {
    StepInDirection(vertical, true);
  } else if (b == 0) {
    StepInDirection(horizontal, true);
  } else if (InDiagonalBand(a, b)) {
    // With dx 2 and dy 1 the player is up and left (7), so the step goes to 3. With dx 2 and dy 7
    // the band fails, as 3 * 2 is below 7, and the last branch goes straight down.
    StepInDirection(OppositeDirection(DiagonalToward(dx, dy)), true);
  } else {
    StepInDirection(a > b ? horizontal : vertical, true);
  }
}

void Game_Character::MoveBackward() {
  const int32_t backward = OppositeDirection(Direction);
  const auto fixed = DirectionFixed;
  // Held only during the step. The earlier value goes back afterwards, so a character that was
  // already fixed stays fixed.
  DirectionFixed = true;
  StepInDirection(backward, false);
  DirectionFixed = fixed;
}

void Game_Character::Jump(int32_t dx, int32_t dy) {
  const int64_t jx = int64_t{StepWidth} * dx;
  const int64_t jy = int64_t{StepWidth} * dy;
  const bool in_place = jx == 0 && jy == 0;
  // The facing is set before the landing check, so a jump that is then refused still turns the
  // character. Equal distances count as vertical.
  if (!in_place && !DirectionFixed) {
    MoveCounter = 0;
    if (Abs(jx) > Abs(jy)) {
      Direction = jx < 0 ? 4 : 6;
    } else {
      Direction = jy < 0 ? 8 : 2;
    }
  }
  const int64_t nx = X + jx;
  const int64_t ny = Y + jy;
  if (!in_place) {
    // A landing spot no position can name is as closed as a wall.
    if (!Fits(nx) || !Fits(ny)) return;
    if (!CanMove(static_cast<int32_t>(nx), static_cast<int32_t>(ny), 0)) return;
  }
  if (AnimatesWhileWalking || AnimatesWhileStanding) Pattern = RestPattern;
  AnimationTime = 0;
  DirectionBeforeStart = 0;
  X = static_cast<int32_t>(nx);
  Y = static_cast<int32_t>(ny);
  MoveCounter = 0;
  // Squared as doubles, since the square of a 64-bit product may not fit in 64 bits.
  const double length = std::sqrt(static_cast<double>(jx) * static_cast<double>(jx) +
                                  static_cast<double>(jy) * static_cast<double>(jy));
  // The fraction is dropped. With jx 3, jy 4 and MoveSpeed 4, n is 5, the peak 16 / 2 = 8 and the
  // counter 16. A jump in place at that speed peaks at 11 / 2 = 5.
  const int64_t n = static_cast<int64_t>(length);
  // The counter is twice the peak and must stay a 32-bit count.
  const int64_t peak = (n - MoveSpeed + 15) / 2;
  JumpPeak = static_cast<int32_t>(std::min<int64_t>(peak, std::numeric_limits<int32_t>::max() / 2));
  JumpCounter = 2 * JumpPeak;
}

namespace {
// Clockwise order of the eight directions, starting down.
constexpr int32_t kClockwise[] = {2, 1, 4, 7, 8, 9, 6, 3};

// Straight directions sit at even places and diagonals at odd ones, which TurnedDirection relies
// on.
int32_t IndexOf(int32_t direction) {
  for (int i = 0; i < 8; ++i) {
    if (kClockwise[i] == direction) return i;
  }
  return -1;
}

// The direction one turn on (clockwise for +1), or the same when it has none.
int32_t TurnedDirection(int32_t direction, int step, bool eight) {
  const int32_t index = IndexOf(direction);
  if (index < 0) return direction;
  // Adding 8 keeps the sum from going negative: from down (place 0) a step of -1 gives place 7,
  // direction 3.
  if (eight) return kClockwise[(index + step + 8) % 8];
  if (index % 2 == 1) return direction;  // a diagonal stays in four directions
  return kClockwise[(index + 2 * step + 8) % 8];
}
}  // namespace

// Clears MoveCounter only if the direction changes; the turns toward and away from the player
// clear it even when the facing stays the same.
void Game_Character::Turn(int step) {
  if (DirectionFixed) return;
  const int32_t turned = TurnedDirection(Direction, step, EightDirections);
  if (turned == Direction) return;
  Direction = static_cast<int16_t>(turned);
  MoveCounter = 0;
}

void Game_Character::TurnClockwise() { Turn(1); }
void Game_Character::TurnCounterClockwise() { Turn(-1); }

// With four directions the vertical half of the diagonal wins, unless the character faces directly
// away from the horizontal half. For 7, one facing 6 turns to 4 and any other to 8.
int16_t Game_Character::DiagonalFacing(int32_t diagonal) const {
  if (EightDirections) return static_cast<int16_t>(diagonal);
  const int32_t vertical = diagonal == 1 || diagonal == 3 ? 2 : 8;
  const int32_t horizontal = diagonal == 1 || diagonal == 7 ? 4 : 6;
  return static_cast<int16_t>(Direction == OppositeDirection(horizontal) ? horizontal : vertical);
}

void Game_Character::FaceDiagonal(int32_t diagonal) { Direction = DiagonalFacing(diagonal); }

// A player shifted by a quarter tile or more counts as one half tile further on. With
// wrap_after_zero_test, both_zero is judged before wrapping, otherwise on the final offset.
MapOffset Game_Character::FacingOffsetToPlayer(bool wrap_after_zero_test, bool& both_zero) const {
  const int32_t quarter = TileSize / 4;
  const int64_t hx = Player.PixelShiftX >= quarter ? 1 : 0;
  const int64_t hy = Player.PixelShiftY >= quarter ? 1 : 0;
  MapOffset offset{int64_t{X} - hx - Player.X, int64_t{Y} - hy - Player.Y};
  both_zero = offset.dx == 0 && offset.dy == 0;
  // A wrapped offset replaces the shifted one only where it is strictly shorter.
  auto wrap = [](int64_t& d, int64_t d0, int32_t tiles) {
    const int64_t period = 2 * int64_t{tiles};
    // Built from the unshifted difference, so the half-tile correction drops out: with X 35, the
    // player at 0 and shifted, and 20 tiles, 34 becomes -5.
    if (Abs(d0 - period) < Abs(d0)) d = d0 - period;
    if (Abs(d0 + period) < Abs(d0)) d = d0 + period;
  };
  if (Map.LoopHorizontal) wrap(offset.dx, int64_t{X} - Player.X, Map.Width());
  if (Map.LoopVertical) wrap(offset.dy, int64_t{Y} - Player.Y, Map.Height());
  if (!wrap_after_zero_test) both_zero = offset.dx == 0 && offset.dy == 0;
  return offset;
}

void Game_Character::TurnTowardPlayer() {
  bool both_zero = false;
  const MapOffset offset = FacingOffsetToPlayer(false, both_zero);
  if (both_zero || DirectionFixed) return;
  const int64_t dx = offset.dx;
  const int64_t dy = offset.dy;
  const int64_t a = Abs(dx);
  const int64_t b = Abs(dy);
  // Diagonals do not depend on the movement setting here; FaceDiagonal reduces them for a
  // character with four directions.
  if (InDiagonalBand(a, b)) {
    FaceDiagonal(DiagonalToward(dx, dy));
  } else if (a > b) {
    Direction = static_cast<int16_t>(HorizontalToward(dx));
  } else {
    Direction = static_cast<int16_t>(VerticalToward(dy));
  }
  MoveCounter = 0;
}

void Game_Character::TurnAwayFromPlayer() {
  bool both_zero = false;
  const MapOffset offset = FacingOffsetToPlayer(true, both_zero);
  if (both_zero || DirectionFixed) return;
  const int64_t dx = offset.dx;
  const int64_t dy = offset.dy;
  const int64_t a = Abs(dx);
  const int64_t b = Abs(dy);
  // Without diagonal fleeing, equal offsets reach the last branch and give a vertical facing.
  if (DiagonalFleeing() && InDiagonalBand(a, b)) {
    FaceDiagonal(OppositeDirection(DiagonalToward(dx, dy)));
  } else if (a > b) {
    Direction = static_cast<int16_t>(OppositeDirection(HorizontalToward(dx)));
  } else {
    Direction = static_cast<int16_t>(OppositeDirection(VerticalToward(dy)));
  }
  MoveCounter = 0;
}
