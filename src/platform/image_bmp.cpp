// A small reader of uncompressed BMP files: 1, 4 and 8 bits with a palette, 16, 24 and
// 32 bits, with or without bit-field masks, bottom-up or top-down. Run-length
// compressed files are refused.
#include <cstring>

#include "platform/internal/image_codecs.h"

namespace platform::internal {
namespace {

constexpr uint32_t kCompressionRgb = 0;
constexpr uint32_t kCompressionBitFields = 3;
constexpr size_t kFileHeaderSize = 14;

uint32_t U16(const uint8_t* p) { return p[0] | (p[1] << 8); }
uint32_t U32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }

// Where a channel's mask puts it in a pixel, found once per image: searching the mask
// again at every pixel was most of a decode's time.
struct ChannelField {
  int shift = 0;
  uint32_t bits = 0;  // the mask moved down to bit 0; 0 for no channel
};

// The shift stops at the lowest set bit, so a zero mask must leave first or the loop would never
// end. 0x7C00 gives shift 10 and bits 31.
ChannelField FieldOf(uint32_t mask) {
  if (mask == 0) return {};
  int shift = 0;
  while (!((mask >> shift) & 1)) ++shift;
  return {shift, mask >> shift};
}

// Scales the channel's bits in `v` to 0..255.
uint32_t Channel(uint32_t v, const ChannelField& field) {
  if (field.bits == 0) return 0;
  // Rounds to nearest by adding half the divisor: 16 in a 5-bit channel gives (16 * 255 + 15) / 31
  // = 132. The 64-bit product leaves room for masks up to 32 bits wide.
  const uint32_t value = (v >> field.shift) & field.bits;
  return static_cast<uint32_t>((static_cast<uint64_t>(value) * 255 + field.bits / 2) / field.bits);
}

struct Header {
  int64_t width = 0, height = 0;
  bool top_down = false;
  int bits = 0;
  uint32_t compression = kCompressionRgb;
  uint32_t masks[4] = {0, 0, 0, 0};  // red, green, blue, alpha
  size_t palette_offset = 0, palette_entry = 4, palette_count = 0;
};

bool ReadHeader(const uint8_t* data, size_t size, Header* h) {
  // 26 bytes cover the file header and the shortest info header, so the size field and every core
  // field can be read.
  if (size < kFileHeaderSize + 12) return false;
  uint32_t info_size = U32(data + 14);
  // The info header must lie wholly inside the data; the reads below rely on this.
  if (info_size < 12 || info_size > size - kFileHeaderSize) return false;
  const uint8_t* info = data + kFileHeaderSize;
  if (info_size == 12) {  // the old core header
    h->width = U16(info + 4);
    h->height = static_cast<int16_t>(U16(info + 6));
    h->bits = static_cast<int>(U16(info + 10));
    h->palette_entry = 3;
  } else {
    if (info_size < 40) return false;
    h->width = static_cast<int32_t>(U32(info + 4));
    h->height = static_cast<int32_t>(U32(info + 8));
    h->bits = static_cast<int>(U16(info + 14));
    h->compression = U32(info + 16);
    h->palette_count = U32(info + 32);
    if (h->compression == kCompressionBitFields) {
      // The masks follow a 40-byte header, or sit inside a longer one.
      if (size < kFileHeaderSize + 40 + 12) return false;
      // Both layouts put the colour masks at offset 40, so one read serves them.
      for (int i = 0; i < 3; ++i) h->masks[i] = U32(info + 40 + i * 4);
      // The alpha mask ends at byte 56 of the info header; a shorter header has none and the mask
      // stays 0.
      if (info_size >= 56) h->masks[3] = U32(info + 52);
    }
  }
  // A negative height marks rows stored top first. The 64-bit field can hold the negation of even
  // the lowest 32-bit value.
  if (h->height < 0) {
    h->top_down = true;
    h->height = -h->height;
  }
  h->palette_offset = kFileHeaderSize + info_size +
                      (info_size == 40 && h->compression == kCompressionBitFields ? 12 : 0);
  return true;
}

// Masks read from the file are kept; otherwise 16-bit pixels are 5-5-5. The zero alpha mask makes
// DecodeBmp treat each pixel as opaque.
void DefaultMasks(Header* h) {
  if (h->compression == kCompressionBitFields) return;
  if (h->bits == 16) {
    h->masks[0] = 0x7C00; h->masks[1] = 0x03E0; h->masks[2] = 0x001F;
  } else {
    // 32-bit files without bit fields leave the fourth byte unused.
    h->masks[0] = 0xFF0000; h->masks[1] = 0xFF00; h->masks[2] = 0xFF;
  }
  h->masks[3] = 0;
}

}  // namespace

