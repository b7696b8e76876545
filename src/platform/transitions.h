#pragma once
// Pattern images and drawing through them, for screen transitions.
//
// A pattern image is an ordinary image handle (delete it with DeleteImage) whose pixels
// are grey values. Drawing an image through a pattern with a threshold 0..255 shows
// the image where the pattern is brighter than the threshold: at 0 everywhere, at 255
// nowhere, and as the threshold rises the image gives way at dark pattern pixels first.
// The range (1..255) is the width of the soft band between shown and gone.

#include <cstddef>
#include <string_view>

namespace platform {

// An image file (through the installed file source) made into grey values: a handle, or
// -1 on failure.
int LoadPatternImage(std::string_view path);
int CreatePatternImageFromMemory(const void* data, size_t size);

// Draws `image` with its top-left at (x, y) through `pattern`, which is stretched over
// the image when their sizes differ, with the draw context's blend, brightness and
// mask. 0, or -1 for a bad handle.
int DrawImageThroughPattern(int x, int y, int image, int pattern, int threshold, int range, bool transparent);

}  // namespace platform
