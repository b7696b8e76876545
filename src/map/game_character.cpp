#include "map/game_character.h"

#include <algorithm>

#include "data/game_settings.h"
#include "map/game_map.h"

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

void Game_Character::SetGraphic(Game_Character& character, const std::string& file_name) {
  character.GraphicFile = file_name;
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
}
