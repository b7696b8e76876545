#pragma once
// The frame and play-time counter: loop frames per second, which the frame loop's
// pacing switches on and scripts read, and the play time in whole seconds, which
// scripts read and the download throttle uses as its clock.

#include <cstdint>

// A window of loop frames closes after at least this long.
inline constexpr int32_t kLoopFpsWindowMs = 500;

// now - start on the millisecond clock, which wraps as a signed 32-bit value: the
// difference is taken modulo 2^32, so a wrap never looks like time running backwards.
int32_t MillisecondsSince(int32_t now, int32_t start);

// countFrame counts one loop frame. Advances the play time by every whole second
// passed (the rest carries over), writes the second stamp, the milliseconds into
// the second and the loop rate (the frames of the last two closed windows), and
// returns that rate. The windows and the second start are taken at the first call
// and kept for the whole run.
int32_t UpdateFpsAndPlayTime(bool countFrame);
// Forgets the run's windows and second start, as if never called (tests).
void ResetFpsCounter();
