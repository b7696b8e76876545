#pragma once
// Pacing of the map scene's frame loop: the game's frame rate on the kit's clocks.
//
// Two branches. While the loop counts at least 54 frames per second it paces on the
// high-resolution clock, one frame every 16,650 us. Below that it paces in
// milliseconds with a period of FrameFactor x 16.6 ms: a late frame skips its drawing
// (never two in a row) and an on-time frame after a drawn one is held until its last
// three frames have taken three periods.

#include <array>
#include <cstdint>

// The kit operations pacing needs; the default runs the platform's clocks, so that the
// frame clock (ZELT_CLOCK=frames) makes a run reproducible. Tests drive a fake.
class FrameClock {
 public:
  virtual ~FrameClock() = default;
  virtual int NowMs();
  virtual int64_t NowUs();
  virtual void WaitMs(int ms);
  // Waits ms milliseconds but wakes no later than latest_us on the high-resolution clock.
  virtual void WaitMsNoLaterThan(int ms, int64_t latest_us);
  // Non-zero when the program is to end.
  virtual int ProcessMessages();
  // One turn of the high-resolution spin, after its clock check failed.
  virtual void SpinTurn();
};

inline constexpr int32_t kHighResolutionLoopFps = 54;
inline constexpr int64_t kHighResolutionFrameUs = 16650;
inline constexpr int32_t kHighResolutionSleepMs = 16;
// The high-resolution branch's sleep ends at least this long before the frame's time is
// up, so that the spin, not a wake-up delayed by a busy machine, ends the frame.
inline constexpr int64_t kHighResolutionWakeMarginUs = 2000;
inline constexpr double kFrameStepMs = 16.6;

// trunc(frame_factor x 16.6 + 0.5) and trunc(frame_factor x 16.6 x 3 + 0.5).
int32_t BaseFramePeriodFor(int32_t frame_factor);
int32_t ThreeFrameWindowFor(int32_t frame_factor);

// The loop's timing, kept in the map scene.
struct Game_SceneTiming {
  // The frame about to run draws; during pacing: whether the previous frame drew.
  uint8_t DrawThisFrame = 0;
  // Grows by DrawRateFactor every iteration; 0 whenever a frame draws.
  float DrawAccumulator = 0.0f;
  int32_t FrameStartMs = 0;
  int32_t FramePeriod = 17;
  int32_t BaseFramePeriod = 17;
  int32_t ThreeFrameWindow = 50;
  // Durations of the last three frames, newest first.
  std::array<int32_t, 3> FrameDurations{};
  int64_t FrameStartUs = 0;
  // The previous frame drew; the next iteration flips.
  uint8_t FlipPending = 0;
};

// The values that live only while the loop runs, and the pacing step itself.
class FramePacer {
 public:
  // Periods and durations for the frame step; lateness and skip count to 0.
  void Begin(Game_SceneTiming& timing, int32_t frame_factor);
  // Paces one iteration. `frame_credit` is the screen state's FrameCredit.
  void Pace(Game_SceneTiming& timing, int32_t loop_fps, int32_t& frame_credit, FrameClock& clock);

  int32_t lateness = 0;  // L, ms
  int32_t skips = 0;     // S, 0 or 1 between iterations

 private:
  void PaceMilliseconds(Game_SceneTiming& timing, int32_t& frame_credit, FrameClock& clock);
  void PaceHighResolution(Game_SceneTiming& timing, int32_t& frame_credit, FrameClock& clock);
  static void ShiftDurations(Game_SceneTiming& timing, int32_t newest);
};
