#pragma once
// Game_Player: the hero and the five party members, one global.
//
// Only what the title start sets is here so far: the hero's graphic and the game's
// movement settings. Movement, input and drawing come with the characters.

#include <cstdint>
#include <string>
#include <vector>

struct Game_Character {
  std::string GraphicFile;
  int32_t GraphicChanged = 0;
  // 1 when the character is two tiles tall (for collisions).
  uint8_t TwoTilesTall = 0;
  int32_t StepWidth = 1;
  int32_t PatternValueA = 2;
  int32_t PatternValueB = 2;

  // Sets the graphic file; its kind comes with the characters.
  static void SetGraphic(Game_Character& character, const std::string& file_name);
  // Setting bytes 7 (animation patterns), 8 (half-tile steps) and 9 (two tiles tall).
  static void ApplySettings(Game_Character& character);
};

class Game_Player : public Game_Character {
 public:
  static constexpr int kPartyMembers = 5;
  Game_Player() : Party(kPartyMembers) {}

  std::vector<Game_Character> Party;
};

extern Game_Player Player;
