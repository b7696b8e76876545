#pragma once
// Small integer helpers of character movement, which works in 64 bits so that any
// stored position or distance stays defined.

#include <algorithm>
#include <cstdint>
#include <limits>

inline int32_t ClampToInt32(int64_t v) {
  return static_cast<int32_t>(
      std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// ⌈v ÷ 4⌉ on both sides of zero (truncation would round up only below it).
inline int64_t CeilQuarter(int64_t v) { return v >= 0 ? (v + 3) / 4 : v / 4; }

// The remainder in 0..m - 1 (m > 0).
inline int64_t FloorMod(int64_t v, int64_t m) {
  const int64_t r = v % m;
  return r < 0 ? r + m : r;
}
