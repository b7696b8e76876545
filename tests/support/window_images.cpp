/*
 * Draws each image pixel by pixel into a canvas that starts fully transparent, then encodes it as
 * PNG. Animated images stack their frames downwards, so a pixel's row is the frame number times
 * the frame height plus the row inside the frame. The frame colours come from one shared table,
 * which lets a test name the colour it expects.
 */
#include "support/window_images.h"

#include <cstdlib>
#include <vector>

#include "support/image_files.h"

namespace test_support {

namespace {
constexpr uint32_t kFrameColours[] = {0xFFF0E040, 0xFF40C0F0, 0xFFF06080, 0xFF80F060};
constexpr uint32_t kSkinCentre = 0xFF203878;
constexpr uint32_t kSkinRim = 0xFFD0D8F0;
constexpr uint32_t kCursorCentre = 0x60FFFFFF;

struct Canvas {
  int width, height;
  std::vector<uint32_t> pixels;
  Canvas(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h, 0) {}
  void Set(int x, int y, uint32_t colour) { pixels[static_cast<size_t>(y) * width + x] = colour; }
  std::string Png() const { return PngFile(pixels, width, height); }
};
}  // namespace

uint32_t WindowFrameColour(int frame) {
  // The colours repeat after four frames: frame 4 takes the colour of frame 0.
  return kFrameColours[static_cast<size_t>(frame) % (sizeof kFrameColours / sizeof kFrameColours[0])];
}

std::string CursorStripPng(int width, int strip_height, int frames) {
  Canvas c(width, strip_height * frames);
  for (int f = 0; f < frames; ++f) {
    for (int y = 0; y < strip_height; ++y) {
      // The triangle narrows from the full width at the top to a point at the bottom.
      const int half = width * (strip_height - y) / (2 * strip_height);
      for (int x = 0; x < width; ++x) {
        // Both sides are doubled so that pixel centres stay whole numbers. With width 8 and height
        // 4, the top row has half = 4 and fills all 8 pixels; the last has half = 1 and fills x =
        // 3 and 4.
        if (std::abs(2 * x + 1 - width) <= 2 * half) c.Set(x, f * strip_height + y, WindowFrameColour(f));
      }
    }
  }
  return c.Png();
}

std::string SkinPng(int part_width, int part_height) {
  Canvas c(3 * part_width, 3 * part_height);
  for (int y = 0; y < c.height; ++y) {
    for (int x = 0; x < c.width; ++x) {
      const bool rim = x < 2 || y < 2 || x >= c.width - 2 || y >= c.height - 2;
      c.Set(x, y, rim ? kSkinRim : kSkinCentre);
    }
  }
  return c.Png();
}

std::string ChoiceCursorPng(int part_width, int part_height, int frames) {
  const int frame_height = 3 * part_height;
  Canvas c(3 * part_width, frame_height * frames);
  for (int f = 0; f < frames; ++f) {
    for (int y = 0; y < frame_height; ++y) {
      for (int x = 0; x < c.width; ++x) {
        // The rim is tested inside the frame, so each frame gets its own closed border.
        const bool rim = x < 1 || y < 1 || x >= c.width - 1 || y >= frame_height - 1;
        c.Set(x, f * frame_height + y, rim ? WindowFrameColour(f) : kCursorCentre);
      }
    }
  }
  return c.Png();
}

std::string FacePng(int size) {
  Canvas c(size, size);
  const int r = size / 2 - 1;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const int dx = 2 * x + 1 - size, dy = 2 * y + 1 - size;
      if (dx * dx + dy * dy > 4 * r * r) continue;
      uint32_t colour = 0xFFF0C8A0;
      // Taking dx without its sign lets one circle test draw both eyes. As dx and dy are doubled,
      // the eyes sit a quarter of the size to each side and a sixth above the centre.
      const int ex = std::abs(dx) - size / 2, ey = dy + size / 3;
      if (ex * ex + ey * ey <= size * size / 36) colour = 0xFF302020;                        // eyes
      if (dy > size / 4 && dy < size / 2 && std::abs(dx) < size / 2) colour = 0xFFC04040;  // mouth
      c.Set(x, y, colour);
    }
  }
  return c.Png();
}

}  // namespace test_support
