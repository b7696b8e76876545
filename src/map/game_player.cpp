#include "map/game_player.h"

// Nothing moves until the characters land.
void Game_Player::Update(int32_t /*input_part*/, int32_t /*movement_part*/) {}

void Game_Player::GatherParty() {
  for (Game_Character& member : Party) {
    member.X = X;
    member.Y = Y;
  }
}
