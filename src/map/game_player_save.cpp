// The hero's block in save files: the hero's and the party's character records, then
// following held and the trails. Moved by input and the held direction are not kept.

#include <algorithm>
#include <cstdint>

#include "data/game_save_stream.h"
#include "map/game_player.h"

namespace {

constexpr int kPixelTrailsSince = 138;
// One (X, Y) pair of the pixel trails.
constexpr int32_t kPixelTrailPairBytes = 8;

}  // namespace

bool Game_Player::Save() const {
  Game_SaveStream& s = SaveStream;
  Game_Character::Save();
  s.WriteInt32(static_cast<int32_t>(Party.size()));
  for (const Game_Character& member : Party) member.Save();
  s.WriteByte(FollowingHeld ? 1 : 0);
  s.WriteByte(TrailPushed ? 1 : 0);
  s.WriteInt32List(Trail);
  const size_t pairs = std::min(PixelTrailX.size(), PixelTrailY.size());
  s.WriteInt32(static_cast<int32_t>(pairs));
  for (size_t i = 0; i < pairs; ++i) {
    s.WriteInt32(PixelTrailX[i]);
    s.WriteInt32(PixelTrailY[i]);
  }
  return true;
}

bool Game_Player::Load() {
  Game_SaveStream& s = SaveStream;
  if (!Game_Character::Load()) return false;
  // The followers, the party's sprites and the character information all count on
  // five members: any other count is damage.
  int32_t members = 0;
  if (!s.ReadInt32(&members)) return false;
  if (members != kPartyMembers) {
    s.overrun = 1;
    return false;
  }
  Party.resize(kPartyMembers);
  for (Game_Character& member : Party) {
    if (!member.Load()) return false;
  }
  if (!s.ReadBool(&FollowingHeld) || !s.ReadBool(&TrailPushed) || !s.ReadInt32List(&Trail)) return false;
  if (s.format_version < kPixelTrailsSince) return true;
  int32_t pairs = 0;
  if (!s.ReadCount(&pairs, kPixelTrailPairBytes)) return false;
  PixelTrailX.resize(static_cast<size_t>(pairs));
  PixelTrailY.resize(static_cast<size_t>(pairs));
  for (size_t i = 0; i < PixelTrailX.size(); ++i) {
    if (!s.ReadInt32(&PixelTrailX[i]) || !s.ReadInt32(&PixelTrailY[i])) return false;
  }
  return true;
}
