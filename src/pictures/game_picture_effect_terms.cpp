// What the running effects add when a picture is drawn: colour, offset, point zoom,
// zoom factors and bounce, angle and opacity offsets, the turned pivot and the cell of
// a pattern animation.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "pictures/game_picture.h"
#include "pictures/game_picture_effects.h"
#include "pictures/picture_motion.h"

namespace {

using picture_effects::ToneChannels;
using picture_motion::SaturatingInt;
using picture_motion::ShownValue;

constexpr double kPi = 3.1415926535;
constexpr int32_t kNeutralPercent = 100;
// 2.55 x 2 per percent of change, kept as a fraction of integers so that a full flash
// or tone gives exactly 255.
constexpr int64_t kFullSwing = 510;
constexpr int64_t kHalfSwing = 255;

// The running colour sum takes a term num / den and is truncated toward zero. Wide
// enough for any stored values.
class ColourSum {
 public:
  void Add(int64_t numerator, int64_t denominator) {
    if (denominator == 0) return;
    const __int128 total = static_cast<__int128>(sum_) * denominator + numerator;
    const __int128 quotient = total / denominator;
    sum_ = static_cast<int64_t>(std::clamp<__int128>(quotient, INT32_MIN, INT32_MAX));
  }
  int32_t Value() const { return static_cast<int32_t>(sum_); }

