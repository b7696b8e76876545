/*
 * Puts the harness flags and the frame clock into test mode, and hands the tests' clock calls
 * straight to the internal clock.
 */
#include "platform/testing.h"

#include <cstdlib>

#include "platform/internal/clock_control.h"
#include "platform/internal/kit_state.h"

namespace platform::testing {

void PrepareTestProcess() {
  // The last argument 0 keeps a driver already named in the environment.
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  internal::Harness().headless_requested = true;
  internal::Harness().audio_null = true;
  internal::SetFrameClock(true);
}

void SetFrameClock(bool on) { internal::SetFrameClock(on); }
void AdvanceClockMicroseconds(int64_t us) { internal::AdvanceClockMicroseconds(us); }
void SetClockMicroseconds(int64_t us) { internal::SetClockMicroseconds(us); }

}  // namespace platform::testing
