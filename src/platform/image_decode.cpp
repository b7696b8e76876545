/*
 * Chooses an image decoder by the data's leading bytes, and holds the size limit and alpha step
 * that the BMP decoder uses. HasImageSignature and DecodeImage share one lookup, so they agree on
 * what is recognised. A recognised signature promises no more than that, since the chosen decoder
 * can still fail.
 */
#include "platform/internal/image_codecs.h"

#include <cstring>

namespace platform::internal {

bool ImageSizeAllowed(int64_t width, int64_t height) {
  return width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide &&
         width * height <= kMaxImagePixels;
}

bool Premultiply(uint32_t* pixels, size_t count) {
  bool any_alpha = false;
  for (size_t i = 0; i < count; ++i) {
    uint32_t v = pixels[i];
    uint32_t a = v >> 24;
    if (a == 255) continue;
    any_alpha = true;
    // x * a / 255, rounded to nearest: the one rounding rule of all pixel arithmetic.
    auto mul = [a](uint32_t c) {
      // Divides by 255 without a division: c = 200, a = 128 gives t = 25728, then (25728 + 100) >>
      // 8 = 100.
      uint32_t t = c * a + 128;
      return (t + (t >> 8)) >> 8;
    };
    pixels[i] = (a << 24) | (mul((v >> 16) & 0xFF) << 16) | (mul((v >> 8) & 0xFF) << 8) |
                mul(v & 0xFF);
  }
  return any_alpha;
}

namespace {

using Decoder = bool (*)(const uint8_t*, size_t, DecodedImage*);

// The decoder for the bytes' signature; nullptr for none.
Decoder DecoderFor(const uint8_t* data, size_t size) {
  // Four bytes cover every comparison below except PNG's, which checks for its own eight.
  if (!data || size < 4) return nullptr;
  if (size >= 8 && std::memcmp(data, "\x89PNG\r\n\x1a\n", 8) == 0) return DecodePng;
  if (data[0] == 0xFF && data[1] == 0xD8) return DecodeJpeg;
  if (std::memcmp(data, "II*\0", 4) == 0 || std::memcmp(data, "MM\0*", 4) == 0) return DecodeTiff;
  if (data[0] == 'B' && data[1] == 'M') return DecodeBmp;
  return nullptr;
}

}  // namespace

bool HasImageSignature(const uint8_t* data, size_t size) { return DecoderFor(data, size) != nullptr; }

bool DecodeImage(const uint8_t* data, size_t size, DecodedImage* out) {
  const Decoder decoder = DecoderFor(data, size);
  return decoder != nullptr && decoder(data, size, out);
}

}  // namespace platform::internal
