/*
 * Pure integer and floating-point steps behind volumes, fades and pitches. Their results depend on
 * where each one truncates, so reordering a formula can shift a volume by one.
 */
#include "sound/sound_levels.h"

#include <algorithm>

namespace sound_levels {
namespace {

double Total(int32_t total) { return static_cast<double>(std::max(total, 1)); }

}  // namespace

int32_t Target(int32_t percent, int32_t master) {
  // Multiplied in 64 bits before dividing: 75 percent of a master of 33 is 2475 / 100, so 24.
  return static_cast<int32_t>(int64_t{percent} * master / 100);
}

int32_t KitVolume(int32_t volume, double multiplier) { return static_cast<int32_t>(volume * multiplier); }

double MultiplierOf(int32_t data_version) {
  return data_version > kLouderScaleDataVersion ? kLouderMultiplier : kOlderMultiplier;
}

int32_t Outgoing(int32_t left, int32_t total, int32_t from) {
  return static_cast<int32_t>(left / Total(total) * from);
}

// The fraction is truncated before the integer part of the fade-in-from volume is
// added: (100 - 71) / 100 x 100 gives 28, not 29.
int32_t IncomingMusic(int32_t left, int32_t total, int32_t target, int32_t from) {
  const int64_t rest = int64_t{from} * left / std::max(total, 1);
  return static_cast<int32_t>(static_cast<int64_t>((Total(total) - left) / Total(total) * target) + rest);
}

int32_t IncomingBackground(int32_t left, int32_t total, int32_t target, int32_t from) {
  const int64_t rest = int64_t{from} * left / std::max(total, 1);
  // Unlike the music version, this truncates only the final sum: total 100, left 71, target and
  // from both 100 give 100 here but 28 + 71 = 99 there.
  return static_cast<int32_t>((Total(total) - left) / Total(total) * target + static_cast<double>(rest));
}

int32_t Advance(int32_t left, int32_t frame_factor) {
  // Expects a counter of 0 or more, since -1 would come back as 0. With a factor of 2, a counter
  // of 3 runs 1, 0, -1.
  if (left == 0) return -1;
  return std::max(left - frame_factor, 0);
}

int32_t ScaledFrequency(int32_t base, int32_t percent) {
  // The clamp also catches a base of 0, which gives 100.
  const int64_t f = int64_t{base} * percent / 100;
  return static_cast<int32_t>(std::clamp<int64_t>(f, kMinFrequency, kMaxFrequency));
}

}  // namespace sound_levels
