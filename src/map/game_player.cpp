#include "map/game_player.h"

Game_Player::Game_Player() : Party(kPartyMembers) {
  IsHero = true;
  SlidesOnBlockedDiagonals = true;
  for (int i = 0; i < kPartyMembers; ++i) {
    Party[i].PassThrough = true;
    Party[i].PartyMember = true;
    Party[i].Id = -3 - i;
  }
}

// Nothing moves until the characters land.
void Game_Player::Update(int32_t /*input_part*/, int32_t /*movement_part*/) {}

void Game_Player::GatherParty() {
  for (Game_Character& member : Party) {
    member.X = X;
    member.Y = Y;
  }
}

void Game_Player::FollowScroll(int32_t /*old_drawn_x*/, int32_t /*old_drawn_y*/) {}
