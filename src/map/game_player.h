#pragma once
// Game_Player: the hero and the five party members, one global.
//
// Only what the runtime shell and the character steps call is here so far: the party
// with the flags collisions read, the per-frame update's two parts, the gathering of
// the party and the scroll follow. Input, followers and the trail come with the hero.

#include <vector>

#include "map/game_character.h"

class Game_Player : public Game_Character {
 public:
  static constexpr int kPartyMembers = 5;
  // The hero with its five party members. Only the flags that steps and collisions
  // read so far; the rest of the hero comes with the hero.
  Game_Player();

  // The input part (direction keys, decide) and the movement part (steps under way,
  // followers, scrolling); each 1 or 0.
  void Update(int32_t input_part, int32_t movement_part);
  // Puts every party member on the hero's position.
  void GatherParty();
  // Scrolls the map after the hero's drawn position moved from (old_drawn_x,
  // old_drawn_y). Coming later with the hero: does nothing yet.
  void FollowScroll(int32_t old_drawn_x, int32_t old_drawn_y);

  std::vector<Game_Character> Party;
};

extern Game_Player Player;
