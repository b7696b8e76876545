// The character values of the variable operation plus: position, looks, page, movement
// and sprite of a map event, the hero or a party member.
#include <algorithm>
#include <cstdint>

#include "base/start_up_values.h"
#include "data/game_settings.h"
#include "interpreter/variable_operation_plus_values.h"
#include "map/game_character_math.h"
#include "map/game_character_sprite.h"
#include "map/game_event.h"
#include "map/game_map.h"

namespace {

enum Code : int32_t {
  kTileX = 0,
  kTileY = 1,
  kHalfTileX = 2,
  kHalfTileY = 3,
  kHeight = 4,
  kDirection = 5,
  kScreenX = 6,
  kScreenY = 7,
  kShadow = 8,
  kTileTag = 9,
  kId = 10,
  kOnScreen = 11,
  kPageNumber = 12,
  kStartType = 13,
  kRangeX = 14,
  kRangeY = 15,
  kShownPattern = 16,
  kMoving = 17,
  kPatternCount = 18,
  kDirectionCount = 19,
  kCell = 20,
  kPixelShiftX = 21,
  kPixelShiftY = 22,
};

// Graphic kinds of Game_Character.
constexpr int16_t kKindPlain = 0;
constexpr int16_t kKindT = 1;
constexpr int16_t kKindTX = 2;
constexpr int kSettingBytePatterns = 7;
// From this data version an event without a page has no start type.
constexpr int32_t kPagelessStartTypeVersion = 230;
constexpr int32_t kSheetDirections = 4;

// (v + period) mod period; a map without size has no period, and the value stays.
int32_t WrapBy(int64_t v, int64_t period) {
  if (period <= 0) return ClampToInt32(v);
  // Adding the period once brings a small negative value into range: -1 on a map 20 wide gives 19,
  // and 45 gives 5. The result is 0 to period - 1 only while v is at least -period.
  return static_cast<int32_t>((v + period) % period);
}

// Unlike WrapBy this keeps the sign: -10 with period 640 stays -10, so a character just past the
// left or top edge can still pass the margin test in OnScreen.
int32_t ModuloOrSelf(int64_t v, int64_t period) { return static_cast<int32_t>(period <= 0 ? v : v % period); }

bool OnScreen(const Game_Character& c) {
  const int64_t t = TileSize;
  const int64_t x = ModuloOrSelf(c.ScreenX(Map.LoopHorizontal != 0), int64_t{Map.Width()} * t);
  const int64_t y = ModuloOrSelf(c.ScreenY(Map.LoopVertical != 0), int64_t{Map.Height()} * t);
  // The scale is at least 1, so the division below cannot be by zero. With a 640 x 480 screen,
  // scale 2 and 16-pixel tiles, x may be -15 to 335 and y -15 to 271: one tile of margin on each
  // side, but two at the bottom.
  const int64_t scale = std::max(ScreenScale, 1);
  return -t < x && x < ScreenWidth / scale + t && -t < y && y < ScreenHeight / scale + 2 * t;
}

// Moved in this frame or one of the two before.
bool Animates(const Game_Character& c) { return c.Moving || c.MovingLastFrame || c.MovingTwoFramesAgo; }

// The pattern number as drawn, which depends on the graphic kind. Kind 1 shows 0 at rest and
// Pattern + 1 while moving; kind 2 shows Pattern at rest and adds setting byte 7 while moving, so
// pattern 1 with a byte of 3 gives 4. Unknown kinds give 0.
int32_t ShownPattern(const Game_Character& c) {
  switch (c.GraphicKind) {
    case kKindPlain:
      return c.Pattern;
    case kKindT:
      return Animates(c) ? c.Pattern + 1 : 0;
    case kKindTX:
      return Animates(c) ? c.Pattern + Game_Settings::GetByte(kSettingBytePatterns) : c.Pattern;
    default:
      return 0;
  }
}

// The hero counts as moving for longer: its move flags and pixel shifts are followed over earlier
// frames, while other characters use IsMoving and the last frame's shift alone.
bool IsMovingNow(Game_Character& c) {
  const bool shifted_last = c.LastFramePixelMoveX != 0 || c.LastFramePixelMoveY != 0;
  if (c.IsHero) {
    const bool shifted_earlier = c.EarlierFramePixelMoveX != 0 || c.EarlierFramePixelMoveY != 0;
    return Animates(c) || shifted_last || shifted_earlier;
  }
  return c.IsMoving() || shifted_last;
}

int32_t SpriteValue(const Game_Character& c, int32_t code) {
  const Game_CharacterSprite* sprite = c.Sprite.get();
  // Without a sprite all five codes give 0, even the pixel shifts, which are held by the character
  // itself.
  if (sprite == nullptr) return 0;
  // A tile graphic, numbered from 0, is a single picture, so it counts as one pattern and one
  // direction.
  const bool tile = c.TileGraphic >= 0;
  switch (code) {
    case kPatternCount:
      return tile ? 1 : sprite->Columns;
    case kDirectionCount:
      return tile ? 1 : kSheetDirections;
    case kCell:
      return sprite->CurrentCell;
    case kPixelShiftX:
      return c.PixelShiftX;
    default:
      return c.PixelShiftY;
  }
}

// The values that come from an event's page; the hero and the party have none.
int32_t PageValue(const Game_Event* event, int32_t code) {
  if (event == nullptr) return 0;
  const bool has_page = event->ActivePageIndex >= 0;
  switch (code) {
    case kPageNumber:
      return has_page ? event->ActivePageIndex + 1 : 0;
    case kStartType:
      // In older data a pageless event falls through to the start type it still holds.
      if (!has_page && Game_Settings::GetValue(kSettingValueDataVersion) >= kPagelessStartTypeVersion)
        return -1;
      return event->StartType;
    case kRangeX:
      return event->ReachX();
    default:
      return event->ReachY();
  }
}

}  // namespace