bool DecodeBmp(const uint8_t* data, size_t size, DecodedImage* out) {
  Header h;
  if (!ReadHeader(data, size, &h)) return false;
  // Comes before the row arithmetic and the allocation, which both use these sizes.
  if (!ImageSizeAllowed(h.width, h.height)) return false;
  bool paletted = h.bits == 1 || h.bits == 4 || h.bits == 8;
  bool direct = h.bits == 16 || h.bits == 24 || h.bits == 32;
  if (!paletted && !direct) return false;
  if (h.compression != kCompressionRgb &&
      !(h.compression == kCompressionBitFields && (h.bits == 16 || h.bits == 32)))
    return false;
  DefaultMasks(&h);

  uint32_t palette[256];
  // Entries the file doesn't supply stay opaque black, so an index past a short or cut-off palette
  // still finds a colour.
  std::fill(std::begin(palette), std::end(palette), 0xFF000000u);
  if (paletted) {
    // A count of zero or one too large for the depth means the full 2^bits entries, at most 256,
    // which the array holds.
    size_t count = h.palette_count == 0 || h.palette_count > (1u << h.bits) ? (1u << h.bits)
                                                                             : h.palette_count;
    for (size_t i = 0; i < count; ++i) {
      size_t at = h.palette_offset + i * h.palette_entry;
      if (at + 3 > size) break;
      palette[i] = 0xFF000000u | (data[at + 2] << 16) | (data[at + 1] << 8) | data[at];
    }
  }

  size_t pixel_offset = U32(data + 10);
  // Rows are padded to whole 4-byte units: 5 pixels of 24 bits take 15 bytes and occupy 16.
  size_t row_bytes = ((static_cast<size_t>(h.width) * h.bits + 31) / 32) * 4;
  // The offset is tested first so that the subtraction cannot wrap; together the tests keep every
  // row read below inside the data.
  if (pixel_offset > size || row_bytes * static_cast<size_t>(h.height) > size - pixel_offset)
    return false;

  DecodedImage result;
  result.width = static_cast<int>(h.width);
  result.height = static_cast<int>(h.height);
  result.pixels.resize(static_cast<size_t>(h.width) * h.height);
  const ChannelField red = FieldOf(h.masks[0]), green = FieldOf(h.masks[1]), blue = FieldOf(h.masks[2]),
                     alpha = FieldOf(h.masks[3]);
  for (int y = 0; y < result.height; ++y) {
    // Bottom-up files store the last row first, so output row 0 comes from stored row height - 1.
    const uint8_t* row = data + pixel_offset + row_bytes * (h.top_down ? y : result.height - 1 - y);
    uint32_t* dst = result.pixels.data() + static_cast<size_t>(y) * result.width;
    for (int x = 0; x < result.width; ++x) {
      if (paletted) {
        int per_byte = 8 / h.bits;
        uint32_t byte = row[x / per_byte];
        // The leftmost pixel sits in the highest bits: at 4 bits, x = 0 shifts by 4 and x = 1 by
        // 0.
        int shift = 8 - h.bits * (x % per_byte + 1);
        dst[x] = palette[(byte >> shift) & ((1u << h.bits) - 1)];
        continue;
      }
      uint32_t v = h.bits == 16 ? U16(row + x * 2)
                   : h.bits == 24 ? (row[x * 3] | (row[x * 3 + 1] << 8) | (row[x * 3 + 2] << 16))
                                  : U32(row + x * 4);
      // Channel would return 0 for a missing mask, which here would mean fully transparent.
      uint32_t a = alpha.bits ? Channel(v, alpha) : 255;
      dst[x] = (a << 24) | (Channel(v, red) << 16) | (Channel(v, green) << 8) | Channel(v, blue);
    }
  }
  // The caller's image is assigned only after everything has succeeded; a failed decode leaves it
  // untouched.
  result.has_alpha = Premultiply(result.pixels.data(), result.pixels.size());
  *out = std::move(result);
  return true;
}

}  // namespace platform::internal
