// Starting a picture effect: each kind loads its own fields and leaves the others
// running. Timed kinds start from what the picture shows now, so a new effect over a
// running one goes on without a jump.
#include "pictures/game_picture_effects.h"

#include <algorithm>
#include <cstdint>

#include "base/start_up_values.h"
#include "pictures/game_picture.h"
#include "pictures/picture_filter_list.h"
#include "pictures/picture_motion.h"
#include "platform/graphics.h"
#include "platform/movies.h"
#include "state/game_system_state.h"

namespace {

using picture_motion::SaturatingInt;
using picture_motion::ShownValue;

// Some values are used in arithmetic: the animation kinds must stay consecutive because the mode
// is kind - kAnimateOnce, and filter kinds are stored relative to kFilterHue, so kFilterLevel
// becomes 5. Kinds 15 and 16 have no effect.
enum EffectKind : int32_t {
  kFlash = 0,
  kTone = 1,
  kOffset = 2,
  kShake = 3,
  kPointZoom = 4,
  kBlinkTriangle = 5,
  kBlinkSaw = 6,
  kBounce = 7,
  kAnimateOnce = 8,
  kAnimateLoop = 9,
  kAnimateBackAndForth = 10,
  kPivot = 11,
  kZoomFactors = 12,
  kAngleOffset = 13,
  kOpacityOffset = 14,
  kSwell = 17,
  kMoviePlay = 18,
  kMovieSeek = 19,
  kMovieVolume = 20,
  kFilterHue = 21,
  kFilterHsb = 22,
  kFilterBlur = 23,
  kFilterInvert = 24,
  kResetEffects = 25,
  kFilterLevel = 26,
  kRemoveFilters = 27,
};

constexpr int32_t kNeutralPercent = 100;
// The show's own limit on the cells of one image.
constexpr int64_t kMostCells = 10000;

// Counters fall by one per frame; the length is divided by the frame step so that an
// effect lasts the same time at every frame rate. 0 and 1 are kept as they are.
int32_t FrameLength(int32_t duration) { return duration >= 2 ? duration / std::max(1, FrameFactor) : duration; }

// Maps a change of -200..200 to 0..200 with 100 as neutral: 0 gives 100, 50 gives 125, and 300 is
// cut to 200.
int32_t Channel(int32_t percent_change) { return std::clamp(percent_change / 2 + 100, 0, 200); }

// One byte per channel, which works because no channel exceeds 200. No change at all packs to 100
// * 65536 + 100 * 256 + 100 = 6579300.
int32_t Packed(int32_t p1, int32_t p2, int32_t p3) {
  return Channel(p1) * 65536 + Channel(p2) * 256 + Channel(p3);
}

int32_t Twice(int32_t value) { return SaturatingInt(int64_t{value} * 2); }

// The tone shown now, each channel within 0..200.
int32_t ShownTone(const Game_Picture& p) {
  // The channels are interpolated one by one; interpolating the packed number would let one
  // channel run into the next.
  const std::array<int32_t, 3> target = picture_effects::ToneChannels(p.toneTarget);
  const std::array<int32_t, 3> start = picture_effects::ToneChannels(p.toneStart);
  int32_t packed = 0;
  for (int c = 0; c < 3; ++c) {
    // The clamp keeps each channel inside its byte before the next one is shifted in.
    packed = packed * 256 + std::clamp(ShownValue(target[c], start[c], p.toneRemaining, p.toneDuration), 0, 200);
  }
  return packed;
}

void StartPointZoom(Game_Picture& p, int32_t x, int32_t y, int32_t zoom, int32_t d) {
  const int32_t r = p.pointZoomRemaining, n = p.pointZoomDuration;
  // The zoom shown now is settled first, because the branch below depends on it. The old remaining
  // count and duration were copied above and are overwritten last.
  p.pointZoomStart = ShownValue(p.pointZoomTarget, p.pointZoomStart, r, n);
  // This also holds when a running zoom happens to show exactly 100 at this moment.
  if (p.pointZoomStart == kNeutralPercent) {
    // Nothing is zoomed yet: the point does not travel from where it was.
    p.pointZoomXStart = x;
    p.pointZoomYStart = y;
  } else {
    p.pointZoomXStart = ShownValue(p.pointZoomXTarget, p.pointZoomXStart, r, n);
    p.pointZoomYStart = ShownValue(p.pointZoomYTarget, p.pointZoomYStart, r, n);
  }
  p.pointZoomXTarget = x;
  p.pointZoomYTarget = y;
  p.pointZoomTarget = zoom;
  p.pointZoomDuration = p.pointZoomRemaining = d;
}

// A pair of timed values starts from what it shows now towards new targets.
void Restart(int32_t& x_target, int32_t& x_start, int32_t& y_target, int32_t& y_start, int32_t& duration,
             int32_t& remaining, int32_t x, int32_t y, int32_t d) {
  // The starts must be taken before anything else is assigned, since they depend on the old
  // targets, duration and count. An offset showing 40 that is sent to 10 starts from 40.
  x_start = ShownValue(x_target, x_start, remaining, duration);
  y_start = ShownValue(y_target, y_start, remaining, duration);
  x_target = x;
  y_target = y;
  duration = remaining = d;
}

// The same for a single value, used by the angle and opacity offsets.
void Restart(int32_t& target, int32_t& start, int32_t& duration, int32_t& remaining, int32_t value, int32_t d) {
  start = ShownValue(target, start, remaining, duration);
  target = value;
  duration = remaining = d;
}

// Speed is a percentage, so 150 plays at 1.5. Zero or less pauses and records speed 0; the former
// speed is not remembered, so going on needs a new positive speed.
void MoviePlay(Game_Picture& p, int32_t speed) {
  if (speed > 0) {
    platform::SetMoviePlaySpeed(p.imageHandle, speed * 0.01);
    platform::PlayMovie(p.imageHandle, platform::kMoviePlayNormal, false);
    p.movieSpeed = speed;
    p.moviePlaying = 1;
  } else {
    platform::PauseMovie(p.imageHandle);
    p.movieSpeed = 0;
    p.moviePlaying = 0;
  }
}

void MovieVolume(Game_Picture& p, int32_t percent) {
  platform::SetMovieVolume(picture_effects::KitMovieVolume(percent), p.imageHandle);
  // The requested percentage is stored, not the result scaled by the master volume, so it can be
  // scaled again if the master changes.
  p.movieVolume = percent;
}

void Filter(Game_Picture& p, int32_t kind, int32_t p1, int32_t p2, int32_t p3, int32_t d) {
  // Texts, drawn shapes and movies have no still image to filter.
  if (p.isString != 0 || p.shapeKind >= 0 || p.isMovie == 1) return;
  const picture_filters::Entry entry{kind - kFilterHue, p1, p2, p3, d};
  // The entry is both recorded in the picture's filter list and applied to the image at once.
  picture_filters::Keep(p.filters, entry);
  p.ApplyFilter(entry);
}

// Returns the timed effects to neutral. The picture's own pattern, its movie state and its filters
// are untouched; filters have their own removal kind.
void ResetEffects(Game_Picture& p) {
  p.flashColour = p.flashDuration = p.flashRemaining = 0;
  p.swellColour = p.swellDuration = p.swellCounter = 0;
  // Neutral tone is 100 in each channel, not zero; zero would be the darkest tone.
  p.toneTarget = p.toneStart = Game_Picture::kNeutralTone;
  p.toneDuration = p.toneRemaining = 0;
  p.offsetXTarget = p.offsetXStart = p.offsetYTarget = p.offsetYStart = 0;
  p.offsetDuration = p.offsetRemaining = 0;
  p.shakeX = p.shakeY = p.shakeSwings = p.shakeHalfFrames = p.shakeCounter = 0;
  p.pointZoomXTarget = p.pointZoomXStart = p.pointZoomYTarget = p.pointZoomYStart = 0;
  // Zooms are percentages that multiply the picture's own, so their neutral value is 100.
  p.pointZoomTarget = p.pointZoomStart = kNeutralPercent;
  p.pointZoomDuration = p.pointZoomRemaining = 0;
  p.blinkColour = p.blinkPeriod = p.blinkPhase = p.blinkWave = 0;
  p.bounceZoomX = p.bounceZoomY = p.bounceCounter = p.bounceDuration = p.bouncePause = 0;
  p.animFirst = p.animLast = p.animStepFrames = p.animCounter = p.animMode = p.animPattern = 0;
  p.pivotXTarget = p.pivotXStart = p.pivotYTarget = p.pivotYStart = 0;
  p.pivotDuration = p.pivotRemaining = 0;
  p.zoomFactorXTarget = p.zoomFactorXStart = p.zoomFactorYTarget = p.zoomFactorYStart = kNeutralPercent;
  p.zoomFactorDuration = p.zoomFactorRemaining = 0;
  p.angleOffsetTarget = p.angleOffsetStart = p.angleOffsetDuration = p.angleOffsetRemaining = 0;
  p.opacityOffsetTarget = p.opacityOffsetStart = p.opacityOffsetDuration = p.opacityOffsetRemaining = 0;
  // The flags are cleared here as well, so that drawing before the next advance already ignores
  // these effects.
  p.zoomFactorActive = p.angleOpacityActive = p.pivotActive = 0;
}

// The filtered copy goes; cells are cut again from the image when the picture kept none.
void RemoveFilters(Game_Picture& p) {
  // -1 means there is no filtered copy, so the existing cells remain in use.
  if (p.privateScreen == -1) return;
  p.DropPrivateScreen();
  // Cells that survive the drop are kept; cutting again would append a second set behind them.
  if (!p.divisionHandles.empty()) return;
  const int64_t cells = int64_t{p.divisionsX} * p.divisionsY;
  // The count is formed in 64 bits. Beyond the limit, or without a valid division, the list stays
  // empty and CellHandle finds nothing to draw.
  if (p.divisionsX < 1 || p.divisionsY < 1 || cells > kMostCells) return;
  // Cells are cut row by row because patterns count from 1 in that order: with three columns,
  // pattern 4 is the first cell of the second row.
  for (int32_t i = 0; i < p.divisionsY; ++i) {
    for (int32_t j = 0; j < p.divisionsX; ++j) {
      p.divisionHandles.push_back(platform::DeriveImage(SaturatingInt(int64_t{j} * p.cellWidth),
                                                        SaturatingInt(int64_t{i} * p.cellHeight), p.cellWidth,
                                                        p.cellHeight, p.imageHandle));
    }
  }
}

}  // namespace

