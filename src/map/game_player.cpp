// The hero: its construction, the per-frame update with direction input, the screen
// scroll that follows it, the wrap on looping maps, its own route and the decide key.
#include "map/game_player.h"

#include <algorithm>

#include "base/start_up_values.h"
#include "data/game_settings.h"
#include "map/game_character_math.h"
#include "map/game_event.h"
#include "map/game_map.h"
#include "state/game_input.h"
#include "state/game_screen.h"
#include "state/game_system_state.h"

namespace {

constexpr int kSettingByteInputDirections = 2;
constexpr int32_t kMoveTypeRoute = 1;
// The move counter waits this many times the frequency squared between route moves.
constexpr int64_t kMoveWaitFactor = 20;


bool Enabled(InputControl control) { return Input.HeroInputEnabled[control] != 0; }

// The way the hero may step for a held direction: a diagonal loses a component whose
// hero-control enable is cleared; 0 when nothing is left.
int32_t AllowedDirection(int32_t d) {
  const int32_t dx = DeltaX(d);
  const int32_t dy = DeltaY(d);
  const bool horizontal = dx != 0 && Enabled(dx > 0 ? kControlRight : kControlLeft);
  const bool vertical = dy != 0 && Enabled(dy > 0 ? kControlDown : kControlUp);
  if (horizontal && vertical) return d;
  if (vertical) return dy > 0 ? 2 : 8;
  if (horizontal) return dx > 0 ? 6 : 4;
  return 0;
}

// A scroll clamped to 0..high; a map smaller than the screen keeps the scroll at 0.
int64_t ClampScroll(int64_t scroll, int64_t high) { return std::clamp<int64_t>(scroll, 0, std::max<int64_t>(high, 0)); }

// The hero's screen position on one axis from its drawn position and the scroll, raised
// by whole map lengths on a looping axis until it is not negative.
int64_t ScreenOffset(int32_t drawn, int32_t scroll, bool loops, int64_t length) {
  int64_t s = int64_t{drawn} / 4 - int64_t{scroll} / 4;
  if (loops && length > 0 && s < 0) s += (-s + length - 1) / length * length;
  return s;
}

// One axis of the scroll follow. `forward` is the move toward larger coordinates
// (right or down), `back` the move the other way; `view` the screen's size on the axis,
// `margin` the hero's screen offset, `tiles` the map's size.
void FollowAxis(int32_t& scroll, int32_t drawn, int32_t old, bool loops, int32_t tiles, int32_t view, int32_t margin) {
  const int64_t t = TileSize;
  const int64_t length = t * tiles;
  const int64_t s = ScreenOffset(drawn, scroll, loops, length);
  int64_t v = scroll;
  if (drawn > old) {
    if (4 * s > 2 * (2 * int64_t{margin} + view - t)) {
      v += int64_t{drawn} - old;
      if (!loops) v = ClampScroll(v, (length - view) * 4);
    }
  } else if (drawn < old) {
    if (4 * s < 2 * (int64_t{view} + 2 * int64_t{margin} - t)) {
      const int64_t period = length * 4;
      if (!loops) {
        v = std::max<int64_t>(0, v - (int64_t{old} - drawn));
      } else if (period > 0) {
        v = FloorMod(period - (int64_t{old} - drawn) + v, period);
      } else {
        v -= int64_t{old} - drawn;
      }
    }
  }
  scroll = ClampToInt32(v);
}

// Brings the hero back onto a looping axis once it has arrived past the edge: the
// position, the scroll and the drawn position move by whole map lengths together, or,
// with the scroll locked, only the position and the drawn position.
void WrapHeroAxis(int32_t& position, int32_t& drawn, int32_t& scroll, int32_t tiles, bool scroll_locked) {
  const int64_t span = 2 * int64_t{tiles};
  if (tiles <= 0 || (position >= 0 && position < span)) return;
  if (int64_t{drawn} != int64_t{position} * TileSize * 2) return;
  if (scroll_locked) {
    position = static_cast<int32_t>(FloorMod(position, span));
    drawn = ClampToInt32(int64_t{position} * TileSize * 2);
    return;
  }
  const int64_t laps = (int64_t{position} - FloorMod(position, span)) / span;
  const int64_t shift = laps * tiles * TileSize * 4;
  position = static_cast<int32_t>(position - laps * span);
  scroll = ClampToInt32(int64_t{scroll} - shift);
  drawn = ClampToInt32(int64_t{drawn} - shift);
}

}  // namespace

Game_Player::Game_Player() {
  ApplySettings();
  SetGraphic("");
  IsHero = true;
  SlidesOnBlockedDiagonals = true;
  RangeBytes.assign(1, static_cast<uint8_t>(SystemState.SystemValue36));
  ShadowLastLoaded = -1;
  TrailPushed = false;
  Trail.clear();
  Route.Commands.clear();
  MovedByInput = false;
  FollowingHeld = false;
  HeldDirection = 0;
  Party.assign(kPartyMembers, Game_Character());
  for (int i = 0; i < kPartyMembers; ++i) {
    Party[i].PassThrough = true;
    Party[i].PartyMember = true;
    Party[i].Id = -3 - i;
  }
  PixelTrailX.clear();
  PixelTrailY.clear();
}

void Game_Player::Refresh() { Opacity = 255; }

void Game_Player::Update(int32_t input_part, int32_t movement_part) {
  const bool was_moving = IsMoving();
  const int32_t start_x = X;
  const int32_t start_y = Y;
  if (input_part != 0 && MayTakeInput()) UpdateInput();
  if (movement_part != 0) UpdateMovement(was_moving, start_x, start_y);
  if (input_part != 0) UpdateDecideKey();
}

