#pragma once
// The filters a picture's private copy has been given, kept so that a load or a reload
// can give them again. A game may filter a picture every frame: the list stays short,
// so that a reload costs a few filter passes. A repeat that changes nothing is not
// kept, an inversion that undoes the last one takes it away, and beyond the limit the
// oldest entry goes (the reloaded image then lacks it; the running image does not).
#include <cstddef>
#include <cstdint>
#include <vector>

namespace picture_filters {

inline constexpr size_t kMaxKeptFilters = 8;

using Entry = std::vector<int32_t>;

// Adds `entry`, which has just been applied to the picture, to `list`.
void Keep(std::vector<Entry>& list, Entry entry);

}  // namespace picture_filters