namespace picture_effects {

// Undoes Packed: 6579300 splits into 100, 100 and 100.
std::array<int32_t, 3> ToneChannels(int32_t packed) { return {packed / 65536, packed % 65536 / 256, packed % 256}; }

int32_t KitMovieVolume(int32_t percent) {
  // Both factors are percentages: 50 with a master volume of 80 gives 40, which is then converted
  // for the movie player.
  const int64_t v = int64_t{percent} * SystemState.BgmMasterVolume / 100;
  return MovieStartVolume(SaturatingInt(v));
}

}  // namespace picture_effects

// The meaning of p1 to p3 depends on the kind. An unknown kind changes nothing.
void Game_Picture::SetEffect(int32_t kind, int32_t p1, int32_t p2, int32_t p3, int32_t duration) {
  // Converted once for all kinds: a duration of 60 with FrameFactor 2 becomes 30 frames.
  const int32_t d = FrameLength(duration);
  switch (kind) {
    case kFlash:
      flashColour = Packed(p1, p2, p3);
      // A flash starts at full strength, since its share is remaining over duration, and does not
      // take up a flash already running.
      flashDuration = flashRemaining = d;
      break;
    case kTone:
      // Has to come before toneTarget is replaced, as the tone shown now is computed from the old
      // target.
      toneStart = ShownTone(*this);
      toneTarget = Packed(p1, p2, p3);
      toneDuration = toneRemaining = d;
      break;
    case kOffset:
      Restart(offsetXTarget, offsetXStart, offsetYTarget, offsetYStart, offsetDuration, offsetRemaining, p1, p2, d);
      break;
    case kShake:
      shakeX = p1;
      shakeY = p2;
      shakeSwings = p3;
      // At least one frame, because the swing is divided by this length. The counter starts at
      // twice that, where the displacement is zero, so the picture leaves from its resting place.
      shakeHalfFrames = std::max(1, d);
      shakeCounter = Twice(shakeHalfFrames);
      break;
    case kPointZoom: StartPointZoom(*this, p1, p2, p3, d); break;
    case kBlinkTriangle:
    case kBlinkSaw:
      blinkColour = Packed(p1, p2, p3);
      blinkPeriod = d;
      blinkPhase = 0;
      blinkWave = kind == kBlinkSaw ? 1 : 0;
      break;
    case kBounce:
      bounceZoomX = p1;
      bounceZoomY = p2;
      bouncePause = p3;
      bounceDuration = d;
      // At twice the duration the added zoom is zero; it peaks when the counter has fallen to the
      // duration and returns to zero at 0.
      bounceCounter = Twice(d);
      break;
    case kAnimateOnce:
    case kAnimateLoop:
    case kAnimateBackAndForth:
      animFirst = animPattern = p1;
      animLast = p2;
      // The first cell is held for a full step before moving on. A length of 0 leaves the
      // animation off, since both advancing and drawing test animStepFrames.
      animStepFrames = animCounter = d;
      // Kinds 8, 9 and 10 become modes 0, 1 and 2 of the frame advance.
      animMode = kind - kAnimateOnce;
      break;
    case kPivot:
      Restart(pivotXTarget, pivotXStart, pivotYTarget, pivotYStart, pivotDuration, pivotRemaining, p1, p2, d);
      break;
    case kZoomFactors:
      Restart(zoomFactorXTarget, zoomFactorXStart, zoomFactorYTarget, zoomFactorYStart, zoomFactorDuration,
              zoomFactorRemaining, p1, p2, d);
      break;
    case kAngleOffset:
      Restart(angleOffsetTarget, angleOffsetStart, angleOffsetDuration, angleOffsetRemaining, p1, d);
      break;
    case kOpacityOffset:
      Restart(opacityOffsetTarget, opacityOffsetStart, opacityOffsetDuration, opacityOffsetRemaining, p1, d);
      break;
    case kSwell:
      swellColour = Packed(p1, p2, p3);
      // The swell runs once: with 20 frames it is strongest when the counter reaches 10.
      swellDuration = swellCounter = d;
      break;
    case kMoviePlay: MoviePlay(*this, p1); break;
    case kMovieSeek:
      platform::SeekMovie(imageHandle, p1);
      moviePosition = p1;
      break;
    case kMovieVolume: MovieVolume(*this, p1); break;
    case kFilterHue:
    case kFilterHsb:
    case kFilterBlur:
    case kFilterInvert:
    case kFilterLevel: Filter(*this, kind, p1, p2, p3, d); break;
    case kResetEffects: ResetEffects(*this); break;
    case kRemoveFilters: RemoveFilters(*this); break;
    default: break;
  }
}
