// The colour tone command (a change of the screen's tone, or a flash) and the run of a
// screen transition.
#include <algorithm>
#include <array>
#include <cstdint>

#include "interpreter/command_arguments.h"
#include "interpreter/game_event_interpreter.h"
#include "state/game_screen.h"
#include "state/game_system_state.h"

using command_arguments::Read;

namespace {

constexpr int32_t kFlashBit = 1 << 24;
// From this many integers on the channels are integers 3 to 5, else bytes of integer 1.
constexpr size_t kWithChannelIntegers = 4;
constexpr int32_t kNeutralPercent = 100;
// The tone and flash fields are 16 bits wide: a longer change would wrap to no frames.
constexpr int64_t kMostFrames = INT16_MAX;
constexpr int32_t kFlashBase = 255;

int16_t Clamp16(int64_t v) { return static_cast<int16_t>(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX)); }

// -255 at 0 %, 0 at 100 %, 255 at 200 %; truncated, not clamped.
int64_t ToneValue(int32_t percent) { return (int64_t{percent} - 100) * 255 / 100; }

}  // namespace

int32_t Game_EventInterpreter::CmdColorTone() {
  const Game_EventCommand* c = CurrentCommand();
  if (c == nullptr) return 1;
  const int32_t word = c->IntOrZero(1);
  const int16_t frames = Clamp16(std::clamp<int64_t>(int64_t{Read(*this, *c, 2)} + 1, 1, kMostFrames));
  std::array<int32_t, 3> percent{word & 0xFF, (word >> 8) & 0xFF, (word >> 16) & 0xFF};
  if (c->Ints.size() >= kWithChannelIntegers) {
    for (size_t i = 0; i < percent.size(); ++i) percent[i] = Read(*this, *c, 3 + i, kNeutralPercent);
  }
  if ((word & kFlashBit) == 0) {
    SystemState.ToneStart = SystemState.ToneCurrent;
    for (size_t i = 0; i < percent.size(); ++i) SystemState.ToneTarget[i] = Clamp16(ToneValue(percent[i]));
    SystemState.ToneFramesTotal = SystemState.ToneFramesLeft = frames;
  } else {
    for (size_t i = 0; i < percent.size(); ++i) SystemState.FlashColour[i] = Clamp16(ToneValue(percent[i]) + kFlashBase);
    SystemState.FlashFramesLeft = SystemState.FlashFramesTotal = frames;
  }
  return 1;
}

int32_t Game_EventInterpreter::CmdRunTransition() { return Screen.RunTransition() ? 1 : 0; }
