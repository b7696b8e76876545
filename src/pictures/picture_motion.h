#pragma once
// The arithmetic that showing, moving, drawing and effects share: the value a timed
// pair shows, colour percentages as channel terms, and conversions that cannot wrap.

#include <array>
#include <cstdint>

namespace picture_motion {

// The value shown while `remaining` frames of `duration` are left: target + (start -
// target) x remaining / duration, else the target. A loaded save may hold a running
// motion of duration 0, so the division is by at least 1.
double ShownValue(double target, double start, int32_t remaining, int32_t duration);
// The same in integers; the product is formed in 64 bits and the result saturates.
int32_t ShownValue(int32_t target, int32_t start, int32_t remaining, int32_t duration);

// Truncated toward zero and held within the int32 range (NaN gives 0).
int32_t SaturatingInt(double value);
int32_t SaturatingInt(int64_t value);

// The channel term of a colour percentage (100 neutral): (percent - 100) x full / 100,
// truncated toward zero, in exact integers (200 % at full 255 gives 255, not 254).
int32_t ColourTerm(int32_t percent, int32_t full = 255);
// The three channel terms of a packed colour R x 65536 + G x 256 + B.
std::array<int32_t, 3> ColourTerms(int32_t packed);

}  // namespace picture_motion
