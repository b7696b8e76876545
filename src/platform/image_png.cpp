// PNG files through libpng: palette, grey, 16-bit and transparency chunks all come out
// as 8-bit ARGB.
#include <png.h>

#include <csetjmp>
#include <cstring>

#include "platform/internal/image_codecs.h"

namespace platform::internal {
namespace {

// The encoded file and the read position; pos never passes size.
struct MemoryReader {
  const uint8_t* data;
  size_t size;
  size_t pos;
};

// Comparing with the bytes left, not with pos + length, cannot overflow. png_error does not
// return, so a short file never reaches the copy.
void ReadFromMemory(png_structp png, png_bytep out, png_size_t length) {
  auto* r = static_cast<MemoryReader*>(png_get_io_ptr(png));
  if (length > r->size - r->pos) png_error(png, "truncated");
  std::memcpy(out, r->data + r->pos, length);
  r->pos += length;
}

void Quiet(png_structp, png_const_charp) {}

// libpng's error function must not return; this one jumps to the setjmp in DecodePng without
// printing.
void Fail(png_structp png, png_const_charp) { png_longjmp(png, 1); }

}  // namespace

bool DecodePng(const uint8_t* data, size_t size, DecodedImage* out) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, Fail, Quiet);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return false;
  }
  MemoryReader reader{data, size, 0};
  // Kept outside the jump so longjmp cannot leave it half-destroyed.
  DecodedImage result;
  std::vector<png_bytep> rows;
  // Errors from libpng and the png_error calls below all end here, so the structures are freed in
  // one place.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  // Set before png_read_info, so that libpng applies the limits while it parses the header and
  // chunks.
  png_set_user_limits(png, kMaxImageSide, kMaxImageSide);
  png_set_chunk_malloc_max(png, 8 * 1024 * 1024);
  png_set_read_fn(png, &reader, ReadFromMemory);
  png_read_info(png, info);
  png_uint_32 width = 0, height = 0;
  int depth = 0, color_type = 0;
  png_get_IHDR(png, info, &width, &height, &depth, &color_type, nullptr, nullptr, nullptr);
  if (!ImageSizeAllowed(width, height)) png_error(png, "size");
  // Asked before the transforms below change what info describes.
  bool has_alpha = (color_type & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, info, PNG_INFO_tRNS);
  // Palette becomes RGB, small grey depths become 8 bits and tRNS becomes an alpha channel.
  png_set_expand(png);
  png_set_scale_16(png);
  png_set_gray_to_rgb(png);
  png_set_bgr(png);
  // Adds 255 only where there is no alpha channel yet. With the BGR order each pixel is B, G, R, A
  // in memory, an ARGB word on little-endian machines.
  png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  // Each row pointer below has room for exactly width * 4 bytes; any other layout would write
  // outside its row.
  if (png_get_rowbytes(png, info) != static_cast<size_t>(width) * 4) png_error(png, "layout");
  result.width = static_cast<int>(width);
  result.height = static_cast<int>(height);
  result.pixels.assign(static_cast<size_t>(width) * height, 0);
  rows.resize(height);
  for (png_uint_32 y = 0; y < height; ++y)
    rows[y] = reinterpret_cast<png_bytep>(result.pixels.data() + static_cast<size_t>(y) * width);
  png_read_image(png, rows.data());
  png_destroy_read_struct(&png, &info, nullptr);
  // Has to wait for the whole image, since interlaced files fill the rows over several passes.
  bool translucent = Premultiply(result.pixels.data(), result.pixels.size());
  result.has_alpha = has_alpha || translucent;
  *out = std::move(result);
  return true;
}

}  // namespace platform::internal
