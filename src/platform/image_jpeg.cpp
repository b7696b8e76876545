// JPEG files through libjpeg: reading (grey, colour and CMYK) and writing.
#include <cstdio>
// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

#include <csetjmp>
#include <string>

#include "platform/internal/file_writing.h"
#include "platform/internal/image_codecs.h"

namespace platform::internal {
namespace {

// OnError casts the jpeg_error_mgr pointer back to this struct, so base has to stay the first
// member.
struct ErrorManager {
  jpeg_error_mgr base;
  jmp_buf jump;
};

// libjpeg requires that error_exit does not return. The jump lands at the setjmp of the running
// DecodeJpeg or WriteJpeg, which then cleans up and returns false.
void OnError(j_common_ptr info) { longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1); }
// Replaces libjpeg's default, which prints warnings to stderr.
void OnMessage(j_common_ptr) {}

// Gives an opaque ARGB pixel, with C, M and Y turned into R, G and B. Inverted bytes C = 200 and K
// = 128 give red (200 * 128 + 127) / 255 = 100; a plain file stores the same colour as 55 and 127.
uint32_t FromCmyk(const uint8_t* p, bool inverted) {
  // Adobe files store CMYK inverted; the product with K then gives each colour.
  auto part = [&](int i) {
    int c = inverted ? p[i] : 255 - p[i];
    int k = inverted ? p[3] : 255 - p[3];
    // Adding 127 rounds to the nearest value instead of down.
    return static_cast<uint32_t>((c * k + 127) / 255);
  };
  return 0xFF000000u | (part(0) << 16) | (part(1) << 8) | part(2);
}

}  // namespace

// Writes *out only on success; a libjpeg error at any step gives false and leaves it alone.
bool DecodeJpeg(const uint8_t* data, size_t size, DecodedImage* out) {
  jpeg_decompress_struct info{};
  ErrorManager err;
  info.err = jpeg_std_error(&err.base);
  err.base.error_exit = OnError;
  err.base.output_message = OnMessage;
  DecodedImage result;
  std::vector<uint8_t> row;
  // Has to be set before the first libjpeg call that can fail, since OnError jumps here. The
  // zeroed info makes the destroy harmless even if creation itself failed.
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
  // The header alone gives the size, so an image that is too large is refused before its pixels
  // are allocated.
  if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK ||
      !ImageSizeAllowed(info.image_width, info.image_height)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  // libjpeg turns YCCK into CMYK but not CMYK into RGB, so both kinds go through FromCmyk. For the
  // others, bytes in B, G, R, A order read as ARGB words on a little-endian machine.
  bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
  info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
  jpeg_start_decompress(&info);
  result.width = static_cast<int>(info.output_width);
  result.height = static_cast<int>(info.output_height);
  // Opaque black is what remains in rows that are never read.
  result.pixels.assign(static_cast<size_t>(result.width) * result.height, 0xFF000000u);
  if (cmyk) row.resize(static_cast<size_t>(result.width) * 4);
  while (info.output_scanline < info.output_height) {
    // Taken before the read, because jpeg_read_scanlines advances output_scanline.
    uint32_t* dst = result.pixels.data() + static_cast<size_t>(info.output_scanline) * result.width;
    JSAMPROW line = cmyk ? row.data() : reinterpret_cast<JSAMPROW>(dst);
    if (jpeg_read_scanlines(&info, &line, 1) != 1) break;
    if (cmyk) {
      for (int x = 0; x < result.width; ++x) dst[x] = FromCmyk(&row[x * 4], info.saw_Adobe_marker);
    }
  }
  // A file cut short keeps the rows read so far, as viewers show them.
  jpeg_abort_decompress(&info);
  jpeg_destroy_decompress(&info);
  *out = std::move(result);
  return true;
}

// The stride counts pixels, not bytes. Alpha is dropped and the colour values are written as they
// stand.
bool WriteJpeg(std::string_view path, const uint32_t* argb, int width, int height, int stride,
               int quality) {
  if (!argb || width <= 0 || height <= 0) return false;
  FILE* f = OpenStreamForWriting(std::string(path));
  if (!f) return false;
  jpeg_compress_struct info{};
  ErrorManager err;
  info.err = jpeg_std_error(&err.base);
  err.base.error_exit = OnError;
  err.base.output_message = OnMessage;
  std::vector<uint8_t> row(static_cast<size_t>(width) * 3);
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&info);
    std::fclose(f);
    return false;
  }
  jpeg_create_compress(&info);
  jpeg_stdio_dest(&info, f);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  // The defaults depend on in_color_space, so that is set first; they also reset the quality, so
  // jpeg_set_quality comes after.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  for (int y = 0; y < height; ++y) {
    const uint32_t* src = argb + static_cast<size_t>(y) * stride;
    for (int x = 0; x < width; ++x) {
      row[x * 3 + 0] = static_cast<uint8_t>(src[x] >> 16);
      row[x * 3 + 1] = static_cast<uint8_t>(src[x] >> 8);
      row[x * 3 + 2] = static_cast<uint8_t>(src[x]);
    }
    JSAMPROW line = row.data();
    jpeg_write_scanlines(&info, &line, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  // Closing flushes the last buffered bytes, so a write error may show up only here.
  return std::fclose(f) == 0;
}

}  // namespace platform::internal
