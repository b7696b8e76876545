// Character information as variables: position, height, shadow, direction and pixel
// shift of the map events, the hero and the party members.
#include <algorithm>
#include <climits>

#include "interpreter/game_variable_store.h"
#include "map/game_map.h"
#include "map/game_player.h"

using namespace variable_id;

namespace {

// The last decimal digit of an information id picks the property, the digits before it the
// character: 9,100,034 is map event 3, property 4, its height.
enum Info : int32_t {
  kTileX = 0,
  kTileY = 1,
  kHalfTileX = 2,
  kHalfTileY = 3,
  kHeight = 4,
  kShadow = 5,
  kDirection = 6,
  kPixelShiftX = 7,
  kPixelShiftY = 8,
  // Neither switch below handles this one, so as a number it reads 0 and a write is dropped.
  kGraphic = 9,
};

constexpr int32_t kHeroShadowVariable = 36;
// Party member i's shadow is system variable 86 + i.
constexpr int32_t kPartyShadowVariableBase = 86;

bool IsHeroOrParty(int32_t id) { return id >= kPartyInfo; }
int32_t PartyIndex(int32_t id) { return (id - kPartyInfo) / 10; }

// Tile = half tiles / 2; the store takes tiles back as half tiles, wrapping rather
// than overflowing for values no map could hold.
int32_t TwiceWrapped(int32_t value) { return static_cast<int32_t>(static_cast<uint32_t>(value) * 2u); }

// Subtracts in 64 bits, since two int32 values can lie further apart than an int32 holds: from
// -1,000,000,000 to 2,000,000,000 gives 2,147,483,647.
int32_t Difference(int32_t to, int32_t from) {
  return static_cast<int32_t>(std::clamp<int64_t>(int64_t{to} - from, INT32_MIN, INT32_MAX));
}

// The value is first held to 1..9, so 0 counts as 1. With eight directions 5 alone changes, to 2.
// With four, even values stay; an odd one turns a map event to 2, while for the hero and party 1,
// 3 and 5 give 2, and 7 and 9 give 8.
int16_t DirectionFor(int32_t value, bool eight_directions, bool hero_or_party) {
  const int32_t direction = std::clamp(value, 1, 9);
  if (eight_directions) return static_cast<int16_t>(direction == 5 ? 2 : direction);
  if (direction % 2 == 0) return static_cast<int16_t>(direction);
  if (!hero_or_party) return 2;
  return static_cast<int16_t>(direction <= 5 ? 2 : 8);
}

}  // namespace

Game_Character* CharacterOfInfoId(int32_t id) {
  if (id < kEventInfo || id >= kRunningEventInfo) return nullptr;
  if (IsHeroOrParty(id)) {
    // Index 0 is the hero and index i is party entry i - 1, so with two members 2 is still valid
    // and 3 gives none.
    const int32_t i = PartyIndex(id);
    if (i == 0) return &Player;
    if (static_cast<size_t>(i) > Player.Party.size()) return nullptr;
    return &Player.Party[static_cast<size_t>(i) - 1];
  }
  return Map.EventById((id - kEventInfo) / 10);
}

int32_t Game_VariableStore::GetCharacterInfo(int32_t id) {
  const Game_Character* character = CharacterOfInfoId(id);
  // A missing hero or party member reads -1, a missing map event 0.
  if (!character) return IsHeroOrParty(id) ? -1 : 0;
  switch (id % 10) {
    case kTileX:
      // Positions are kept in half tiles and the division drops the half: X = 7 reads as tile 3.
      return character->X / 2;
    case kTileY:
      return character->Y / 2;
    case kHalfTileX:
      return character->X;
    case kHalfTileY:
      return character->Y;
    case kHeight:
      return character->Height;
    case kShadow:
      return character->RangeBytes.empty() ? 0 : character->RangeBytes[0];
    case kDirection:
      return character->Direction;
    case kPixelShiftX:
      return character->PixelShiftX;
    case kPixelShiftY:
      return character->PixelShiftY;
    default:
      return 0;
  }
}

void Game_VariableStore::SetCharacterInfo(int32_t id, int32_t value) {
  Game_Character* character = CharacterOfInfoId(id);
  if (!character) return;
  switch (id % 10) {
    case kTileX:
      character->X = TwiceWrapped(value);
      break;
    case kTileY:
      character->Y = TwiceWrapped(value);
      break;
    case kHalfTileX:
      character->X = value;
      break;
    case kHalfTileY:
      character->Y = value;
      break;
    case kHeight:
      character->Height = value;
      break;
    case kShadow:
      if (character->RangeBytes.empty()) character->RangeBytes.resize(1);
      character->RangeBytes[0] = static_cast<uint8_t>(value);
      if (IsHeroOrParty(id)) {
        // The shadow is mirrored into the system variable with the whole value, while the byte
        // above keeps its low 8 bits. Party index 2 writes variable 88.
        const int32_t i = PartyIndex(id);
        SetSystemVariable(i == 0 ? kHeroShadowVariable : kPartyShadowVariableBase + i, value);
      }
      break;
    case kDirection:
      character->Direction = DirectionFor(value, character->EightDirections, IsHeroOrParty(id));
      break;
    case kPixelShiftX:
      // ShiftPixels is given the distance from the current shift, so the absolute value written is
      // turned into a difference first.
      character->ShiftPixels(Difference(value, character->PixelShiftX), 0);
      break;
    case kPixelShiftY:
      character->ShiftPixels(0, Difference(value, character->PixelShiftY));
      break;
    default:
      break;
  }
}
