#pragma once
// Game_Player: the hero and the five party members, one global.
//
// Only what the runtime shell calls is here so far: the party, the per-frame update's
// two parts and the gathering of the party. Steps, input and followers come with the
// characters.

#include <vector>

#include "map/game_character.h"

class Game_Player : public Game_Character {
 public:
  static constexpr int kPartyMembers = 5;
  Game_Player() : Party(kPartyMembers) {}

  // The input part (direction keys, decide) and the movement part (steps under way,
  // followers, scrolling); each 1 or 0.
  void Update(int32_t input_part, int32_t movement_part);
  // Puts every party member on the hero's position.
  void GatherParty();

  std::vector<Game_Character> Party;
};

extern Game_Player Player;