 private:
  int64_t sum_ = 0;
};

void AddFlash(const Game_Picture& p, int32_t channel, ColourSum& sum) {
  if (p.flashRemaining <= 0) return;
  const int64_t n = std::max(1, p.flashDuration);
  sum.Add((int64_t{channel} - 100) * kFullSwing * p.flashRemaining, 100 * n);
}

// Rises over the first half of the swell and falls over the second.
void AddSwell(const Game_Picture& p, int32_t channel, ColourSum& sum) {
  if (p.swellCounter <= 0) return;
  const int64_t h = p.swellDuration / 2;
  if (h == 0) return;
  const int64_t t = int64_t{p.swellCounter} - h;
  sum.Add((int64_t{channel} - 100) * kHalfSwing * (h - std::llabs(t)), 100 * h);
}

void AddTone(int32_t channel, ColourSum& sum) { sum.Add((int64_t{channel} - 100) * kFullSwing, 100); }

void AddBlink(const Game_Picture& p, int32_t channel, ColourSum& sum) {
  if (p.blinkPeriod <= 0) return;
  int64_t f = 0;
  if (p.blinkWave == 0) f = std::llabs(int64_t{p.blinkPhase} - p.blinkPeriod);
  else if (p.blinkWave == 1) f = int64_t{p.blinkPeriod} - p.blinkPhase;
  else return;
  sum.Add((int64_t{channel} - 100) * kFullSwing * f, 100 * int64_t{p.blinkPeriod});
}

void Colour(const Game_Picture& p, PictureEffectTerms& e) {
  const std::array<int32_t, 3> flash = ToneChannels(p.flashColour);
  const std::array<int32_t, 3> swell = ToneChannels(p.swellColour);
  const std::array<int32_t, 3> tone_target = ToneChannels(p.toneTarget);
  const std::array<int32_t, 3> tone_start = ToneChannels(p.toneStart);
  const std::array<int32_t, 3> blink = ToneChannels(p.blinkColour);
  for (int c = 0; c < 3; ++c) {
    ColourSum sum;
    AddFlash(p, flash[c], sum);
    AddSwell(p, swell[c], sum);
    AddTone(ShownValue(tone_target[c], tone_start[c], p.toneRemaining, p.toneDuration), sum);
    AddBlink(p, blink[c], sum);
    e.colourAdd[c] = sum.Value();
  }
}

// Out to the amplitude and back over two half swings, on the side the count gives.
int64_t ShakeSwing(const Game_Picture& p, int32_t amplitude) {
  const int64_t h = std::max(1, p.shakeHalfFrames), c = p.shakeCounter;
  const int64_t a = amplitude;
  const int64_t swing = c < h ? c * a / h : a - a * (c - h) / h;
  return p.shakeSwings % 2 != 0 ? swing : -swing;
}

void Offset(const Game_Picture& p, PictureEffectTerms& e) {
  int64_t dx = ShownValue(p.offsetXTarget, p.offsetXStart, p.offsetRemaining, p.offsetDuration);
  int64_t dy = ShownValue(p.offsetYTarget, p.offsetYStart, p.offsetRemaining, p.offsetDuration);
  if (p.shakeSwings > 0) {
    dx += ShakeSwing(p, p.shakeX);
    dy += ShakeSwing(p, p.shakeY);
  }
  e.offsetX = SaturatingInt(dx);
  e.offsetY = SaturatingInt(dy);
}

void PointZoom(const Game_Picture& p, PictureEffectTerms& e) {
  if (p.pointZoomTarget == kNeutralPercent && p.pointZoomStart == kNeutralPercent) return;
  const int32_t r = p.pointZoomRemaining, n = p.pointZoomDuration;
  e.pointX = ShownValue(p.pointZoomXTarget, p.pointZoomXStart, r, n);
  e.pointY = ShownValue(p.pointZoomYTarget, p.pointZoomYStart, r, n);
  e.pointZoom = ShownValue(p.pointZoomTarget, p.pointZoomStart, r, n);
}

void Zooms(const Game_Picture& p, PictureEffectTerms& e) {
  if (p.zoomFactorActive != 0) {
    const int32_t r = p.zoomFactorRemaining, n = p.zoomFactorDuration;
    e.zoomFactorX = ShownValue(p.zoomFactorXTarget, p.zoomFactorXStart, r, n);
    e.zoomFactorY = ShownValue(p.zoomFactorYTarget, p.zoomFactorYStart, r, n);
  }
  if (p.bounceDuration != 0 && p.bounceCounter >= 0) {
    const int64_t d = p.bounceDuration;
    const int64_t t = d - std::llabs(int64_t{p.bounceCounter} - d);
    // A counter far past its duration (from a save) makes t large enough that the
    // product leaves 64 bits.
    e.bounceX = static_cast<double>(static_cast<__int128>(p.bounceZoomX) * t / d);
    e.bounceY = static_cast<double>(static_cast<__int128>(p.bounceZoomY) * t / d);
  }
}

void AngleAndOpacity(const Game_Picture& p, PictureEffectTerms& e) {
  if (p.angleOpacityActive == 0) return;
  e.angleOffset = ShownValue(p.angleOffsetTarget, p.angleOffsetStart, p.angleOffsetRemaining, p.angleOffsetDuration);
  e.opacityOffset =
      ShownValue(p.opacityOffsetTarget, p.opacityOffsetStart, p.opacityOffsetRemaining, p.opacityOffsetDuration);
}

// The pivot vector, zoomed and turned with the picture, so that a turning picture
// circles its position.
void Pivot(const Game_Picture& p, PictureEffectTerms& e) {
  if (p.pivotActive == 0) return;
  const int32_t r = p.remainingFrames, d = p.durationFrames;
  const int32_t angle = ShownValue(SaturatingInt(int64_t{p.angleTarget} + e.angleOffset),
                                   SaturatingInt(int64_t{p.angleStart} + e.angleOffset), r, d);
  const double theta = angle * kPi / 1800;
  const double zx = ShownValue(p.zoomXTarget * e.zoomFactorX / 100 + e.bounceX,
                               p.zoomXStart * e.zoomFactorX / 100 + e.bounceX, r, d);
  const double zy = ShownValue(p.zoomYTarget * e.zoomFactorY / 100 + e.bounceY,
                               p.zoomYStart * e.zoomFactorY / 100 + e.bounceY, r, d);
  const double cx = ShownValue(p.pivotXTarget, p.pivotXStart, p.pivotRemaining, p.pivotDuration);
  const double cy = ShownValue(p.pivotYTarget, p.pivotYStart, p.pivotRemaining, p.pivotDuration);
  e.pivotX = SaturatingInt((std::sin(-theta) * cy * zy + std::cos(theta) * cx * zx) / 100);
  e.pivotY = SaturatingInt((std::sin(theta) * cx * zx + std::cos(theta) * cy * zy) / 100);
}

}  // namespace

PictureEffectTerms DrawnEffectTerms(const Game_Picture& p) {
  PictureEffectTerms e;
  Colour(p, e);
  Offset(p, e);
  PointZoom(p, e);
  Zooms(p, e);
  AngleAndOpacity(p, e);
  Pivot(p, e);
  if (p.animStepFrames > 0) {
    e.animating = true;
    e.animationPattern = p.animPattern;
  }
  return e;
}
