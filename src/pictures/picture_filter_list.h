#pragma once
// The filters a picture's private copy has been given, kept so that a load or a reload
// can give them again. A game may filter a picture every frame: the list stays short,
// so that a reload costs a few filter passes. An inversion that undoes the last one
// takes it away, since inverting twice gives back every pixel exactly, and a repeat
// that changes no pixel is not kept (an absolute colour setting that keeps the
// brightness and keeps or takes all of the saturation). Any other repeat is kept, as it
// may change the pixels again (a brightness acts on the pixels it finds). Beyond the
// limit the oldest entry goes (the reloaded image then lacks it; the running image
// does not).
#include <cstddef>
#include <cstdint>
#include <vector>

namespace picture_filters {

inline constexpr size_t kMaxKeptFilters = 8;

using Entry = std::vector<int32_t>;

// Adds `entry`, which has just been applied to the picture, to `list`.
void Keep(std::vector<Entry>& list, Entry entry);

}  // namespace picture_filters
