/*
 * Keeps a character's place on the map, turns it into screen positions, and derives start values
 * and graphic kinds from settings and file names. The place is held twice: X and Y in half tiles
 * say where the character stands, DrawnX and DrawnY in quarter pixels where it is seen. MoveTo
 * sets both pairs at once, IsMoving compares them, and the screen methods start from the drawn
 * pair, take off the scroll and wrap the result on looping maps.
 */
#include "map/game_character.h"

#include <algorithm>
#include <cstdlib>

#include "base/error_report.h"
#include "base/event_location.h"
#include "base/start_up_values.h"
#include "catalogue/format_text.h"
#include "catalogue/localize.h"
#include "data/game_settings.h"
#include "map/game_character_math.h"
#include "map/game_map.h"
#include "map/game_player.h"
#include "state/game_screen.h"
#include "state/game_system_state.h"

namespace {
constexpr int kSettingByteDirections = 1;
constexpr int kSettingBytePatterns = 7;
constexpr int kSettingByteWholeTileSteps = 8;
constexpr int kSettingByteTwoRowsTall = 9;
constexpr int kSettingValueHeroSpeed0 = 1;
constexpr int kSettingValueEventSpeed0 = 2;
constexpr std::array<int32_t, kAnimationSpeedCount> kAnimationThresholds{0, 6, 10, 16, 24, 60, 84};

int32_t SpeedSetting(int first, int32_t move_speed) {
  const int32_t speed = std::clamp<int32_t>(move_speed, 0, kMoveSpeedCount - 1);
  // Hero and event speeds alternate in the settings: move speed 3 reads value 7 for the hero and 8
  // for an event.
  return Game_Settings::GetValue(first + 2 * speed);
}

// Half tiles to quarter pixels.
int64_t Drawn(int64_t half_tiles) { return half_tiles * TileSize * 2; }

// The lower screen bound of the vertical wrap: below the first drawn row in the
// extended-top drawing mode, else the screen's top.
int64_t WrapFloor() {
  if (SystemState.SystemValueMap < 1) return 0;
  return std::min<int64_t>(0, 4 * int64_t{TileSize} * (int64_t{Screen.FirstDrawnMapRow()} + 1));
}

// Adds whole periods until `value` is at least `floor`.
int64_t RaiseTo(int64_t value, int64_t floor, int64_t period) {
  // Rounds the shortfall up to whole periods: -50 with floor 0 and period 640 becomes 590. A
  // period of 0 would divide by zero.
  if (value >= floor || period <= 0) return value;
  return value + (floor - value + period - 1) / period * period;
}
}  // namespace

std::array<int32_t, kAnimationSpeedCount> AnimationThresholds = kAnimationThresholds;
bool AnimationThresholdsAdjusted = false;

void ResetAnimationThresholds() {
  AnimationThresholds = kAnimationThresholds;
  AnimationThresholdsAdjusted = false;
}

int32_t HeroSpeed(int32_t move_speed) { return SpeedSetting(kSettingValueHeroSpeed0, move_speed); }
int32_t EventSpeed(int32_t move_speed) { return SpeedSetting(kSettingValueEventSpeed0, move_speed); }

Game_Character::Game_Character() {
  if (Game_Settings::GetByte(kSettingBytePatterns) == 5) Pattern = 2;
  EightDirections = Game_Settings::GetByte(kSettingByteDirections) == 8;
  ApplySettings();
  SetGraphic("");
}

// Pattern itself is not touched, so the cell being shown survives a later call. Pattern counts
// other than 3 and 5 keep the present base and rest patterns.
void Game_Character::ApplySettings() {
  TwoRowsTall = Game_Settings::GetByte(kSettingByteTwoRowsTall) == 1;
  StepWidth = Game_Settings::GetByte(kSettingByteWholeTileSteps) == 1 ? 2 : 1;
  const int8_t patterns = Game_Settings::GetByte(kSettingBytePatterns);
  if (patterns == 3) PatternBase = RestPattern = 1;
  if (patterns == 5) PatternBase = RestPattern = 2;
}

bool Game_Character::IsMoving() {
  // A pixel shift is no movement: with 16-pixel tiles, X 3 and a shift of 2 pixels rest at 96 + 8
  // = 104.
  Moving = int64_t{DrawnX} - 4 * int64_t{PixelShiftX} != Drawn(X) ||
           int64_t{DrawnY} - 4 * int64_t{PixelShiftY} != Drawn(Y);
  return Moving;
}

