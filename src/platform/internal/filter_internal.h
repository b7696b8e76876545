#pragma once
// The pixels a filter works on.

#include <cstdint>

namespace platform::internal {

struct FilterArea {
  uint32_t* pixels = nullptr;
  int width = 0, height = 0;
  int stride = 0;  // in pixels
};
// The pixels of an image's area, a screen's or the back screen's; false for a bad handle.
bool FilterAreaOf(int handle, FilterArea* out);

// Straight colour of a premultiplied pixel and back.
uint32_t Unpremultiply(uint32_t pixel);
uint32_t Premultiply(uint32_t straight);

}  // namespace platform::internal
