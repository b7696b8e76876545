#pragma once
// Shared helpers of the drawing tests.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/graphics.h"
#include "platform/graphics_testing.h"
#include "platform/internal/graphics_internal.h"

namespace graphics_test {

class GraphicsTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::testing::ResetGraphics(); }
  void TearDown() override { platform::testing::ResetGraphics(); }
};

// A screen (drawable) holding the given premultiplied pixels.
inline int ImageOf(const std::vector<uint32_t>& pixels, int width, int height, bool alpha = true) {
  int h = platform::MakeScreen(width, height, alpha);
  EXPECT_TRUE(platform::testing::WriteImagePixels(h, pixels));
  return h;
}

// A 4x4 opaque image whose pixel (x, y) has red x*64 and green y*64, so every pixel
// says where it came from.
inline uint32_t Coded(int x, int y) { return 0xFF000000u | (uint32_t(x * 64) << 16) | (uint32_t(y * 64) << 8); }
inline int CodedImage(int w = 4, int h = 4) {
  std::vector<uint32_t> p;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) p.push_back(Coded(x, y));
  return ImageOf(p, w, h, false);
}

// Pixels of an image as a picture: '.' for `background`, '#' for anything else.
inline std::string Picture(const std::vector<uint32_t>& pixels, int width, uint32_t background) {
  std::string s;
  for (size_t i = 0; i < pixels.size(); ++i) {
    s += pixels[i] == background ? '.' : '#';
    if ((i + 1) % width == 0) s += '\n';
  }
  return s;
}

inline int Channel(uint32_t v, int shift) { return static_cast<int>((v >> shift) & 0xFF); }
// Every channel within `tolerance`.
inline ::testing::AssertionResult Near(uint32_t actual, uint32_t expected, int tolerance) {
  for (int shift : {24, 16, 8, 0})
    if (std::abs(Channel(actual, shift) - Channel(expected, shift)) > tolerance)
      return ::testing::AssertionFailure() << std::hex << "0x" << actual << " vs 0x" << expected;
  return ::testing::AssertionSuccess();
}

}  // namespace graphics_test
