#include "testplay/play_time_counter.h"

#include "platform/clock.h"
#include "shell/game_screen.h"
#include "shell/game_system_state.h"

namespace {
bool window_open = false;
int32_t window_start_ms = 0;
int32_t window_frames = 0;
int32_t previous_window_frames = 0;
}  // namespace

void ResetFpsCounter() {
  window_open = false;
  window_frames = 0;
  previous_window_frames = 0;
}

void UpdateFpsAndPlayTime(int32_t count) {
  const int32_t now = platform::GetNowCount();
  if (!window_open) {
    window_open = true;
    window_start_ms = now;
  }
  if (count) ++window_frames;
  if (now - window_start_ms >= kLoopFpsWindowMs) {
    SystemState.LoopFps = previous_window_frames + window_frames;
    previous_window_frames = window_frames;
    window_frames = 0;
    window_start_ms = now;
  }
  // A fresh screen state (title start) starts the play-time second afresh.
  if (Screen.PlayTimeSecondStart == 0) Screen.PlayTimeSecondStart = now;
  const int32_t elapsed = now - Screen.PlayTimeSecondStart;
  if (elapsed >= 1000) {
    // Scripts may write any count; past the largest it wraps rather than overflows.
    SystemState.PlaySeconds = static_cast<int32_t>(int64_t{SystemState.PlaySeconds} + elapsed / 1000);
    Screen.PlayTimeSecondStart += elapsed / 1000 * 1000;
  }
  SystemState.SecondMillis = now - Screen.PlayTimeSecondStart;
}