void Game_Character::MoveTo(int32_t x, int32_t y, int32_t unit) {
  const int32_t u = unit == 1 ? 1 : 0;
  const int64_t w = Map.Width();
  const int64_t h = Map.Height();
  if (w <= 0 || h <= 0) {
    // Nothing to keep to or wrap around.
    X = ClampToInt32(int64_t{x} * (2 - u));
    Y = ClampToInt32(int64_t{y} * (2 - u));
  } else {
    // Dividing by u + 1 turns either unit into tiles for the comparison. A position too far right
    // or down is reported, then moved onto the last tile and used.
    if (x / (u + 1) >= w || y / (u + 1) >= h) {
      ReportError(FormatText(Localize("エラー：キャラクター%dをマップ外[X%d Y%d](Map%d)に場所移動させようとしました"),
                             Id, x, y, Map.CurrentMapNumber),
                  FormatText(Localize("強制的にマップ内におさめます、このマップ最大位置は[%d,%d]です"), w - 1, h - 1),
                  FormatEventLocation());
      // Half tiles land where whole tiles do: on the last tile.
      if (x / (u + 1) >= w) x = static_cast<int32_t>(u == 1 ? 2 * w - 2 : w - 1);
      if (y / (u + 1) >= h) y = static_cast<int32_t>(u == 1 ? 2 * h - 2 : h - 1);
    }
    X = ClampToInt32(int64_t{x} % (2 * w) * (2 - u));
    Y = ClampToInt32(int64_t{y} % (2 * h) * (2 - u));
  }
  // With the shifts cleared and the drawn pair set to the new place, IsMoving finds no difference
  // and the character does not walk there.
  PixelShiftX = PixelShiftY = 0;
  DirectionBeforeStart = 0;
  DrawnX = ClampToInt32(Drawn(X));
  DrawnY = ClampToInt32(Drawn(Y));
}

int32_t Game_Character::ScreenX(bool wrap) const {
  const int64_t period = int64_t{Map.Width()} * TileSize;
  int64_t sx = CeilQuarter(int64_t{DrawnX} - Map.ScrollX) + TileSize / 2;
  if (Map.LoopHorizontal && period > 0) {
    if (wrap) sx = RaiseTo(sx, 0, period);
    const int64_t view = ScreenWidth / std::max(ScreenScale, 1);
    // Past the middle of the unseen stretch the character is nearer the left edge. With a period
    // of 640 and a view of 320 the limit is 480, so 500 becomes -140.
    if (sx > std::max<int64_t>(0, (period - view) / 2) + view) sx -= period;
  }
  return ClampToInt32(sx + ShakeOffsetX);
}

int32_t Game_Character::ScreenY(bool wrap) const {
  // Frames beyond any real jump only come from damaged data; bounded so the square fits.
  constexpr int64_t kLongestJump = 1 << 24;
  const int64_t peak = std::clamp<int64_t>(JumpPeak, -kLongestJump, kLongestJump);
  const int64_t a = std::min<int64_t>(std::llabs(int64_t{JumpCounter} - JumpPeak), 2 * kLongestJump);
  // The arc is 0 at both ends of the jump and highest when JumpCounter equals JumpPeak: a peak of
  // 10 with 16-pixel tiles gives -300 / 10, 30 pixels up.
  const int64_t arc = 3 * (a * a - peak * peak) / std::max(160 / std::max(TileSize, 1), 1);
  const int64_t period = int64_t{Map.Height()} * TileSize;
  int64_t sy = CeilQuarter(int64_t{DrawnY} - Map.ScrollY) + arc - Height + TileSize;
  if (Map.LoopVertical && period > 0) {
    const int64_t floor = WrapFloor();
    if (wrap) sy = RaiseTo(sy, floor, period);
    if (sy > period) sy -= period;
    // A bottom edge exactly on the floor shows nothing there, so it moves to the far end as well.
    if (sy <= floor) sy += period;
  }
  return ClampToInt32(sy + ShakeOffsetY);
}

// Leaves out the jump arc and Height, so the shadow drawn from it stays on the ground.
int32_t Game_Character::ScreenBaseY() const {
  const int64_t period = int64_t{Map.Height()} * TileSize;
  int64_t sy = CeilQuarter(int64_t{DrawnY} - Map.ScrollY) + TileSize;
  if (Map.LoopVertical && period > 0) {
    const int64_t floor = WrapFloor();
    sy = RaiseTo(sy, floor, period);
    if (sy > period - Map.ScrollY / 4) sy -= period;
    if (sy <= floor) sy += period;
    if (sy > period) sy -= period;
  }
  return ClampToInt32(sy + ShakeOffsetY);
}

void Game_Character::SetGraphic(const std::string& name) {
  GraphicFile = name;
  auto has = [&](const char* a, const char* b) {
    return name.find(a) != std::string::npos || name.find(b) != std::string::npos;
  };
  // The marks are looked for anywhere in the name and a later match wins, so "$.png" overrides the
  // others.
  GraphicKind = 0;
  if (has("T.png", "T.PNG")) GraphicKind = 1;
  if (has("TX.png", "TX.PNG")) GraphicKind = 2;
  if (has("$.png", "$.PNG")) GraphicKind = -1;
}

void Game_Character::SetExtraGraphic(const std::string& name, int32_t layer) {
  // A layer outside the range goes to the nearer end, 0 to 1 and 9 to 5. Skipped layers below it
  // are filled with empty names.
  const size_t n = static_cast<size_t>(std::clamp<int32_t>(layer, 1, kMaxOverlayGraphics));
  if (OverlayGraphics.size() < n) OverlayGraphics.resize(n);
  OverlayGraphics[n - 1] = name;
  GraphicChanged = 1;
  while (!OverlayGraphics.empty() && OverlayGraphics.back().empty()) OverlayGraphics.pop_back();
}

