// The party: the trail of the hero's steps and pixel moves, and the members that repeat
// them some entries later.
#include <algorithm>

#include "base/start_up_values.h"
#include "map/game_character_math.h"
#include "map/game_map.h"
#include "map/game_player.h"
#include "state/game_system_state.h"

namespace {

// The shadow number that party shadow entry `s` gives a member.
uint8_t MemberShadow(int32_t s) {
  if (s == -1) return static_cast<uint8_t>(SystemState.SystemValue36);
  if (s <= -2) return 255;
  return static_cast<uint8_t>(s);
}

// A member that arrived past the edge of a looping axis comes back onto the map.
void WrapMemberAxis(int32_t& position, int32_t& drawn, int32_t tiles) {
  const int64_t span = 2 * int64_t{tiles};
  if (tiles <= 0 || (position >= 0 && position < span)) return;
  if (int64_t{drawn} != int64_t{position} * TileSize * 2) return;
  position = static_cast<int32_t>(FloorMod(position, span));
  drawn = ClampToInt32(int64_t{position} * TileSize * 2);
}

template <class List>
auto EntryOrZero(const List& list, size_t index) {
  return index < list.size() ? list[index] : 0;
}

}  // namespace

void Game_Character::RecordTrailStep(int32_t direction) {
  auto* hero = dynamic_cast<Game_Player*>(this);
  if (hero != nullptr && hero->FollowingHeld) {
    hero->HeldDirection = direction;
  } else {
    Trail.insert(Trail.begin(), direction);
  }
  TrailPushed = true;
}

void Game_Player::UpdateFollowers() {
  for (size_t i = 0; i < Party.size(); ++i) UpdateFollower(Party[i], i);
  if (TrailPushed && !FollowingHeld && !Trail.empty()) Trail.pop_back();
  if (PixelTrailPushed && !FollowingHeld) {
    // A spacing below 1 counts as 1 here as for the indexes, or every push would empty
    // the pixel trails.
    const size_t limit = 18 * static_cast<size_t>(std::max<int32_t>(1, SystemState.SystemValue37));
    if (PixelTrailX.size() > limit && !PixelTrailX.empty()) PixelTrailX.pop_back();
    if (PixelTrailY.size() > limit && !PixelTrailY.empty()) PixelTrailY.pop_back();
  }
  TrailPushed = false;
  PixelTrailPushed = false;
}

void Game_Player::UpdateFollower(Game_Character& member, size_t index) {
  const bool following = SystemState.PartyCommandFlag != 0;
  const size_t spacing = static_cast<size_t>(std::max<int32_t>(1, SystemState.SystemValue37));
  if (following) member.MoveSpeed = MoveSpeed;
  if (member.RangeBytes.empty()) member.RangeBytes.resize(1);
  // A list cut short by a save counts as the hero's shadow for the missing members.
  const std::vector<int32_t>& shadows = SystemState.PartyOverrides;
  member.RangeBytes[0] = MemberShadow(index < shadows.size() ? shadows[index] : -1);
  if (following) {
    if (TrailPushed) {
      const int32_t d = FollowingHeld ? HeldDirection : EntryOrZero(Trail, (index + 1) * spacing);
      StepByDirection(member, d, true);
    }
    if (PixelTrailPushed) {
      int32_t px = 0;
      int32_t py = 0;
      if (FollowingHeld) {
        if (PixelTrailX.size() >= 2 && PixelTrailY.size() >= 2) {
          px = PixelTrailX.front();
          py = PixelTrailY.front();
        }
      } else {
        const size_t at = (index + 1) * 3 * spacing;
        px = EntryOrZero(PixelTrailX, at);
        py = EntryOrZero(PixelTrailY, at);
      }
      member.ShiftPixels(px, py);
      // A missing entry asks with (0, 0), which leaves the facing as it is.
      member.TurnTowardAngle(px, py);
    }
  }
  member.UpdateMove();
  if (Map.LoopHorizontal) WrapMemberAxis(member.X, member.DrawnX, Map.Width());
  if (Map.LoopVertical) WrapMemberAxis(member.Y, member.DrawnY, Map.Height());
}

void Game_Player::GatherParty() {
  for (Game_Character& member : Party) {
    member.X = X;
    member.Y = Y;
    member.DrawnX = DrawnX;
    member.DrawnY = DrawnY;
    member.PixelShiftX = PixelShiftX;
    member.PixelShiftY = PixelShiftY;
  }
  Trail.assign(kTrailLength, 0);
  PixelTrailX.clear();
  PixelTrailY.clear();
}
