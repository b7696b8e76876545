/*
 * Runs once per drawn frame and decides what the window caption says. Each draw is counted first;
 * then the resize hint may claim the caption and end the draw early, otherwise the rate, replay
 * clock, caption and overlay follow in that order. The steps share one state record, whose
 * last_info_mode ties them together: setting it to -1 makes the caption step treat its text as
 * outdated and write it again.
 */
#include "testplay/debug_overlay.h"

#include <algorithm>
#include <array>
#include <string>

#include "base/shell_globals.h"
#include "base/start_up_values.h"
#include "base/test_play_mode.h"
#include "catalogue/format_text.h"
#include "catalogue/localize.h"
#include "platform/clock.h"
#include "platform/fonts.h"
#include "platform/graphics.h"
#include "platform/input.h"
#include "platform/system.h"
#include "state/game_input.h"
#include "state/game_input_replay.h"
#include "state/game_screen.h"
#include "state/game_system_state.h"
#include "testplay/information_overlay.h"
#include "testplay/play_time_counter.h"
#include "testplay/running_caption.h"

namespace {

constexpr int32_t kSecondMs = 1000;
constexpr int kCaptionEveryDraws = 5;
constexpr int kReplayClockX = 530;
constexpr int kReplayClockY = 460;
constexpr int32_t kFramesPerSecond = 60;
constexpr int32_t kFramesPerMinute = 60 * kFramesPerSecond;
constexpr int32_t kFramesPerHour = 60 * kFramesPerMinute;
constexpr int kCommandRingSize = 5;

// The last_ fields hold what the previous update saw or showed, so that captions are set on a
// change. Their -1 starting modes differ from the real ones, which forces the first caption.
struct OverlayState {
  bool started = false;
  int32_t second_start_ms = 0;
  int32_t draw_count = 0;
  int32_t draw_rate = 0;
  double last_magnification = 1.0;
  int32_t hint_end_ms = 0;
  int32_t hint_seconds_shown = 0;
  int32_t last_info_mode = -1;
  int32_t last_draw_rate = 60;
  int32_t last_loop_rate = 60;
  int32_t last_frame_mode = -1;
  std::array<int32_t, kCommandRingSize> command_ring{};
  int ring_index = 0;
};
OverlayState state;

// False while the hint shows a whole second or more: the rest of the draw is skipped.
bool UpdateResizeHint(int32_t now) {
  const double magnification = platform::GetWindowSizeRate();
  if (magnification != state.last_magnification) {
    // The sum is taken unsigned because the millisecond count can wrap, and signed overflow would
    // be undefined.
    state.hint_end_ms = static_cast<int32_t>(static_cast<uint32_t>(now) + kResizeHintMs);
    state.last_magnification = magnification;
  }
  // At a size rate of 1 the hint is not shown, so going back to the original size ends it at once.
  if (MillisecondsSince(state.hint_end_ms, now) > 0 && magnification != 1.0) {
    if (Screen.InfoMode != state.last_info_mode) {
      // Any change of the information mode cancels the hint.
      state.hint_end_ms = now;
      // Neither a real second count nor 0, so the next draw reaches the reset at the end of this
      // function and has the caption written again.
      state.hint_seconds_shown = -1;
      return true;
    }
    // Whole seconds, rounded down: of the 3500 ms, 3 shows for about the first half second, then 2
    // and 1 for a second each. In the last second the result is 0 and the normal caption returns.
    const int32_t seconds = MillisecondsSince(state.hint_end_ms, now) / kSecondMs;
    if (seconds != state.hint_seconds_shown) {
      state.hint_seconds_shown = seconds;
      platform::SetWindowCaption(FormatText(
          Localize("画面が停止した場合は「F4:元サイズ」か「F11：全画面化」を押してプレイを続けてください。[消去まで %d 秒]"),
          seconds));
    }
    if (state.hint_seconds_shown >= 1) return false;
    if (state.hint_seconds_shown == 0) state.last_info_mode = -1;  // the caption comes back
    return true;
  }
  // The hint ran out or was cut short while its number was still up, so the normal caption has to
  // replace it.
  if (state.hint_seconds_shown != 0) {
    state.hint_seconds_shown = 0;
    state.last_info_mode = -1;
  }
  return true;
}

void CountDraws(int32_t now) {
  // The rate is the plain number of draws counted since second_start_ms, taken over once at least
  // a second has passed.
  if (MillisecondsSince(now, state.second_start_ms) < kSecondMs) return;
  state.draw_rate = state.draw_count;
  state.draw_count = 0;
  state.second_start_ms = platform::GetNowCount();
}

void DrawReplayClock() {
  // Played frames count as 60 to the second: 223500 frames give 1 hour, 7500 left over give 2
  // minutes, and 300 left over give 5 seconds, shown as 01:02:05.
  const int32_t t = InputReplay.PlayedFrames;
  platform::DrawDefaultString(kReplayClockX, kReplayClockY,
                              FormatText("%.2i:%.2i:%.2i", t / kFramesPerHour, t % kFramesPerHour / kFramesPerMinute,
                                         t % kFramesPerMinute / kFramesPerSecond),
                              platform::ColorOf(235, 235, 255));
}

void UpdateRatesCaption() {
  const int32_t loop_rate = UpdateFpsAndPlayTime(false);
  // The caption stays as it is while both rates and the frame mode are unchanged. The mode test
  // also fails after a hint, which brings the rates back even when the numbers are the same.
  if (state.last_info_mode == kInfoModeRates && state.draw_rate == state.last_draw_rate &&
      loop_rate == state.last_loop_rate && SystemState.FrameMode == state.last_frame_mode) {
    return;
  }
  platform::SetWindowCaption(RatesCaption(state.draw_rate, loop_rate));
  state.last_draw_rate = state.draw_rate;
  state.last_loop_rate = loop_rate;
  state.last_frame_mode = SystemState.FrameMode;
}

void UpdateTestPlayCaption(int mouse_x, int mouse_y) {
  // CountDraws has just set the count to 0 when a new rate is ready, and 0 passes this test, so
  // the new rate shows in the same draw.
  if (state.draw_count % kCaptionEveryDraws != 0) return;
  const auto& times = Screen.UpdateTimes;
  // One sample is kept per caption update, so the highest value shown below covers the last five
  // updates and a short peak stays readable.
  state.command_ring[state.ring_index] = Screen.CommandCounter;
  state.ring_index = (state.ring_index + 1) % kCommandRingSize;
  TestPlayCaptionValues v;
  v.draw_rate = state.draw_rate;
  v.last_draw_us = Screen.DrawTimes[0];
  v.frame_mode = SystemState.FrameMode;
  v.loop_rate = UpdateFpsAndPlayTime(false);
  // The mouse position is divided by the screen scale; anything below 2 counts as 1, which also
  // rules out a division by zero.
  const int32_t scale = ScreenScale < 2 ? 1 : ScreenScale;
  v.mouse_x = mouse_x / scale;
  v.mouse_y = mouse_y / scale;
  v.image_count = platform::ImageCount();
  v.most_commands = std::max(0, *std::max_element(state.command_ring.begin(), state.command_ring.end()));
  v.slowest_update_us = std::max<int64_t>(0, *std::max_element(times.begin(), times.end()));
  platform::SetWindowCaption(TestPlayCaption(v));
}

void UpdateCaption(int mouse_x, int mouse_y) {
  const int32_t mode = Screen.InfoMode;
  // The plain caption is written on request or on entering the plain mode, not at every draw.
  // Setting the mode back to plain below completes the request.
  if (mode == kInfoModeRebuildPlain || (mode == kInfoModePlain && state.last_info_mode != kInfoModePlain)) {
    platform::SetWindowCaption(PlainCaption());
    Screen.InfoMode = kInfoModePlain;
  } else if (mode == kInfoModeRates) {
    if (TestPlayMode != 0) {
      UpdateTestPlayCaption(mouse_x, mouse_y);
    } else {
      UpdateRatesCaption();
    }
  }
}

}  // namespace

// Replacing the whole record also clears `started`, so the next draw begins a new counting second.
void ResetDebugOverlay() { state = OverlayState(); }

void DrawDebugOverlay() {
  const int32_t now = platform::GetNowCount();
  // The first draw starts the counting second; measured from 0, the elapsed time would be
  // meaningless.
  if (!state.started) {
    state.started = true;
    state.second_start_ms = now;
  }
  ++state.draw_count;
  if (!UpdateResizeHint(now)) return;
  CountDraws(now);
  if (ReplayPlaybackActive) DrawReplayClock();
  int mouse_x = 0, mouse_y = 0;
  platform::ReadMousePosition(&mouse_x, &mouse_y);
  UpdateCaption(mouse_x, mouse_y);
  if (TestPlayMode != 0 && Input.F8Held) DrawInformationOverlay();
  SystemState.DrawFps = state.draw_rate;
  // Stored last, because the steps above compare the current mode with that of the previous draw.
  state.last_info_mode = Screen.InfoMode;
}
