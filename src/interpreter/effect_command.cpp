// The effect command: picture effects over a range of numbers, the effects of one map
// character, the zoom of the map view and the mask screen. The owners run and draw the
// effects; this only sets their fields and calls their operations.
#include <algorithm>
#include <cstdint>
#include <string>

#include "catalogue/localize.h"
#include "interpreter/command_arguments.h"
#include "interpreter/game_event_interpreter.h"
#include "interpreter/picture_watch_log.h"
#include "map/game_character.h"
#include "map/game_map.h"
#include "map/game_player.h"
#include "pictures/game_picture_list.h"
#include "state/game_mask_screen.h"
#include "state/game_system_state.h"
#include "text/message_text_expand.h"

using command_arguments::Read;
using command_arguments::Saturate;

namespace {

// Applies one effect command to pictures, a map character, the map view or the mask screen.
// CmdEffect unpacks integer 1 into a target (low four bits) and a kind (next eight), gathers the
// other integers in an EffectArguments and passes it to the function for that target. The meaning
// of kind and of p1 to p3 therefore depends on the target. Effects that run over time store a
// start, a target and a countdown, and a new one begins from the value currently reached. Unknown
// targets and kinds change nothing.
enum Target : int32_t { kPictures = 0, kCharacter = 1, kMapView = 2, kMask = 3 };
// Values of the kind field when the target is a character; the gaps between them fall to the
// default case.
enum CharacterKind : int32_t {
  kFlash = 0,
  kShake = 1,
  kPulseFading = 2,
  kPulseRestarting = 3,
  kOpacityOffset = 4,
  kCell = 5,
  kHeight = 6,
  kShift = 7,
  kWalkInPlace = 8,
  kGraphic = 50,
  kExtraGraphic = 51,
};
// Values of the same kind field when the target is the mask; they overlap the character kinds, so
// the target must be decided first.
enum MaskKind : int32_t {
  kMaskReset = 0,
  kMaskPicturesOn = 1,
  kMaskPicturesOff = 2,
  kFillZero = 3,
  kFillOne = 4,
  kDrawAnd = 5,
  kDrawOr = 6,
  kMaskCharactersOn = 7,
  kMaskCharactersOff = 8,
  kMapMaskOn = 9,
  kMapMaskOff = 10,
};

constexpr int32_t kNeutralPercent = 100;
// Together these span the picture numbers for a mask reset, each bound one inside the int32 limit.
constexpr int32_t kLowestNumber = -2147483647;
constexpr int32_t kHighestNumber = 2147483646;
// Character ids in a mask range: the running event, the hero, the party members.
constexpr int64_t kRunningEventId = -1;
constexpr int64_t kHeroId = -2;
constexpr int64_t kFirstMemberId = -3;

// What every target reads: the frames, the range and the three parameters.
struct EffectArguments {
  int32_t word = 0;
  int32_t kind = 0;
  int32_t frames = 0;
  int32_t from = 0;
  int32_t to = 0;
  int32_t p1 = 0, p2 = 0, p3 = 0;
  // Read integer 3 as it is.
  int32_t from_value = 0;
};

// Moves -100..100 to 0..200, so that each part fits in one byte of the colour word.
int32_t ClampedShift(int32_t v) { return std::clamp(v, -100, 100) + 100; }
// One byte per parameter, p1 highest: 100, 0, -100 gives 200, 100, 0, which is 13'132'800. Three
// zeros give 100 in each byte.
int32_t ColourWord(const EffectArguments& a) {
  return ClampedShift(a.p1) * 65536 + ClampedShift(a.p2) * 256 + ClampedShift(a.p3);
}

// start + (target - start) moved on by the part of the change already run.
int32_t Interpolated(int32_t target, int32_t start, int32_t countdown, int32_t duration) {
  // At least 1, so an effect of zero frames cannot divide by zero. Going from 100 to 200 with 15
  // of 60 frames left gives 200 - 100 * 15 / 60 = 175.
  const int64_t d = std::max(duration, 1);
  return Saturate(int64_t{target} - (int64_t{target} - start) * countdown / d);
}

std::string String0(const Game_EventCommand& c) { return c.Strings.empty() ? std::string() : c.Strings[0]; }

void CharacterEffect(Game_EventInterpreter& in, const Game_EventCommand& c, const EffectArguments& a) {
  // Integer 3, already read, names the character.
  Game_Character* ch = in.CharacterOfValue(a.from_value);
  if (ch == nullptr) return;
  switch (a.kind) {
    case kFlash:
      ch->FlashColour = ColourWord(a);
      // Both get the full length, so the flash starts from its beginning even if an earlier one
      // was still running.
      ch->FlashLength = ch->FlashFramesLeft = a.frames;
      break;
    case kShake: {
      ch->ShakeAmplitudeX = a.p1;
      ch->ShakeAmplitudeY = a.p2;
      ch->ShakeSwingsLeft = a.p3;
      ch->ShakeHalfSwingFrames = std::max(a.frames, 1);
      // Two half swings; the doubling is done in 64 bits and saturated because a large frame count
      // would overflow. Zero frames give a half swing of 1 and a timer of 2.
      ch->ShakeTimer = Saturate(int64_t{ch->ShakeHalfSwingFrames} * 2);
      break;
    }
    case kPulseFading:
    case kPulseRestarting:
      ch->BlinkColour = ColourWord(a);
      ch->BlinkPeriod = a.frames;
      ch->BlinkPhase = 0;
      // The two pulse kinds differ in this mode alone.
      ch->BlinkMode = a.kind == kPulseFading ? 0 : 1;
      break;
    case kOpacityOffset:
      // Must come before the target and the frames are replaced, since it works out the offset
      // reached so far from the old ones. Halfway from 0 to 100 the new change starts at 50,
      // without a jump.
      ch->OpacityChangeStart = Interpolated(ch->OpacityChangeTarget, ch->OpacityChangeStart,
                                            ch->OpacityChangeFramesLeft, ch->OpacityChangeDuration);
      ch->OpacityChangeTarget = a.p1;
      ch->OpacityChangeFramesLeft = ch->OpacityChangeDuration = a.frames;
      break;
    case kCell: ch->EffectNumber = a.p1; break;
    case kHeight: ch->Height = a.p1; break;
    case kShift: ch->ShiftPixels(a.p1, a.p2); break;
    // Taken as stored: a variable id there counts as on.
    case kWalkInPlace: ch->WalkInPlace = std::clamp(c.IntOrZero(5), 0, 1); break;
    case kGraphic: ch->SetGraphic(MessageText_Expand(String0(c), in.TextOptions())); break;
    case kExtraGraphic: ch->SetExtraGraphic(MessageText_Expand(String0(c), in.TextOptions()), a.p1); break;
    default: break;
  }
}

void MapZoom(const Game_EventCommand& c, const EffectArguments& a) {
  if (a.kind != 0) return;
  // A command too short to hold integer 7 means 100 percent. The lower bound of 1 keeps the zoom
  // from reaching zero or going negative.
  const int32_t percent = std::max(c.Ints.size() > 7 ? a.p3 : kNeutralPercent, 1);
  const int32_t x = a.p1;
  const int32_t y = a.p2;
  Game_Map& m = Map;
  // Worked out before any zoom field is written, because it reads the zoom still in progress.
  const int32_t shown = Interpolated(m.ZoomTargetPercent, m.ZoomStartPercent, m.ZoomCountdown, m.ZoomDuration);
  m.ZoomStartPercent = shown;
  // A zoom from the plain view starts at its new centre; otherwise the centre moves on
  // from where it stands.
  if (shown == kNeutralPercent) {
    m.ZoomStartX = x;
    m.ZoomStartY = y;
  } else {
    // Uses the old target, countdown and duration, so these two lines must stay above the
    // assignments that follow.
    m.ZoomStartX = Interpolated(m.ZoomTargetX, m.ZoomStartX, m.ZoomCountdown, m.ZoomDuration);
    m.ZoomStartY = Interpolated(m.ZoomTargetY, m.ZoomStartY, m.ZoomCountdown, m.ZoomDuration);
  }
  m.ZoomTargetX = x;
  m.ZoomTargetY = y;
  m.ZoomTargetPercent = percent;
  m.ZoomCountdown = m.ZoomDuration = a.frames;
}

// The mask flag of every character whose id lies in the range; walks the characters,
// never the numbers of the range.
void MaskCharacters(const Game_EventInterpreter& in, const EffectArguments& a, uint8_t flag) {
  // Both ends belong to the range. Ids are compared in 64 bits, as the member ids are computed in
  // that width.
  const auto in_range = [&](int64_t id) { return id >= a.from && id <= a.to; };
  for (size_t i = 0; i < Player.Party.size(); ++i) {
    // Member i has the id -3 - i, so a range of -4 to -2 covers the hero and the first two
    // members.
    if (in_range(kFirstMemberId - static_cast<int64_t>(i))) Player.Party[i].DrawingFilter = flag;
  }
  if (in_range(kHeroId)) Player.DrawingFilter = flag;
  // The id -1 stands for whichever map event runs this script, so it is looked up by its real id.
  // A script without a map event skips it.
  if (in_range(kRunningEventId) && in.MapEventId != -1) {
    const int32_t index = Map.Data.FindEvent(in.MapEventId);
    // The index comes from the map's data but is used on the live events, hence the check against
    // their own count.
    if (index >= 0 && static_cast<size_t>(index) < Map.Events.size()) Map.Events[index].DrawingFilter = flag;
  }
  // An event already reached through -1 may be met again here; it just gets the same flag twice.
  for (Game_Event& event : Map.Events) {
    if (in_range(event.Id)) event.DrawingFilter = flag;
  }
}

void MaskEffect(Game_EventInterpreter& in, const Game_EventCommand& c, const EffectArguments& a) {
  switch (a.kind) {
    case kMaskReset:
      // A reset ignores the command's range and takes the mask off across the whole span of
      // numbers before the mask itself is cleared.
      PictureList.ApplyRange(kLowestNumber, kHighestNumber, Game_PictureList::kApplyMaskOff, a.p1, a.p2, a.p3,
                             a.frames);
      MaskScreen.Clear();
      break;
    case kMaskPicturesOn:
    case kMaskPicturesOff:
      PictureList.ApplyRange(a.from, a.to,
                             a.kind == kMaskPicturesOn ? Game_PictureList::kApplyMaskOn : Game_PictureList::kApplyMaskOff,
                             a.p1, a.p2, a.p3, a.frames);
      break;
    case kFillZero: MaskScreen.Fill(0); break;
    case kFillOne: MaskScreen.Fill(1); break;
    case kDrawAnd:
    case kDrawOr: {
      MessageTextOptions options = in.TextOptions();
      options.valuesOnly = true;
      // The fourth argument is integer 7 as stored, not the value read into p3. The third is the
      // value to draw: 0 for the first kind, 1 for the second.
      MaskScreen.DrawMask(a.p1, a.p2, a.kind == kDrawAnd ? 0 : 1, c.IntOrZero(7),
                          MessageText_Expand(String0(c), options));
      break;
    }
    case kMaskCharactersOn: MaskCharacters(in, a, 1); break;
    case kMaskCharactersOff: MaskCharacters(in, a, 0); break;
    case kMapMaskOn: SystemState.SystemValueEffect = 1; break;
    case kMapMaskOff: SystemState.SystemValueEffect = 0; break;
    default: break;
  }
}

}  // namespace

