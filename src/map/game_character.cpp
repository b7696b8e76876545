#include "map/game_character.h"

#include <algorithm>
#include <cstdlib>

#include "data/game_settings.h"
#include "map/game_map.h"
#include "map/game_player.h"
#include "shell/start_up_values.h"

namespace {
constexpr int kSettingBytePatterns = 7;
constexpr int kSettingByteHalfTileSteps = 8;
constexpr int kSettingByteTwoTilesTall = 9;

// Half tiles inside a map of `tiles` tiles; without a map there is nothing to keep to.
int32_t ClampIntoMap(int32_t half, int32_t tiles) {
  if (tiles <= 0) return half;
  return static_cast<int32_t>(std::clamp<int64_t>(half, 0, 2 * int64_t{tiles} - 1));
}
}  // namespace

namespace {
// Adds `delta` pixels to a shift of `half` pixels per half tile and carries whole half
// tiles into the position.
void ShiftAxis(int32_t& position, int32_t& shift, int32_t delta, int32_t half) {
  const int64_t total = int64_t{shift} + delta;
  int64_t crossed = total / half;
  int64_t rest = total % half;
  if (rest < 0) {
    rest += half;
    --crossed;
  }
  position = static_cast<int32_t>(std::clamp<int64_t>(position + crossed, INT32_MIN, INT32_MAX));
  shift = static_cast<int32_t>(rest);
}
}  // namespace

void Game_Character::ShiftPixels(int32_t dx, int32_t dy) {
  const int32_t half = std::max(TileSize / 2, 1);
  if (dx != 0) ShiftAxis(X, PixelShiftX, dx, half);
  if (dy != 0) ShiftAxis(Y, PixelShiftY, dy, half);
}

void Game_Character::SetGraphic(Game_Character& character, const std::string& file_name) {
  character.GraphicFile = file_name;
  character.GraphicKind = 0;
  if (file_name.find("T.png") != std::string::npos) character.GraphicKind = 1;
  if (file_name.find("TX.png") != std::string::npos) character.GraphicKind = 2;
  if (file_name.find("$.png") != std::string::npos) character.GraphicKind = -1;
}

void Game_Character::ApplySettings(Game_Character& character) {
  character.TwoTilesTall = Game_Settings::GetByte(kSettingByteTwoTilesTall) == 1 ? 1 : 0;
  character.StepWidth = Game_Settings::GetByte(kSettingByteHalfTileSteps) == 1 ? 2 : 1;
  const int8_t patterns = Game_Settings::GetByte(kSettingBytePatterns);
  if (patterns == 3) character.PatternValueA = character.PatternValueB = 1;
  if (patterns == 5) character.PatternValueA = character.PatternValueB = 2;
}

void Game_Character::MoveTo(Game_Character& character, int32_t x, int32_t y, int32_t half_tiles) {
  if (half_tiles != 1) {
    x = static_cast<int32_t>(std::clamp<int64_t>(int64_t{x} * 2, INT32_MIN, INT32_MAX));
    y = static_cast<int32_t>(std::clamp<int64_t>(int64_t{y} * 2, INT32_MIN, INT32_MAX));
  }
  character.X = ClampIntoMap(x, Map.Width());
  character.Y = ClampIntoMap(y, Map.Height());
  character.AnimationCounter = 0;
  character.DrawnX = character.X * TileSize * 2;
  character.DrawnY = character.Y * TileSize * 2;
}

void Game_Character::TurnTowardPlayer(Game_Character& character) {
  const int64_t dx = int64_t{character.X} - Player.X;
  const int64_t dy = int64_t{character.Y} - Player.Y;
  if ((dx == 0 && dy == 0) || character.DirectionFixed) return;
  if (std::abs(dx) > std::abs(dy)) {
    character.Direction = dx > 0 ? 4 : 6;
  } else {
    character.Direction = dy > 0 ? 8 : 2;
  }
  // The stand-in's counter serves as the move counter until movement lands.
  character.AnimationCounter = 0;
}

// TEMPORARY until the character fields land.
int32_t Game_Character::ScreenX(bool) const {
  const int32_t d = DrawnX - Map.ScrollX;
  return (d >= 0 ? (d + 3) / 4 : d / 4) + TileSize / 2;
}
int32_t Game_Character::ScreenY(bool) const {
  const int32_t d = DrawnY - Map.ScrollY;
  return (d >= 0 ? (d + 3) / 4 : d / 4) - Height + TileSize;
}
int32_t Game_Character::ScreenBaseY() const {
  const int32_t d = DrawnY - Map.ScrollY;
  return (d >= 0 ? (d + 3) / 4 : d / 4) + TileSize;
}
