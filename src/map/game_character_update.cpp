// The per-frame movement and animation of a character, its moves by single pixels and
// the turn toward an angle.
#include <algorithm>
#include <cmath>

#include "base/start_up_values.h"
#include "data/game_settings.h"
#include "map/game_character.h"
#include "map/game_character_math.h"
#include "map/game_map.h"
#include "map/game_player.h"
#include "state/game_system_state.h"

namespace {

constexpr int kSettingBytePatterns = 7;
constexpr int kSettingBytePatternModulo = 34;
constexpr int32_t kFiveFrameSequence[8] = {0, 1, 2, 1, 0, -1, -2, -1};
constexpr int32_t kThreeFrameSequence[4] = {0, 1, 0, -1};
constexpr double kPi = 3.1415926535;
constexpr int16_t kAngleDirections[9] = {8, 9, 6, 3, 2, 1, 4, 7, 8};

// Five-pattern games walk their cycle faster: once per run, whatever the characters.
void AdjustThresholdsOnce() {
  if (AnimationThresholdsAdjusted) return;
  AnimationThresholdsAdjusted = true;
  if (Game_Settings::GetByte(kSettingBytePatterns) != 5) return;
  for (int i = 1; i <= 4; ++i) AnimationThresholds[i] /= 2;
  AnimationThresholds[5] = AnimationThresholds[5] * 2 / 3;
  AnimationThresholds[6] = AnimationThresholds[6] * 3 / 4;
}

int64_t Target(int32_t half_tiles, int32_t shift) {
  return int64_t{half_tiles} * TileSize * 2 + 4 * int64_t{shift};
}

// A diagonal axis moves by its percentage of the speed, at least one quarter pixel.
int64_t DiagonalShare(int64_t e, int32_t percent) { return std::max<int64_t>(1, e * percent / 100); }

void UpdateShake(Game_Character& c) {
  if (c.ShakeSwingsLeft <= 0) return;
  // Half-swing frames below 1 would divide by zero; they count as 1.
  const int64_t p = std::max(c.ShakeHalfSwingFrames, 1);
  const int64_t t = c.ShakeTimer;
  const int64_t sign = c.ShakeSwingsLeft % 2 == 1 ? 1 : -1;
  int64_t ox = t * c.ShakeAmplitudeX / p;
  int64_t oy = t * c.ShakeAmplitudeY / p;
  if (t >= p) {
    ox = c.ShakeAmplitudeX - (t - p) * c.ShakeAmplitudeX / p;
    oy = c.ShakeAmplitudeY - (t - p) * c.ShakeAmplitudeY / p;
  }
  c.ShakeOffsetX = ClampToInt32(ox * sign);
  c.ShakeOffsetY = ClampToInt32(oy * sign);
  c.ShakeTimer = ClampToInt32(t - 1);
  if (c.ShakeTimer <= 0) {
    c.ShakeTimer = ClampToInt32(2 * p);
    if (c.ShakeSwingsLeft < kEndlessShakeSwings) {
      --c.ShakeSwingsLeft;
    } else {
      // Endless: the count only flips between two values, so the sides still alternate.
      c.ShakeSwingsLeft += c.ShakeSwingsLeft % 2 == 0 ? 1 : -1;
    }
  }
  if (c.ShakeSwingsLeft <= 0) c.ShakeOffsetX = c.ShakeOffsetY = 0;
}

void UpdatePattern(Game_Character& c) {
  const int32_t speed = std::clamp<int32_t>(c.AnimationSpeed, 0, kAnimationSpeedCount - 1);
  if (c.AnimationTime <= AnimationThresholds[speed]) return;
  c.AnimationTime = 0.0;
  if (!c.AnimatesWhileStanding && c.MoveCounter > FrameFactor && c.WalkInPlace == 0) {
    c.Pattern = c.RestPattern;
    c.AnimationStep = 0;
    return;
  }
  const int32_t p = Game_Settings::GetByte(kSettingBytePatterns);
  if (Game_Settings::GetByte(kSettingBytePatternModulo) != 0) {
    // No pattern count to cycle through: the pattern stays.
    if (p <= 0) return;
    c.AnimationStep = static_cast<int16_t>((c.AnimationStep + 1) % p);
    c.Pattern = static_cast<int16_t>((c.PatternBase + c.AnimationStep) % p);
  } else if (p == 3) {
    c.AnimationStep = static_cast<int16_t>(FloorMod(c.AnimationStep + 1, 4));
    c.Pattern = static_cast<int16_t>(c.PatternBase + kThreeFrameSequence[c.AnimationStep]);
  } else if (p == 5) {
    c.AnimationStep = static_cast<int16_t>(FloorMod(c.AnimationStep + 1, 8));
    c.Pattern = static_cast<int16_t>(c.PatternBase + kFiveFrameSequence[c.AnimationStep]);
  }
}

}  // namespace

