#pragma once
// The arithmetic of volumes, fades and pitches, kept pure so that the order of its
// truncations can be checked on its own.

#include <cstdint>

namespace sound_levels {

// The platform's playback frequency range, samples per second.
inline constexpr int32_t kMinFrequency = 100;
inline constexpr int32_t kMaxFrequency = 384000;
// Data versions above this one hear the louder scale.
inline constexpr int32_t kLouderScaleDataVersion = 210;
inline constexpr double kLouderMultiplier = 2.5;
inline constexpr double kOlderMultiplier = 1.0;

// percent x master / 100, truncated toward zero.
int32_t Target(int32_t percent, int32_t master);
// trunc(v x multiplier): what the platform's 0..255 volume receives.
int32_t KitVolume(int32_t volume, double multiplier);
// The volume multiplier of a data version.
double MultiplierOf(int32_t data_version);

// A fade of n frames runs with counter and total n + 1; L is the counter, T the total.
// A total below 1 (possible only from broken values) counts as 1.
int32_t Outgoing(int32_t left, int32_t total, int32_t from);
int32_t IncomingMusic(int32_t left, int32_t total, int32_t target, int32_t from);
int32_t IncomingBackground(int32_t left, int32_t total, int32_t target, int32_t from);
// The counter after one update of F frame units: F off, never below 0, and -1 one
// update after it reached 0.
int32_t Advance(int32_t left, int32_t frame_factor);

// base x percent / 100 in 64 bits, clamped to the platform's range.
int32_t ScaledFrequency(int32_t base, int32_t percent);

}  // namespace sound_levels
