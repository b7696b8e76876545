#pragma once
// The clock's controls for the rest of the platform layer.

#include <cstdint>

namespace platform::internal {

void SetFrameClock(bool on);
// One flip: the frame clock moves on by 1000/60 ms.
void AdvanceFrameClockOneFrame();
void AdvanceClockMicroseconds(int64_t us);
void SetClockMicroseconds(int64_t us);

}  // namespace platform::internal