bool Game_Player::MayTakeInput() {
  return !IsMoving() && !MainInterpreterRuns() && !ForcedRoute && Screen.WindowOpen == 0 &&
         !Screen.ScriptsWaitForTransition();
}

// ---- Input ----

void Game_Player::UpdateInput() {
  const int8_t directions = Game_Settings::GetByte(kSettingByteInputDirections);
  int32_t held = 0;
  if (directions == 8) held = Input.Dir8;
  if (directions == 4) held = Input.Dir4;
  StepByInput(held);
}

void Game_Player::StepByInput(int32_t direction) {
  if (direction < 1 || direction > 9 || direction == 5) return;
  const int32_t d = AllowedDirection(direction);
  if (d == 0) return;
  const int64_t w = StepWidth;
  // An event the step would run into may start, whether or not the step can be made.
  CheckContactAt(ClampToInt32(X + DeltaX(d) * w), ClampToInt32(Y + DeltaY(d) * w), 0);
  StepByDirection(*this, d, !DirectionFixed);
}

void Game_Player::UpdateDecideKey() {
  if (!MayTakeInput() || !Enabled(kControlDecide) || Input.ButtonsPressed[kButtonDecide] == 0) return;
  // Both checks run: an event underfoot and one in front may both start.
  CheckStandingOn(kStartMasks[kDecideMask]);
  CheckFacing(kStartMasks[kDecideMask]);
}

// ---- Movement ----

void Game_Player::UpdateMovement(bool was_moving, int32_t start_x, int32_t start_y) {
  if (ShadowLastLoaded != SystemState.SystemValue36) {
    if (RangeBytes.empty()) RangeBytes.resize(1);
    RangeBytes[0] = static_cast<uint8_t>(SystemState.SystemValue36);
  }
  const int32_t old_x = DrawnX;
  const int32_t old_y = DrawnY;
  if (X != start_x || Y != start_y) MovedByInput = true;
  UpdateMove();
  RecordPixelTrail();
  UpdateFollowers();
  if (SystemState.ScrollLimitFlag == 0) FollowScroll(old_x, old_y);
  WrapOnLoopingMap();
  UpdateOwnRoute();
  CheckPixelMoveContact();
  CheckAfterMove(was_moving);
  ClearPixelMoveFields();
  // The members' pixel moves were made in this frame too.
  for (Game_Character& member : Party) member.ClearPixelMoveFields();
}

void Game_Player::RecordPixelTrail() {
  PixelTrailPushed = false;
  if (PixelMoveX == 0 && PixelMoveY == 0) return;
  PixelTrailX.insert(PixelTrailX.begin(), PixelMoveX);
  PixelTrailY.insert(PixelTrailY.begin(), PixelMoveY);
  PixelTrailPushed = true;
}

void Game_Player::FollowScroll(int32_t old_drawn_x, int32_t old_drawn_y) {
  const int32_t scale = std::max(ScreenScale, 1);
  const int32_t view_w = ScreenWidth / scale;
  const int32_t view_h = ScreenHeight / scale;
  const bool loops_x = Map.LoopHorizontal != 0;
  const bool loops_y = Map.LoopVertical != 0;
  FollowAxis(Map.ScrollY, DrawnY, old_drawn_y, loops_y, Map.Height(), view_h, SystemState.ScrollMarginY);
  FollowAxis(Map.ScrollX, DrawnX, old_drawn_x, loops_x, Map.Width(), view_w, SystemState.ScrollMarginX);
}

void Game_Player::WrapOnLoopingMap() {
  const bool locked = SystemState.ScrollLimitFlag != 0;
  if (Map.LoopHorizontal) WrapHeroAxis(X, DrawnX, Map.ScrollX, Map.Width(), locked);
  if (Map.LoopVertical) WrapHeroAxis(Y, DrawnY, Map.ScrollY, Map.Height(), locked);
}

void Game_Player::UpdateOwnRoute() {
  // In 64 bits: a frequency that routes and saves leave unclamped squares past 32 bits.
  const int64_t wait = kMoveWaitFactor * MoveFrequency * MoveFrequency;
  if ((SystemState.MovesDuringEvents != 0 || !MainInterpreterRuns()) && int64_t{MoveCounter} > wait &&
      MoveType == kMoveTypeRoute) {
    UpdateMoveRoute();
  }
  if (ForcedRoute) UpdateMoveRoute();
}

void Game_Player::CheckPixelMoveContact() {
  const int32_t dx = RequestedPixelMoveX;
  const int32_t dy = RequestedPixelMoveY;
  if (dx == 0 && dy == 0) return;
  const int64_t h = PixelShiftX >= 1 ? 1 : 0;
  const int64_t v = PixelShiftY >= 1 ? 1 : 0;
  int64_t x = X;
  int64_t y = Y;
  if (dx > 0) x += 1;
  if (dx < 0) x += -1 + h;
  if (dy > 0) y += 1;
  if (dy < 0) y += -1 + v;
  const int32_t horizontal = dx > 0 ? 1 : dx < 0 ? -1 : 0;
  const int32_t vertical = dy > 0 ? 1 : dy < 0 ? -1 : 0;
  // Keypad: rows 7-8-9, 4-5-6, 1-2-3 from the top.
  const int32_t direction = 5 + horizontal - 3 * vertical;
  CheckContactAt(ClampToInt32(x), ClampToInt32(y), direction);
  TurnTowardAngle(dx, dy);
}

void Game_Player::CheckAfterMove(bool was_moving) {
  const bool crossed = CrossedHalfTile != 0;
  if (IsMoving() && !crossed) return;
  if (was_moving || MovedByInput || crossed) {
    MovedByInput = false;
    CheckStandingOn(kStartMasks[kAfterStepMask]);
  } else {
    CheckStandingOn(kStartMasks[kStandingStillMask]);
  }
}
