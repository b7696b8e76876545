#pragma once
// Resets a large list of integers to one value whose bytes are all alike (0, or -1
// for signed types), written as bytes: an element loop costs many times more in the
// instrumented builds, and these resets run every frame or at every font load.
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

template <class T>
void FillWithByte(std::vector<T>& list, size_t count, uint8_t byte) {
  static_assert(std::is_integral_v<T>);
  list.resize(count);
  if (count > 0) std::memset(list.data(), byte, count * sizeof(T));
}