void Game_Character::UpdateMove() {
  const int32_t f = FrameFactor;
  AdjustThresholdsOnce();
  if (JumpCounter > 0) {
    const int64_t c = std::max<int64_t>(0, int64_t{JumpCounter} - f);
    JumpCounter = static_cast<int32_t>(c);
    DrawnX = ClampToInt32((DrawnX * c + Target(X, PixelShiftX)) / (c + 1));
    DrawnY = ClampToInt32((DrawnY * c + Target(Y, PixelShiftY)) / (c + 1));
  } else if (IsMoving() || PixelMoving) {
    UpdateStep();
  } else {
    if (WalkInPlace == 1 && AnimatesWhileWalking) {
      AnimationTime += f;
    } else if (AnimatesWhileStanding) {
      AnimationTime += 0.75 * f;
    } else if (Pattern != RestPattern) {
      AnimationTime += f;
    }
    MoveCounter = ClampToInt32(int64_t{MoveCounter} + f);
  }

  if (FlashFramesLeft > 0) --FlashFramesLeft;
  if (BlinkPeriod > 0) {
    if (BlinkMode == 0) BlinkPhase = static_cast<int32_t>((int64_t{BlinkPhase} + 1) % (2 * int64_t{BlinkPeriod}));
    if (BlinkMode == 1) BlinkPhase = static_cast<int32_t>((int64_t{BlinkPhase} + 1) % BlinkPeriod);
  }
  UpdateShake(*this);
  if (OpacityChangeFramesLeft > 0) --OpacityChangeFramesLeft;
  UpdatePattern(*this);

  if (WaitCounter > 0) {
    WaitCounter -= f;
  } else if (!IsHero && ForcedRoute) {
    // The hero's forced route runs in the hero's own update.
    UpdateMoveRoute();
  }

  MovingTwoFramesAgo = MovingLastFrame;
  MovingLastFrame = Moving;
  EarlierFramePixelMoveX = LastFramePixelMoveX;
  EarlierFramePixelMoveY = LastFramePixelMoveY;
  LastFramePixelMoveX = PixelMoveX;
  LastFramePixelMoveY = PixelMoveY;
}

void Game_Character::UpdateStep() {
  const int64_t f = FrameFactor;
  const int64_t e = (IsHeroOrPartyMember() ? HeroSpeed(MoveSpeed) : EventSpeed(MoveSpeed)) * f;
  const int64_t tx = Target(X, PixelShiftX);
  const int64_t ty = Target(Y, PixelShiftY);
  const int32_t ph = SystemState.DiagonalSpeedX;
  const int32_t pv = SystemState.DiagonalSpeedY;
  int64_t x = DrawnX;
  int64_t y = DrawnY;
  // Each axis walks at full speed only when the other one has arrived.
  if (ty > y) y = std::min(y + (x == tx ? e : DiagonalShare(e, pv)), ty);
  if (tx < x) x = std::max(x - (y == ty ? e : DiagonalShare(e, ph)), tx);
  if (tx > x) x = std::min(x + (y == ty ? e : DiagonalShare(e, ph)), tx);
  if (ty < y) y = std::max(y - (x == tx ? e : DiagonalShare(e, pv)), ty);
  DrawnX = ClampToInt32(x);
  DrawnY = ClampToInt32(y);
  if (x - 4 * int64_t{PixelShiftX} > int64_t{X} * TileSize * 2 &&
      y - 4 * int64_t{PixelShiftY} == int64_t{Y} * TileSize * 2)
    SlidesForThisApproach = false;
  if (x == tx && y == ty) MoveCounter = ClampToInt32(MoveCounter + f);
  if (AnimatesWhileWalking) {
    AnimationTime += static_cast<double>(f);
  } else if (AnimatesWhileStanding) {
    AnimationTime += 0.75 * static_cast<double>(f);
  }
}

