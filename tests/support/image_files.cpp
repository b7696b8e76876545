/*
 * Encodes pixels, given row by row as 32-bit values with alpha in the top byte, as complete PNG,
 * BMP, TIFF or JPEG files held in a string. PNG and JPEG go through libpng and libjpeg, while BMP
 * and TIFF are laid out byte by byte with Append. The pixel vector must hold width times height
 * values, since its size is not checked.
 */
#include "support/image_files.h"

#include <png.h>

#include <cstdio>
#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <map>

namespace test_support {
namespace {

// Writes the lowest `bytes` bytes, least significant first: 0x1234 in 4 bytes becomes 34 12 00 00.
void Append(std::string* out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out->push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

uint8_t R(uint32_t v) { return (v >> 16) & 0xFF; }
uint8_t G(uint32_t v) { return (v >> 8) & 0xFF; }
uint8_t B(uint32_t v) { return v & 0xFF; }
uint8_t A(uint32_t v) { return v >> 24; }

void PngWrite(png_structp png, png_bytep data, png_size_t length) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<char*>(data), length);
}
// Must exist although it does nothing: given null, libpng would use its own flush, which takes the
// io pointer for a FILE, and here it is a string.
void PngFlush(png_structp) {}

}  // namespace

std::string PngFile(const std::vector<uint32_t>& argb, int width, int height, PngKind kind) {
  std::string out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports errors by jumping back to this point; the caller then gets an empty string.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(png, &out, PngWrite, PngFlush);
  int color_type = kind == PngKind::kRgb       ? PNG_COLOR_TYPE_RGB
                   : kind == PngKind::kPalette ? PNG_COLOR_TYPE_PALETTE
                   : kind == PngKind::kGray    ? PNG_COLOR_TYPE_GRAY
                                               : PNG_COLOR_TYPE_RGB_ALPHA;
  int depth = kind == PngKind::kRgba16 ? 16 : 8;
  png_set_IHDR(png, info, width, height, depth, color_type, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  std::map<uint32_t, int> index;
  if (kind == PngKind::kPalette) {
    std::vector<png_color> colors;
    std::vector<png_byte> alphas;
    for (uint32_t v : argb) {
      // Colours are numbered in order of first appearance, and the same colour with another alpha
      // is a separate entry. Those past the 256th are left out and written as index 0 below.
      if (index.count(v) || index.size() >= 256) continue;
      index[v] = static_cast<int>(colors.size());
      colors.push_back(png_color{R(v), G(v), B(v)});
      alphas.push_back(A(v));
    }
    png_set_PLTE(png, info, colors.data(), static_cast<int>(colors.size()));
    // Transparency is written only when some entry needs it, and must be set before
    // png_write_info.
    if (std::any_of(alphas.begin(), alphas.end(), [](png_byte a) { return a != 255; }))
      png_set_tRNS(png, info, alphas.data(), static_cast<int>(alphas.size()), nullptr);
  }
  png_write_info(png, info);
  // Eight bytes a pixel fit the largest kind, 16-bit RGBA; the others use only the front of the
  // row.
  std::vector<uint8_t> row(static_cast<size_t>(width) * 8);
  for (int y = 0; y < height; ++y) {
    size_t n = 0;
    for (int x = 0; x < width; ++x) {
      uint32_t v = argb[static_cast<size_t>(y) * width + x];
      switch (kind) {
        case PngKind::kRgba: for (uint8_t c : {R(v), G(v), B(v), A(v)}) row[n++] = c; break;
        case PngKind::kRgb: for (uint8_t c : {R(v), G(v), B(v)}) row[n++] = c; break;
        case PngKind::kPalette: row[n++] = static_cast<uint8_t>(index.count(v) ? index[v] : 0); break;
        // Gray is the green channel alone, not a weighted mix.
        case PngKind::kGray: row[n++] = G(v); break;
        case PngKind::kRgba16:
          // Doubling the byte scales 8 bits to 16 exactly, 0xFF to 0xFFFF, and makes the byte
          // order irrelevant.
          for (uint8_t c : {R(v), G(v), B(v), A(v)}) { row[n++] = c; row[n++] = c; }
          break;
      }
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

std::string BmpFile(const std::vector<uint32_t>& argb, int width, int height, int bits,
                    bool top_down, bool with_alpha) {
  std::vector<uint32_t> palette;
  if (bits <= 8) {
    for (uint32_t v : argb)
      if (std::find(palette.begin(), palette.end(), v) == palette.end() &&
          palette.size() < (1u << bits))
        palette.push_back(v);
  }
  // Alpha needs the longer header, whose channel masks say where it lies; otherwise the plain
  // 40-byte header is used.
  bool fields = bits == 32 && with_alpha;
  uint32_t info_size = fields ? 108 : 40;
  // Rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits take 15 bytes and are stored in
  // 16.
  size_t row_bytes = ((static_cast<size_t>(width) * bits + 31) / 32) * 4;
  uint32_t pixel_offset = 14 + info_size + static_cast<uint32_t>(palette.size()) * 4;
  std::string out = "BM";
  Append(&out, pixel_offset + static_cast<uint32_t>(row_bytes * height), 4);
  Append(&out, 0, 4);
  Append(&out, pixel_offset, 4);
  Append(&out, info_size, 4);
  Append(&out, static_cast<uint32_t>(width), 4);
  // A negative height marks rows stored from the top down.
  Append(&out, static_cast<uint32_t>(top_down ? -height : height), 4);
  Append(&out, 1, 2);
  Append(&out, static_cast<uint32_t>(bits), 2);
  Append(&out, fields ? 3 : 0, 4);
  Append(&out, static_cast<uint32_t>(row_bytes * height), 4);
  Append(&out, 2835, 4);
  Append(&out, 2835, 4);
  Append(&out, static_cast<uint32_t>(palette.size()), 4);
  Append(&out, 0, 4);
  if (fields) {
    for (uint32_t mask : {0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u}) Append(&out, mask, 4);
    // The 40 common bytes and 16 bytes of masks make 56; zeros fill the header up to its declared
    // 108.
    out.append(108 - 56, '\0');
  }
  for (uint32_t v : palette) Append(&out, v & 0xFFFFFF, 4);
  for (int r = 0; r < height; ++r) {
    int y = top_down ? r : height - 1 - r;
    std::string row(row_bytes, '\0');
    for (int x = 0; x < width; ++x) {
      uint32_t v = argb[static_cast<size_t>(y) * width + x];
      if (bits <= 8) {
        uint32_t i = static_cast<uint32_t>(std::find(palette.begin(), palette.end(), v) - palette.begin());
        // A colour that found no room in the palette falls back to the first entry.
        if (i >= palette.size()) i = 0;
        int per_byte = 8 / bits;
        // The leftmost pixel takes the highest bits: at 4 bits, pixel 0 is shifted by 4 and pixel
        // 1 by 0.
        row[x / per_byte] = static_cast<char>(row[x / per_byte] | (i << (8 - bits * (x % per_byte + 1))));
      } else if (bits == 16) {
        // Five bits per channel with the top bit clear; pure red becomes 0x7C00.
        uint32_t p = ((R(v) >> 3) << 10) | ((G(v) >> 3) << 5) | (B(v) >> 3);
        row[x * 2] = static_cast<char>(p & 0xFF);
        row[x * 2 + 1] = static_cast<char>(p >> 8);
      } else {
        int bpp = bits / 8;
        row[x * bpp] = static_cast<char>(B(v));
        row[x * bpp + 1] = static_cast<char>(G(v));
        row[x * bpp + 2] = static_cast<char>(R(v));
        if (bpp == 4) row[x * bpp + 3] = static_cast<char>(with_alpha ? A(v) : 0);
      }
    }
    out += row;
  }
  return out;
}

std::string TiffFile(const std::vector<uint32_t>& argb, int width, int height, bool with_alpha) {
  // Little-endian, one strip, the pixel data right after the header, then the directory.
  int samples = with_alpha ? 4 : 3;
  uint32_t data_size = static_cast<uint32_t>(width) * height * samples;
  std::string out = "II";
  Append(&out, 42, 2);
  // The sample sizes do not fit an entry's 4-byte value, so they stand between pixels and
  // directory. A 2x2 image with alpha has 16 data bytes, sizes at 24 and the directory at 32.
  uint32_t bits_offset = 8 + data_size;
  uint32_t ifd_offset = bits_offset + samples * 2;
  Append(&out, ifd_offset, 4);
  for (uint32_t v : argb) {
    for (uint8_t c : {R(v), G(v), B(v)}) out.push_back(static_cast<char>(c));
    if (with_alpha) out.push_back(static_cast<char>(A(v)));
  }
  for (int i = 0; i < samples; ++i) Append(&out, 8, 2);
  struct Entry { uint16_t tag, type; uint32_t count, value; };
  // TIFF wants entries in ascending tag order, so the alpha entry can only be added at the end.
  std::vector<Entry> entries = {
      {256, 4, 1, static_cast<uint32_t>(width)},
      {257, 4, 1, static_cast<uint32_t>(height)},
      {258, 3, static_cast<uint32_t>(samples), bits_offset},
      {259, 3, 1, 1},
      {262, 3, 1, 2},
      {273, 4, 1, 8},
      {277, 3, 1, static_cast<uint32_t>(samples)},
      {278, 4, 1, static_cast<uint32_t>(height)},
      {279, 4, 1, data_size},
      {284, 3, 1, 1},
  };
  if (with_alpha) entries.push_back({338, 3, 1, 2});
  Append(&out, static_cast<uint32_t>(entries.size()), 2);
  for (const Entry& e : entries) {
    Append(&out, e.tag, 2);
    Append(&out, e.type, 2);
    Append(&out, e.count, 4);
    Append(&out, e.value, 4);
  }
  // A zero offset says that no further directory follows.
  Append(&out, 0, 4);
  return out;
}

std::string JpegFile(const std::vector<uint32_t>& argb, int width, int height, int quality) {
  jpeg_compress_struct info{};
  jpeg_error_mgr err;
  // The standard handler ends the program on a libjpeg error, so no failure is returned to the
  // caller.
  info.err = jpeg_std_error(&err);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // With a null buffer libjpeg allocates the memory itself and leaves freeing it to the caller;
  // buffer and size are final only after jpeg_finish_compress.
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  // The defaults depend on the input colour space, so that has to be set first.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  std::vector<uint8_t> row(static_cast<size_t>(width) * 3);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint32_t v = argb[static_cast<size_t>(y) * width + x];
      row[x * 3] = R(v);
      row[x * 3 + 1] = G(v);
      row[x * 3 + 2] = B(v);
    }
    JSAMPROW line = row.data();
    jpeg_write_scanlines(&info, &line, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::string out(reinterpret_cast<char*>(buffer), size);
  std::free(buffer);
  return out;
}

}  // namespace test_support
