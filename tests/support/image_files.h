#pragma once
// Writers of image files for tests: PNG, BMP, TIFF and JPEG bytes from straight
// (not premultiplied) ARGB pixels, row by row.

#include <cstdint>
#include <string>
#include <vector>

namespace test_support {

enum class PngKind {
  kRgba,          // 8-bit colour with alpha
  kRgb,           // 8-bit colour, no alpha
  kPalette,       // palette (at most 256 colours) with a transparency chunk when needed
  kGray,          // 8-bit grey (the green channel)
  kRgba16,        // 16-bit colour with alpha
};
std::string PngFile(const std::vector<uint32_t>& argb, int width, int height,
                    PngKind kind = PngKind::kRgba);

// bits: 1, 4 or 8 (palette of the distinct colours), 16 (5-5-5), 24, or 32 (with an
// alpha bit field when with_alpha).
std::string BmpFile(const std::vector<uint32_t>& argb, int width, int height, int bits,
                    bool top_down = false, bool with_alpha = false);

// Uncompressed RGB or RGBA (unassociated alpha) in one strip.
std::string TiffFile(const std::vector<uint32_t>& argb, int width, int height, bool with_alpha);

std::string JpegFile(const std::vector<uint32_t>& argb, int width, int height, int quality = 95);

}  // namespace test_support
