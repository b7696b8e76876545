// One frame of a picture's effects: counters fall by one, repeating effects start their
// next round, and the pivot, zoom-factor and angle/opacity flags say whether those
// effects still apply.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>

#include "pictures/game_picture.h"
#include "pictures/picture_motion.h"

namespace {

using picture_motion::SaturatingInt;

// From this many swings on a shake never ends; it only keeps changing sides.
constexpr int32_t kEndlessSwings = 100000;
constexpr int32_t kNeutralPercent = 100;
// The values 0 to 2 are what SetEffect stores; -2 is entered here when a back-and-forth run
// reaches its last cell.
enum AnimationMode : int32_t { kOnce = 0, kLoop = 1, kGoing = 2, kComingBack = -2 };

// Shake and bounce counters may run below zero, so the decrement stops at the smallest integer
// instead of overflowing.
int32_t Less(int32_t value) { return value > INT32_MIN ? value - 1 : value; }
int32_t Twice(int32_t value) { return SaturatingInt(int64_t{value} * 2); }

void CountDown(int32_t& counter) {
  if (counter > 0) --counter;
}

// Counts a timed pair down; at its end the Start takes the Target.
bool CountDownTo(int32_t& remaining) {
  // True on the single frame in which the count reaches zero; a pair that has already finished
  // returns false.
  if (remaining <= 0) return false;
  return --remaining == 0;
}

void Shake(Game_Picture& p) {
  if (p.shakeSwings <= 0) return;
  p.shakeCounter = Less(p.shakeCounter);
  if (p.shakeCounter > 0) return;
  // The parity of the count picks the side of the swing. An endless shake therefore alternates
  // 100000, 100001, 100000 and never drops below the limit.
  if (p.shakeSwings < kEndlessSwings) --p.shakeSwings;
  else if (p.shakeSwings % 2 == 0) ++p.shakeSwings;
  else --p.shakeSwings;
  p.shakeCounter = Twice(p.shakeHalfFrames);
}

void PointZoom(Game_Picture& p) {
  // Drawing skips the point zoom when both ends are 100, so the start has to follow a target of
  // 100 once it is reached.
  if (CountDownTo(p.pointZoomRemaining)) p.pointZoomStart = p.pointZoomTarget;
}

void Blink(Game_Picture& p) {
  if (p.blinkPeriod <= 0) return;
  const int64_t next = int64_t{p.blinkPhase} + 1;
  // The triangle wave needs two periods per round: with period 30 the colour is full at phase 0,
  // gone at 30 and nearly full again at 59. The saw wave wraps after one period and jumps back to
  // full.
  if (p.blinkWave == 0) p.blinkPhase = static_cast<int32_t>(next % (int64_t{p.blinkPeriod} * 2));
  else if (p.blinkWave == 1) p.blinkPhase = static_cast<int32_t>(next % p.blinkPeriod);
}

void Bounce(Game_Picture& p) {
  if (p.bounceDuration <= 0) return;
  p.bounceCounter = Less(p.bounceCounter);
  // Values below zero are the pause. Duration 10 with pause 5 counts from 20 down to -5 and
  // reloads, a round of 25 frames.
  if (p.bounceCounter <= -int64_t{p.bouncePause}) p.bounceCounter = Twice(p.bounceDuration);
}

void Animate(Game_Picture& p) {
  if (p.animStepFrames <= 0) return;
  p.animCounter = Less(p.animCounter);
  if (p.animCounter != 0) return;
  const int64_t span = int64_t{p.animLast} - p.animFirst;
  // Gives the direction, -1, 0 or 1: from cell 5 to cell 2 it is -3 / 3 = -1. The lower bound of 1
  // avoids dividing by zero when first and last are the same.
  const int64_t step = span / std::max<int64_t>(1, std::llabs(span));
  auto forward = [&p, step] { p.animPattern = SaturatingInt(p.animPattern + step); };
  auto back = [&p, step] { p.animPattern = SaturatingInt(p.animPattern - step); };
  switch (p.animMode) {
    case kOnce:
      if (p.animPattern == p.animLast) {
        // Over: the picture shows its own pattern again.
        p.animStepFrames = 0;
        return;
      }
      p.animCounter = p.animStepFrames;
      forward();
      // The pattern is carried along, so the picture stays on the last cell when the animation
      // ends.
      p.pattern = p.animPattern;
      break;
    case kLoop:
      p.animCounter = p.animStepFrames;
      if (p.animPattern == p.animLast) p.animPattern = p.animFirst;
      else forward();
      break;
    case kGoing:
      p.animCounter = p.animStepFrames;
      if (p.animPattern == p.animLast) {
        p.animMode = kComingBack;
        // Turning steps away at once, so an end cell is not held twice: cells 1 to 3 run 1, 2, 3,
        // 2, 1, 2.
        back();
      } else {
        forward();
      }
      break;
    case kComingBack:
      p.animCounter = p.animStepFrames;
      if (p.animPattern == p.animFirst) {
        p.animMode = kGoing;
        forward();
      } else {
        back();
      }
      break;
    default: break;
  }
}

void Pivot(Game_Picture& p) {
  // The flag is worked out afresh each frame. SetEffect does not set it, so a new pivot shows
  // after the next advance. A pivot returning to zero stays active until it arrives.
  p.pivotActive = 1;
  if (CountDownTo(p.pivotRemaining)) {
    p.pivotXStart = p.pivotXTarget;
    p.pivotYStart = p.pivotYTarget;
  }
  if (p.pivotRemaining <= 0 && p.pivotXTarget == 0 && p.pivotYTarget == 0) p.pivotActive = 0;
}

void ZoomFactors(Game_Picture& p) {
  p.zoomFactorActive = 1;
  if (CountDownTo(p.zoomFactorRemaining)) {
    p.zoomFactorXStart = p.zoomFactorXTarget;
    p.zoomFactorYStart = p.zoomFactorYTarget;
  }
  if (p.zoomFactorRemaining <= 0 && p.zoomFactorXTarget == kNeutralPercent && p.zoomFactorYTarget == kNeutralPercent) {
    p.zoomFactorActive = 0;
  }
}

void AngleAndOpacity(Game_Picture& p) {
  p.angleOpacityActive = 1;
  if (CountDownTo(p.angleOffsetRemaining)) p.angleOffsetStart = p.angleOffsetTarget;
  if (CountDownTo(p.opacityOffsetRemaining)) p.opacityOffsetStart = p.opacityOffsetTarget;
  // Angle and opacity share one flag, so both must be finished and neutral before it drops.
  if (p.angleOffsetRemaining == 0 && p.opacityOffsetRemaining == 0 && p.angleOffsetTarget == 0 &&
      p.opacityOffsetTarget == 0) {
    p.angleOpacityActive = 0;
  }
}

}  // namespace

// One call is one frame. Each step works on its own effect's fields, so several effects can run
// together.
void Game_Picture::AdvanceEffects() {
  // These four need no more than a count; no start value is rewritten when they reach zero.
  CountDown(flashRemaining);
  CountDown(swellCounter);
  CountDown(toneRemaining);
  CountDown(offsetRemaining);
  Shake(*this);
  PointZoom(*this);
  Blink(*this);
  Bounce(*this);
  Animate(*this);
  Pivot(*this);
  ZoomFactors(*this);
  AngleAndOpacity(*this);
}
