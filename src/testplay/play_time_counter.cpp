/*
 * Derives the loop rate and the play time from one clock reading per call. CountFrame fills two
 * windows in turn, AdvancePlayTime moves the second start, and UpdateFpsAndPlayTime publishes both
 * results to Screen and SystemState. They share one state, which the first call starts.
 */
#include "testplay/play_time_counter.h"

#include <array>

#include "platform/clock.h"
#include "state/game_screen.h"
#include "state/game_system_state.h"

namespace {

constexpr int32_t kSecondMs = 1000;

struct CounterState {
  bool started = false;
  int32_t window_start_ms = 0;
  int32_t frame_count = 0;
  std::array<int32_t, 2> slots{};
  int slot_index = 0;
  int32_t second_start_ms = 0;
};
CounterState state;

void CountFrame(int32_t now) {
  ++state.frame_count;
  if (MillisecondsSince(now, state.window_start_ms) < kLoopFpsWindowMs) return;
  // Two windows of about 500 ms make a second, so the rate is their plain sum: 30 and 30 give 60.
  // The older slot is overwritten.
  state.slots[state.slot_index] = state.frame_count;
  state.slot_index = (state.slot_index + 1) % 2;
  state.frame_count = 0;
  state.window_start_ms = now;
}

void AdvancePlayTime(int32_t now) {
  const int32_t elapsed = MillisecondsSince(now, state.second_start_ms);
  if (elapsed < kSecondMs) return;
  // With 2350 ms elapsed, 2 seconds are added and the start moves by 2000, leaving 350 for
  // SecondMillis.
  const int32_t seconds = elapsed / kSecondMs;
  // Scripts may write any count; past the largest it wraps rather than overflows.
  SystemState.PlaySeconds =
      static_cast<int32_t>(static_cast<uint32_t>(SystemState.PlaySeconds.load()) + static_cast<uint32_t>(seconds));
  state.second_start_ms = static_cast<int32_t>(static_cast<uint32_t>(state.second_start_ms) +
                                               static_cast<uint32_t>(seconds * kSecondMs));
}

}  // namespace

int32_t MillisecondsSince(int32_t now, int32_t start) {
  // Unsigned subtraction wraps by definition, where signed overflow would be undefined.
  return static_cast<int32_t>(static_cast<uint32_t>(now) - static_cast<uint32_t>(start));
}

void ResetFpsCounter() { state = CounterState(); }

int32_t UpdateFpsAndPlayTime(bool countFrame) {
  const int32_t now = platform::GetNowCount();
  if (!state.started) {
    state.started = true;
    state.window_start_ms = now;
    state.second_start_ms = now;
  }
  if (countFrame) CountFrame(now);
  AdvancePlayTime(now);
  Screen.PlayTimeSecondStart = state.second_start_ms;
  SystemState.SecondMillis = MillisecondsSince(now, state.second_start_ms);
  SystemState.LoopFps = state.slots[0] + state.slots[1];
  return SystemState.LoopFps;
}
