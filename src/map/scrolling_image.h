#pragma once
// What the panorama and the fog share: one image repeated over the whole screen,
// chosen by a number of the system database or by a file name, scrolling by itself
// and following the map's scroll by a divisor. The two keep their fields in orders of
// their own and differ in a few steps (the fog's speed is per frame step, it blends and
// keeps transparency), so the steps work on the fields through references.

#include <cstdint>
#include <string>

enum class ScrollingImageKind { kPanorama, kFog };

struct ScrollingImageFields {
  int32_t& loaded_number;
  int32_t& image;
  int32_t& width;
  int32_t& height;
  int32_t& offset_x;
  int32_t& offset_y;
  int32_t& scroll_x;
  int32_t& scroll_y;
};

class ScrollingImage {
 public:
  ScrollingImage(ScrollingImageKind kind, ScrollingImageFields fields) : kind_(kind), f_(fields) {}

  void Change();
  void ChangeByFile();
  void UpdateScroll();
  void Draw();

 private:
  // The cached image's handle, -1 when none (or the cache was cleared under it).
  int Handle() const;
  bool Load(const std::string& name);
  void DrawPlain(int handle) const;
  void DrawZoomed(int handle);

  ScrollingImageKind kind_;
  ScrollingImageFields f_;
};
