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

// The column and row a keypad direction moves by: -1, 0 or 1 (0 for 5 and other values).
inline int32_t DeltaX(int32_t d) { return d == 3 || d == 6 || d == 9 ? 1 : d == 1 || d == 4 || d == 7 ? -1 : 0; }
inline int32_t DeltaY(int32_t d) { return d == 1 || d == 2 || d == 3 ? 1 : d == 7 || d == 8 || d == 9 ? -1 : 0; }

// Whether `value` lies between `low` and `high`, both included.
inline bool Within(int64_t low, int64_t value, int64_t high) { return low <= value && value <= high; }
