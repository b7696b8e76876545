#pragma once
// The back buffer and its presentation.
//
// The back buffer is a 32-bit ARGB frame of the screen size. Flip shows it scaled into
// the window, or only keeps it when headless.

#include <cstdint>
#include <string_view>

namespace platform {

struct FrameView {
  uint32_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  int stride = 0;  // in pixels
};

// The back buffer. Its memory is replaced when the screen mode changes; the
// generation number changes with it.
FrameView BackBuffer();
uint64_t BackBufferGeneration();
void ClearBackBuffer(uint32_t argb = 0xFF000000u);

// Shows the back buffer; counts the frame and advances the frame clock.
void Flip();
// Flips made since the start of the process.
int64_t FlipCount();

// Smooth (bilinear) or nearest scaling of the frame into the window.
void SetSmoothScaling(bool smooth);

// Writes ARGB pixels as a PNG file (compression level 0..9).
bool WritePng(std::string_view path, const uint32_t* argb, int width, int height, int stride,
              int compression_level = 6);

}  // namespace platform
