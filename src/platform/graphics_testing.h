#pragma once
// Test hooks of the drawing layer: the draw log and pixel read-back. Only tests
// include this header.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/graphics.h"
#include "platform/testing.h"  // LastPresentedFrame

namespace platform::testing {

// One drawing call, its arguments (handles and flags as numbers) and the draw context
// when it was made.
struct DrawLogEntry {
  std::string operation;
  std::vector<double> args;
  DrawContextState context;
};

// Starts recording drawing calls (clearing earlier records); Take returns and clears.
void StartDrawLog();
void StopDrawLog();
std::vector<DrawLogEntry> TakeDrawLog();

// Premultiplied ARGB pixels, row by row; empty for a bad handle.
std::vector<uint32_t> ReadImagePixels(int handle);
std::vector<uint32_t> ReadBackScreenPixels();

// Puts pixels (premultiplied ARGB, row by row) into an image, for fixtures.
bool WriteImagePixels(int handle, const std::vector<uint32_t>& pixels);

// Back to a fresh drawing state: every image deleted, the default context, the back
// screen cleared to black.
void ResetGraphics();

}  // namespace platform::testing
