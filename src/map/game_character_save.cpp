// A character's record in save files. The writer always writes the newest form; the
// reader takes each field only from the format version that brought it in.

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "base/start_up_values.h"
#include "base/text_encoding.h"
#include "data/game_save_stream.h"
#include "map/game_character.h"
#include "map/game_character_math.h"

namespace {

constexpr int kAnimationFlagsSince = 112;
constexpr int kBlinkSince = 115;
constexpr int kStepWidthSince = 120;
constexpr int kOpacityChangeSince = 133;
constexpr int kOverlaysSince = 138;
constexpr int kWalkInPlaceSince = 139;
// The least bytes of one overlay name: its int16 length.
constexpr int32_t kOverlayNameMinBytes = 2;

// A name as stored; code-page saves are converted, since only UTF-8 names a file here.
bool ReadName(Game_SaveStream& s, std::string* name) {
  std::string stored;
  if (!s.ReadShortText(&stored)) return false;
  *name = s.text_is_utf8 ? stored : ConvertCodePageToUtf8(stored, GameCodePageLocale());
  return true;
}

// The route reader refuses a damaged command count without touching the overrun
// flag; the rest of the record would then be read from the wrong place.
bool ReadRoute(Game_SaveStream& s, Game_MoveRoute* route) {
  if (route->Load(true)) return true;
  s.overrun = 1;
  return false;
}

// Half tiles and a pixel shift to quarter pixels, held to 32 bits for stored
// positions far off any map.
int32_t DrawnPosition(int32_t half_tiles, int32_t pixel_shift) {
  return ClampToInt32(int64_t{half_tiles} * TileSize * 2 + int64_t{pixel_shift} * 4);
}

}  // namespace

bool Game_Character::Save() const {
  Game_SaveStream& s = SaveStream;
  for (int32_t v : {Id, X, Y, Height}) s.WriteInt32(v);
  s.WriteByte(Erased ? 1 : 0);
  s.WriteInt32(TileGraphic);
  s.WriteShortText(GraphicFile);
  for (int16_t v : {Opacity, BlendMode, Direction, Pattern}) s.WriteInt16(v);
  s.WriteByte(ForcedRoute ? 1 : 0);
  s.WriteByte(PassThrough ? 1 : 0);
  Route.Save();
  SavedRoute.Save();
  for (int16_t v : {MoveType, MoveSpeed, MoveFrequency, AnimationSpeed, RoutePosition, SavedRoutePosition})
    s.WriteInt16(v);
  for (bool flag : {DirectionFixed, TopPass, TurnedTowardHero}) s.WriteByte(flag ? 1 : 0);
  s.WriteInt32List(ReservedList);
  s.WriteByte(AnimatesWhileWalking ? 1 : 0);
  s.WriteByte(AnimatesWhileStanding ? 1 : 0);
  for (int32_t v : {BlinkColour, BlinkPeriod, BlinkPhase, BlinkMode, StepWidth, OpacityChangeTarget,
                    OpacityChangeDuration, OpacityChangeFramesLeft})
    s.WriteInt32(v);
  const size_t overlays =
      std::min(OverlayGraphics.size(), static_cast<size_t>(std::numeric_limits<int16_t>::max()));
  s.WriteInt16(static_cast<int16_t>(overlays));
  for (size_t i = 0; i < overlays; ++i) s.WriteShortText(OverlayGraphics[i]);
  s.WriteInt32(EffectNumber);
  s.WriteByte(DrawingFilter);
  for (int32_t v : {PixelShiftX, PixelShiftY, WalkInPlace}) s.WriteInt32(v);
  return true;
}

bool Game_Character::Load() {
  Game_SaveStream& s = SaveStream;
  const int v = s.format_version;
  // Position and look.
  if (!s.ReadInt32(&Id) || !s.ReadInt32(&X) || !s.ReadInt32(&Y) || !s.ReadInt32(&Height) ||
      !s.ReadBool(&Erased))
    return false;
  DrawnX = DrawnPosition(X, 0);
  DrawnY = DrawnPosition(Y, 0);
  std::string graphic;
  if (!s.ReadInt32(&TileGraphic) || !ReadName(s, &graphic)) return false;
  SetGraphic(graphic);
  // Rows every version holds.
  if (!s.ReadInt16(&Opacity) || !s.ReadInt16(&BlendMode) || !s.ReadInt16(&Direction) ||
      !s.ReadInt16(&Pattern) || !s.ReadBool(&ForcedRoute) || !s.ReadBool(&PassThrough) ||
      !ReadRoute(s, &Route) || !ReadRoute(s, &SavedRoute) || !s.ReadInt16(&MoveType) ||
      !s.ReadInt16(&MoveSpeed) || !s.ReadInt16(&MoveFrequency) || !s.ReadInt16(&AnimationSpeed) ||
      !s.ReadInt16(&RoutePosition) || !s.ReadInt16(&SavedRoutePosition) || !s.ReadBool(&DirectionFixed) ||
      !s.ReadBool(&TopPass) || !s.ReadBool(&TurnedTowardHero) || !s.ReadInt32List(&ReservedList))
    return false;
  // Rows added by later versions.
  if (v >= kAnimationFlagsSince && (!s.ReadBool(&AnimatesWhileWalking) || !s.ReadBool(&AnimatesWhileStanding)))
    return false;
  if (v >= kBlinkSince && (!s.ReadInt32(&BlinkColour) || !s.ReadInt32(&BlinkPeriod) ||
                           !s.ReadInt32(&BlinkPhase) || !s.ReadInt32(&BlinkMode)))
    return false;
  if (v >= kStepWidthSince && !s.ReadInt32(&StepWidth)) return false;
  if (v >= kOpacityChangeSince && (!s.ReadInt32(&OpacityChangeTarget) || !s.ReadInt32(&OpacityChangeDuration) ||
                                   !s.ReadInt32(&OpacityChangeFramesLeft)))
    return false;
  if (v >= kOverlaysSince) {
    int16_t count = 0;
    if (!s.ReadShortCount(&count, kOverlayNameMinBytes)) return false;
    // Built only through SetExtraGraphic, which keeps the list within its five layers
    // and drops empty names at its end.
    OverlayGraphics.clear();
    for (int16_t i = 0; i < count; ++i) {
      std::string name;
      if (!ReadName(s, &name)) return false;
      SetExtraGraphic(name, i + 1);
    }
    if (!s.ReadInt32(&EffectNumber) || !s.ReadByte(&DrawingFilter) || !s.ReadInt32(&PixelShiftX) ||
        !s.ReadInt32(&PixelShiftY))
      return false;
    DrawnX = DrawnPosition(X, PixelShiftX);
    DrawnY = DrawnPosition(Y, PixelShiftY);
  }
  return v < kWalkInPlaceSince || s.ReadInt32(&WalkInPlace);
}
