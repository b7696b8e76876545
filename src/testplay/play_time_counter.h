#pragma once
// The frame and play-time counter: loop frames per second, which the frame loop's
// pacing switches on, and the play time in whole seconds.

#include <cstdint>

// A window of loop frames closes after at least this long.
inline constexpr int32_t kLoopFpsWindowMs = 500;

// count 1 counts one loop frame. LoopFps becomes the frames of the last two windows.
void UpdateFpsAndPlayTime(int32_t count);
// Forgets the open window (a new run of the frame loop, or a test).
void ResetFpsCounter();
