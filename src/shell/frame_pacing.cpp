#include "shell/frame_pacing.h"

#include <algorithm>

#include "platform/clock.h"
#include "platform/system.h"

int FrameClock::NowMs() { return platform::GetNowCount(); }
int64_t FrameClock::NowUs() { return platform::GetNowHiPerformanceCount(); }
void FrameClock::WaitMs(int ms) { platform::WaitMilliseconds(ms); }
void FrameClock::WaitMsNoLaterThan(int ms, int64_t latest_us) {
  platform::WaitMillisecondsNoLaterThan(ms, latest_us);
}
int FrameClock::ProcessMessages() { return platform::ProcessMessages(); }

void FrameClock::SpinTurn() {
  // The frame clock moves only when something waits, so a spin on it would never end.
  if (platform::IsFrameClock()) platform::WaitMilliseconds(1);
}

int32_t BaseFramePeriodFor(int32_t frame_factor) {
  return static_cast<int32_t>(frame_factor * kFrameStepMs + 0.5);
}

int32_t ThreeFrameWindowFor(int32_t frame_factor) {
  return static_cast<int32_t>(frame_factor * kFrameStepMs * 3 + 0.5);
}

void FramePacer::Begin(Game_SceneTiming& timing, int32_t frame_factor) {
  const int32_t period = BaseFramePeriodFor(frame_factor);
  timing.BaseFramePeriod = period;
  timing.FramePeriod = period;
  timing.FrameDurations = {period, period, period};
  timing.ThreeFrameWindow = ThreeFrameWindowFor(frame_factor);
  skips = 0;
  lateness = 0;
}

void FramePacer::Pace(Game_SceneTiming& timing, int32_t loop_fps, int32_t& frame_credit, FrameClock& clock) {
  if (loop_fps >= kHighResolutionLoopFps) {
    PaceHighResolution(timing, frame_credit, clock);
  } else {
    PaceMilliseconds(timing, frame_credit, clock);
  }
}

void FramePacer::ShiftDurations(Game_SceneTiming& timing, int32_t newest) {
  timing.FrameDurations[2] = timing.FrameDurations[1];
  timing.FrameDurations[1] = timing.FrameDurations[0];
  timing.FrameDurations[0] = newest;
}

void FramePacer::PaceMilliseconds(Game_SceneTiming& timing, int32_t& frame_credit, FrameClock& clock) {
  // 1. Lateness: accumulated after a drawn frame, taken afresh after a skipped one.
  const int32_t over = clock.NowMs() - timing.FramePeriod - timing.FrameStartMs;
  if (timing.DrawThisFrame) {
    lateness += std::max(over, 0);
  } else {
    lateness = clock.NowMs() - timing.FramePeriod - timing.FrameStartMs;
  }
  // 2.
  ShiftDurations(timing, clock.NowMs() - timing.FrameStartMs);
  if (lateness > 0) {
    // 3. A late frame skips its drawing, but never two in a row.
    ++skips;
    timing.DrawThisFrame = 0;
    if (skips > 1) {
      timing.DrawThisFrame = 1;
      skips = 0;
      lateness = 0;
    }
    return;
  }
  // 4. On time: after a drawn frame, hold the last three frames to three periods.
  if (timing.DrawThisFrame) {
    const int32_t sum = timing.FrameDurations[0] + timing.FrameDurations[1] + timing.FrameDurations[2];
    const int32_t wait = std::max(0, timing.ThreeFrameWindow - sum);
    clock.WaitMs(wait);
    timing.FrameDurations[0] += wait;
    frame_credit -= wait;
  }
  timing.DrawThisFrame = 1;
  skips = 0;
}

void FramePacer::PaceHighResolution(Game_SceneTiming& timing, int32_t& frame_credit, FrameClock& clock) {
  // 1.
  ShiftDurations(timing, clock.NowMs() - timing.FrameStartMs);
  lateness = 0;
  // 2. Sleep the coarse part, then spin on the fine clock, keeping the window alive.
  // Counted in whole milliseconds, the sleep alone could run past the frame's time;
  // it never does, so every frame ends at its 16,650 us.
  clock.WaitMsNoLaterThan(std::max(0, frame_credit - timing.FrameDurations[0] + kHighResolutionSleepMs),
                          timing.FrameStartUs + kHighResolutionFrameUs - kHighResolutionWakeMarginUs);
  while (clock.ProcessMessages() == 0) {
    if (clock.NowUs() - timing.FrameStartUs > kHighResolutionFrameUs) break;
    clock.SpinTurn();
  }
  // 3., 4.
  frame_credit = 0;
  if (timing.DrawAccumulator >= 1.0f) timing.DrawThisFrame = 1;
}