int32_t Game_EventInterpreter::CmdEffect() {
  const Game_EventCommand* c = CurrentCommand();
  if (c == nullptr) return 1;
  EffectArguments a;
  a.word = c->IntOrZero(1);
  // With a word of 0x53 the kind is 5 and the target 3. The mask also drops the sign bits that
  // shifting a negative word brings in.
  a.kind = (a.word >> 4) & 0xFF;
  a.frames = Read(*this, *c, 2);
  // Kept apart from the sorted range: a character is named by integer 3 itself, which may be the
  // larger end.
  const int32_t end_a = a.from_value = Read(*this, *c, 3);
  const int32_t end_b = Read(*this, *c, 4);
  a.from = std::min(end_a, end_b);
  a.to = std::max(end_a, end_b);
  a.p1 = Read(*this, *c, 5);
  a.p2 = Read(*this, *c, 6);
  a.p3 = Read(*this, *c, 7);
  switch (a.word & 15) {
    case kPictures:
      PictureList.ApplyRange(a.from, a.to, a.kind, a.p1, a.p2, a.p3, a.frames);
      // Written after the effect has been applied to the same range.
      WritePictureWatchLines(a.from, a.to, Localize("Effect"));
      break;
    case kCharacter: CharacterEffect(*this, *c, a); break;
    case kMapView: MapZoom(*c, a); break;
    case kMask: MaskEffect(*this, *c, a); break;
    default: break;
  }
  return 1;
}