namespace {

// One axis of a pixel move. `forward` and `back` are the directions along the axis,
// `open` tells whether the way is open toward a direction from the current position.
template <class Open>
void ShiftAxis(int32_t& position, int32_t& shift, int64_t& drawn, int64_t delta, int32_t& crossed, Open open) {
  const int64_t half = std::max(TileSize / 2, 1);
  if (delta > 0) {
    while (true) {
      if (!open(true)) {
        drawn -= 4 * int64_t{shift};
        shift = 0;
        return;
      }
      if (shift + delta < half) {
        shift = ClampToInt32(shift + delta);
        drawn += 4 * delta;
        return;
      }
      position = ClampToInt32(int64_t{position} + 1);
      crossed = 1;
      drawn += 4 * half;
      delta -= half;
      if (delta == 0) return;
    }
  }
  while (true) {
    if (!open(false)) {
      // Still moves left inside its half tile, down to shift 0.
      const int64_t c = std::max<int64_t>(-int64_t{shift}, delta);
      drawn += 4 * c;
      shift = ClampToInt32(shift + c);
      return;
    }
    if (shift + delta >= 0) {
      shift = ClampToInt32(shift + delta);
      drawn += 4 * delta;
      return;
    }
    position = ClampToInt32(int64_t{position} - 1);
    crossed = 1;
    drawn -= 4 * half;
    delta += half;
    if (delta == 0) return;
  }
}

// On a looping axis whole map lengths change nothing the owner's wrap does not undo,
// so a huge distance is cut to less than one length.
int64_t ReducedDistance(int64_t delta, bool loops, int32_t tiles) {
  const int64_t length = int64_t{tiles} * TileSize;
  if (!loops || length <= 0) return delta;
  return delta % length;
}

}  // namespace

void Game_Character::ShiftPixels(int32_t dx, int32_t dy) {
  const int32_t old_x = DrawnX;
  const int32_t old_y = DrawnY;
  RequestedPixelMoveX = ClampToInt32(int64_t{RequestedPixelMoveX} + dx);
  RequestedPixelMoveY = ClampToInt32(int64_t{RequestedPixelMoveY} + dy);
  const int32_t width = StepWidth;
  StepWidth = 1;
  int64_t drawn_x = DrawnX;
  int64_t drawn_y = DrawnY;
  if (dx != 0) {
    PixelMoving = 1;
    ShiftAxis(X, PixelShiftX, drawn_x, ReducedDistance(dx, Map.LoopHorizontal, Map.Width()), CrossedHalfTile,
              [&](bool right) {
                return right ? CanMove(X, Y, 6) && (CanMove(ClampToInt32(int64_t{X} + 1), Y, 2) || PixelShiftY < 1)
                             : CanMove(X, Y, 4) && (CanMove(ClampToInt32(int64_t{X} - 1), Y, 2) || PixelShiftY < 1);
              });
    DrawnX = ClampToInt32(drawn_x);
  }
  if (dy != 0) {
    PixelMoving = 1;
    ShiftAxis(Y, PixelShiftY, drawn_y, ReducedDistance(dy, Map.LoopVertical, Map.Height()), CrossedHalfTile,
              [&](bool down) {
                return down ? CanMove(X, Y, 2) && (CanMove(X, ClampToInt32(int64_t{Y} + 1), 6) || PixelShiftX < 1)
                            : CanMove(X, Y, 8) && (CanMove(X, ClampToInt32(int64_t{Y} - 1), 6) || PixelShiftX < 1);
              });
    DrawnY = ClampToInt32(drawn_y);
  }
  PixelMoveX = ClampToInt32(PixelMoveX + (drawn_x - old_x) / 4);
  PixelMoveY = ClampToInt32(PixelMoveY + (drawn_y - old_y) / 4);
  StepWidth = width;
  if (IsHero && SystemState.ScrollLimitFlag == 0) {
    if (auto* hero = dynamic_cast<Game_Player*>(this)) hero->FollowScroll(old_x, old_y);
  }
}

void Game_Character::TurnTowardAngle(int32_t a, int32_t b) {
  if (DirectionFixed || !EightDirections) return;
  // No way to face: atan2 would turn a character up, and followers without a pixel
  // trail entry ask with a zero vector every frame.
  if (a == 0 && b == 0) return;
  const int g = static_cast<int>(std::atan2(double(a), -double(b)) / kPi * 1800 + 3600) % 3600;
  Direction = kAngleDirections[(g + 225) / 450];
  MoveCounter = 0;
}

void Game_Character::ClearPixelMoveFields() {
  PixelMoving = CrossedHalfTile = 0;
  RequestedPixelMoveX = RequestedPixelMoveY = 0;
  PixelMoveX = PixelMoveY = 0;
}
