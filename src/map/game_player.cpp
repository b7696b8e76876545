#include "map/game_player.h"

#include "shell/game_system_state.h"

Game_Player::Game_Player() : Party(kPartyMembers) {
  IsHero = true;
  SlidesOnBlockedDiagonals = true;
  for (int i = 0; i < kPartyMembers; ++i) {
    Party[i].PassThrough = true;
    Party[i].PartyMember = true;
    Party[i].Id = -3 - i;
  }
}

void Game_Player::Refresh() { Opacity = 255; }

// The update is being filled in: nothing moves yet.
void Game_Player::Update(int32_t /*input_part*/, int32_t /*movement_part*/) {}
void Game_Player::UpdateFollowers() {}

void Game_Player::GatherParty() {
  for (Game_Character& member : Party) {
    member.X = X;
    member.Y = Y;
  }
}

void Game_Player::FollowScroll(int32_t /*old_drawn_x*/, int32_t /*old_drawn_y*/) {}
bool Game_Player::CheckStandingOn(const Game_StartMask& /*mask*/) { return false; }
bool Game_Player::CheckFacing(const Game_StartMask& /*mask*/) { return false; }
bool Game_Player::CheckContactAt(int32_t /*x*/, int32_t /*y*/, int32_t /*direction*/) { return false; }
bool Game_Player::MayTakeInput() { return false; }
void Game_Player::UpdateInput() {}
void Game_Player::StepByInput(int32_t /*direction*/) {}
void Game_Player::UpdateMovement(bool /*was_moving*/, int32_t /*start_x*/, int32_t /*start_y*/) {}
void Game_Player::RecordPixelTrail() {}
void Game_Player::WrapOnLoopingMap() {}
void Game_Player::UpdateOwnRoute() {}
void Game_Player::CheckPixelMoveContact() {}
void Game_Player::CheckAfterMove(bool /*was_moving*/) {}
void Game_Player::ClearPixelMoveFields() {}
void Game_Player::UpdateDecideKey() {}
void Game_Player::UpdateFollower(Game_Character& /*member*/, size_t /*index*/) {}
