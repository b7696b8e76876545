#include "map/game_player.h"

#include "data/game_settings.h"

namespace {
constexpr int kSettingBytePatterns = 7;
constexpr int kSettingByteHalfTileSteps = 8;
constexpr int kSettingByteTwoTilesTall = 9;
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
