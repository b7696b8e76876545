// The hero's three start checks against map events: standing on them, facing them and
// walking into them. Events are taken in the map's list order; an event found asks for
// its start only when it is ready to.
#include "map/game_character_math.h"
#include "map/game_event.h"
#include "map/game_map.h"
#include "map/game_player.h"

namespace {

// A start type outside the mask (a damaged map byte) is never looked at.
bool MaskAllows(const Game_StartMask& mask, int32_t start_type) {
  return start_type >= 0 && start_type < static_cast<int32_t>(mask.size()) && mask[static_cast<size_t>(start_type)] != 0;
}

bool Within(int64_t low, int64_t value, int64_t high) { return low <= value && value <= high; }

void RequestStart(Game_Event& event) {
  if (event.ReadyToStart()) event.StartRequest = 1;
}

// The target of a facing check on one axis: one step of width `w` along `delta`.
int64_t Ahead(int64_t position, int32_t delta, int64_t w) { return position + delta * w; }

int32_t DeltaX(int32_t d) { return d == 3 || d == 6 || d == 9 ? 1 : d == 1 || d == 4 || d == 7 ? -1 : 0; }
int32_t DeltaY(int32_t d) { return d == 1 || d == 2 || d == 3 ? 1 : d == 7 || d == 8 || d == 9 ? -1 : 0; }

// The facing target's wrap on a looping axis: by 2 x size - 1 past the far edge, by
// 2 x size before the near one.
int64_t WrapTarget(int64_t t, bool loops, int32_t size) {
  if (!loops || size <= 0) return t;
  const int64_t span = 2 * int64_t{size};
  if (t >= span - 1) return t - (span - 1);
  if (t <= -1) return t + span;
  return t;
}

}  // namespace

bool Game_Player::CheckStandingOn(const Game_StartMask& mask) {
  if (MainInterpreterRuns()) return false;
  const int64_t hx = X;
  const int64_t hy = Y;
  const int64_t ht = TwoRowsTall ? 1 : 0;
  bool found = false;
  for (Game_Event& event : Map.Events) {
    if (!MaskAllows(mask, event.StartType) || event.JumpCounter > 0) continue;
    const int64_t r1 = event.ReachX();
    const int64_t r2 = event.ReachY();
    const int64_t et = event.TwoRowsTall ? 1 : 0;
    if (!Within(hy - r2 - ht, event.Y, hy + r2 + et)) continue;
    // Contact and range reaches one half tile further sideways.
    const int64_t extra = event.StartType == Game_Event::kStartContactAndRange ? 1 : 0;
    if (!Within(hx - r1 - extra, event.X, hx + r1 + extra)) continue;
    RequestStart(event);
    found = true;
  }
  return found;
}

bool Game_Player::CheckFacing(const Game_StartMask& mask) {
  if (MainInterpreterRuns()) return false;
  const int32_t d = Direction;
  const int64_t w = StepWidth;
  const bool left = d == 1 || d == 4 || d == 7;
  int64_t tx = Ahead(X, DeltaX(d), w);
  int64_t ty = Ahead(Y, DeltaY(d), w);
  // A tall hero reaches two half tiles up whatever its step width.
  if (DeltaY(d) < 0 && TwoRowsTall) ty = int64_t{Y} - 2;
  if (left && PixelShiftX >= 1) tx += 1;
  if (d >= 7 && PixelShiftY >= 1) ty += 1;
  tx = WrapTarget(tx, Map.LoopHorizontal != 0, Map.Width());
  ty = WrapTarget(ty, Map.LoopVertical != 0, Map.Height());

  const int64_t ht = (d == 4 || d == 5 || d == 6) && TwoRowsTall ? 1 : 0;
  const int64_t ey_extra = (d == 4 || d == 6) && PixelShiftY >= 1 ? 1 : 0;
  const int64_t ex_extra = (d == 2 || d == 8) && PixelShiftX >= 1 ? 1 : 0;
  for (Game_Event& event : Map.Events) {
    if (!MaskAllows(mask, event.StartType) || event.JumpCounter > 0) continue;
    const int64_t r1 = event.ReachX();
    const int64_t r2 = event.ReachY();
    const int64_t et = event.TwoRowsTall ? 1 : 0;
    if (Within(ty - r2 - ht, event.Y, ty + r2 + ey_extra + et) &&
        Within(tx - r1 - 1, event.X, tx + r1 + 1 + ex_extra) && !event.IsWalkOn()) {
      RequestStart(event);
      return true;
    }
  }

  if (!Map.IsCounterAt(ClampToInt32(tx), ClampToInt32(ty))) return false;
  // Across a counter: the event two half tiles further on.
  const int64_t tx2 = tx + 2 * DeltaX(d);
  const int64_t ty2 = ty + 2 * DeltaY(d);
  for (Game_Event& event : Map.Events) {
    if (!MaskAllows(mask, event.StartType) || event.JumpCounter > 0) continue;
    const int64_t r1 = event.ReachX();
    const int64_t r2 = event.ReachY();
    const int64_t et = event.TwoRowsTall ? 1 : 0;
    if (Within(ty2 - r2, event.Y, ty2 + r2 + et) && Within(tx2 - r1 - 1, event.X, tx2 + r1 + 1) &&
        !event.IsWalkOn()) {
      RequestStart(event);
      return true;
    }
  }
  return false;
}

bool Game_Player::CheckContactAt(int32_t x, int32_t y, int32_t direction) {
  if (MainInterpreterRuns()) return false;
  const int64_t ht = TwoRowsTall ? 1 : 0;
  const int64_t ey_extra = (direction == 4 || direction == 6) && PixelShiftY >= 1 ? 1 : 0;
  const int64_t ex_extra = (direction == 2 || direction == 8) && PixelShiftX >= 1 ? 1 : 0;
  bool found = false;
  for (Game_Event& event : Map.Events) {
    if (event.StartType != Game_Event::kStartHeroContact && event.StartType != Game_Event::kStartContactAndRange)
      continue;
    if (event.JumpCounter > 0) continue;
    const int64_t r1 = event.ReachX();
    const int64_t r2 = event.ReachY();
    const int64_t et = event.TwoRowsTall ? 1 : 0;
    if (Within(int64_t{y} - r2 - ht, event.Y, int64_t{y} + r2 + ey_extra + et) &&
        Within(int64_t{x} - r1 - 1, event.X, int64_t{x} + r1 + 1 + ex_extra) && !event.IsWalkOn()) {
      RequestStart(event);
      found = true;
    }
  }
  return found;
}
