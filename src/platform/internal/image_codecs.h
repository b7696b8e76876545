#pragma once
// Decoders of image files and the JPEG writer.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace platform::internal {

// Larger images are refused before any pixel memory is taken, so a damaged or hostile
// header cannot ask for gigabytes.
inline constexpr int kMaxImageSide = 16384;
inline constexpr int64_t kMaxImagePixels = 64ll * 1024 * 1024;
bool ImageSizeAllowed(int64_t width, int64_t height);

struct DecodedImage {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;  // premultiplied ARGB, stride = width
  bool has_alpha = false;
};

// True when the bytes begin with the signature of a supported format, which takes at
// most the first kImageSignatureBytes.
inline constexpr size_t kImageSignatureBytes = 8;
bool HasImageSignature(const uint8_t* data, size_t size);
// Any supported format, chosen by its signature.
bool DecodeImage(const uint8_t* data, size_t size, DecodedImage* out);
bool DecodePng(const uint8_t* data, size_t size, DecodedImage* out);
bool DecodeJpeg(const uint8_t* data, size_t size, DecodedImage* out);
bool DecodeTiff(const uint8_t* data, size_t size, DecodedImage* out);
bool DecodeBmp(const uint8_t* data, size_t size, DecodedImage* out);

// Premultiplies straight-alpha ARGB in place; true when any pixel is not opaque.
bool Premultiply(uint32_t* pixels, size_t count);

// Writes premultiplied ARGB as a JPEG (colours as they are drawn over black).
bool WriteJpeg(std::string_view path, const uint32_t* argb, int width, int height, int stride,
               int quality);

}  // namespace platform::internal