// Looks up one value by code: a null character gives -1 and an unknown code 0. Positions are kept
// in half tiles and wrapped to the map's size.
int32_t CharacterValue(Game_Character* character, int32_t code) {
  if (character == nullptr) return -1;
  Game_Character& c = *character;
  // The hero and party members are ruled out before the cast, so they reach PageValue as null and
  // read 0 there.
  Game_Event* event = c.IsHeroOrPartyMember() ? nullptr : dynamic_cast<Game_Event*>(character);
  const bool pageless_event = event != nullptr && event->ActivePageIndex < 0;
  const int64_t w = Map.Width();
  const int64_t h = Map.Height();
  switch (code) {
    case kTileX:
      // Two half tiles make a tile, so X = 7 is tile 3; the half-tile codes below wrap by twice
      // the map's size instead.
      return WrapBy(c.X / 2, w);
    case kTileY:
      return WrapBy(c.Y / 2, h);
    case kHalfTileX:
      return WrapBy(c.X, 2 * w);
    case kHalfTileY:
      return WrapBy(c.Y, 2 * h);
    case kHeight:
      return c.Height;
    case kDirection:
      return c.Direction;
    case kScreenX:
      return c.ScreenX(Map.LoopHorizontal != 0);
    case kScreenY:
      return c.ScreenY(Map.LoopVertical != 0);
    case kShadow:
      return c.RangeBytes.empty() ? -1 : c.RangeBytes[0];
    case kTileTag:
      return Map.TileTagAt(c.X, c.Y);
    case kId:
      return c.Id;
    case kOnScreen:
      return OnScreen(c) ? 1 : 0;
    case kPageNumber:
    case kStartType:
    case kRangeX:
    case kRangeY:
      return PageValue(event, code);
    case kShownPattern:
      // An event without an active page reports pattern 0 and not moving, whatever its fields
      // still hold.
      return pageless_event ? 0 : ShownPattern(c);
    case kMoving:
      return !pageless_event && IsMovingNow(c) ? 1 : 0;
    case kPatternCount:
    case kDirectionCount:
    case kCell:
    case kPixelShiftX:
    case kPixelShiftY:
      return SpriteValue(c, code);
    default:
      return 0;
  }
}
