#pragma once
// What the tilemap reads out of cell values, the graphic cache and the map setting
// lists, every read bounds-checked: the lists come from save data and scripts.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "data/graphic_cache.h"

namespace tilemap_values {

// N x 100,000 + four pattern digits is autotile N.
inline constexpr int32_t kAutotileUnit = 100000;

// The pattern digits of an autotile value's quarters: top-left, top-right,
// bottom-left, bottom-right. The top-left one takes every digit above the hundreds.
struct QuarterDigits {
  explicit QuarterDigits(int32_t v)
      : digits{v % kAutotileUnit / 1000, v % 1000 / 100, v % 100 / 10, v % 10} {}
  std::array<int64_t, 4> digits;
};

// The quarter cell, in an autotile image's grid of 2g quarter columns, of quarter q
// (0 top-left .. 3 bottom-right) at animation frame f: frame f's column pair, the
// pattern's row pair. The handle list holds it as element cell + 1.
inline int64_t QuarterCell(int q, int64_t f, int64_t g, const QuarterDigits& p) {
  const int64_t column = 2 * f + q % 2;
  const int64_t row = 2 * p.digits[static_cast<size_t>(q)] + q / 2;
  return column + row * 2 * g;
}

inline int32_t CacheIndexOf(const std::string& name) {
  const auto found = GraphicCache.IndexByName.find(name);
  return found == GraphicCache.IndexByName.end() ? -1 : found->second;
}

// The handle list of a cache index; null when there is none.
inline const std::vector<int32_t>* HandlesAt(int32_t index) {
  if (index < 0 || static_cast<size_t>(index) >= GraphicCache.HandleLists.size()) return nullptr;
  const std::vector<int32_t>& handles = GraphicCache.HandleLists[static_cast<size_t>(index)];
  return handles.empty() ? nullptr : &handles;
}

template <class T>
std::optional<T> ListValue(const std::vector<T>& list, uint64_t i) {
  if (i >= list.size()) return std::nullopt;
  return list[static_cast<size_t>(i)];
}

}  // namespace tilemap_values
