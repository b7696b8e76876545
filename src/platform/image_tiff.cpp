// TIFF files through libtiff's RGBA reader, which also premultiplies any alpha.
#include <tiffio.h>

#include <cstring>

#include "platform/internal/image_codecs.h"
#include "platform/internal/shared_library.h"

namespace platform::internal {
namespace {

// The handle passed to the callbacks below. It borrows the caller's bytes and lives on
// DecodeTiff's stack until TIFFClose.
struct MemoryFile {
  const uint8_t* data;
  toff_t size;
  toff_t pos;
};

// Gives a short count at the end of the data: with size 100 and pos 90, a read of 20 copies 10 and
// the next returns 0. Seek may leave pos beyond size, so that is tested before the subtraction,
// which would wrap.
tmsize_t Read(thandle_t h, void* buf, tmsize_t n) {
  auto* f = static_cast<MemoryFile*>(h);
  if (n <= 0 || f->pos >= f->size) return 0;
  toff_t left = f->size - f->pos;
  toff_t take = static_cast<toff_t>(n) < left ? static_cast<toff_t>(n) : left;
  std::memcpy(buf, f->data + f->pos, take);
  f->pos += take;
  return static_cast<tmsize_t>(take);
}
tmsize_t Write(thandle_t, void*, tmsize_t) { return 0; }
// toff_t is unsigned, so a negative offset arrives as a huge value and the sum wraps to the right
// place: -4 from 100 gives 96. The position is not clamped; Read handles one past the end.
toff_t Seek(thandle_t h, toff_t off, int whence) {
  auto* f = static_cast<MemoryFile*>(h);
  toff_t base = whence == SEEK_CUR ? f->pos : whence == SEEK_END ? f->size : 0;
  f->pos = base + off;
  return f->pos;
}
// Nothing to release, as the bytes belong to the caller of DecodeTiff.
int Close(thandle_t) { return 0; }
toff_t Size(thandle_t h) { return static_cast<MemoryFile*>(h)->size; }
// Returning 0 says that mapping is not available, so libtiff uses Read.
int Map(thandle_t, void**, toff_t*) { return 0; }
void Unmap(thandle_t, void*, toff_t) {}

// Each member bears its function's exact name, so that BIND can use one word for both the member
// and the symbol. decltype takes the signatures from the header.
struct TiffLibrary {
  decltype(&::TIFFSetErrorHandler) TIFFSetErrorHandler;
  decltype(&::TIFFSetWarningHandler) TIFFSetWarningHandler;
  decltype(&::TIFFClientOpen) TIFFClientOpen;
  decltype(&::TIFFGetField) TIFFGetField;
  decltype(&::TIFFGetFieldDefaulted) TIFFGetFieldDefaulted;
  decltype(&::TIFFRGBAImageOK) TIFFRGBAImageOK;
  decltype(&::TIFFReadRGBAImageOriented) TIFFReadRGBAImageOriented;
  decltype(&::TIFFClose) TIFFClose;
};

// Opened with the first TIFF file; nullptr when the library or a function is missing.
const TiffLibrary* Tiff() {
  return BindOnce<TiffLibrary>("libtiff.so.6", [](const SharedLibrary& library, TiffLibrary& f) {
#define BIND(name) library.Bind(f.name, #name)
    return BIND(TIFFSetErrorHandler) && BIND(TIFFSetWarningHandler) && BIND(TIFFClientOpen) && BIND(TIFFGetField) &&
           BIND(TIFFGetFieldDefaulted) && BIND(TIFFRGBAImageOK) && BIND(TIFFReadRGBAImageOriented) && BIND(TIFFClose);
#undef BIND
  });
}

}  // namespace

bool DecodeTiff(const uint8_t* data, size_t size, DecodedImage* out) {
  const TiffLibrary* tiff = Tiff();
  if (!tiff) return false;
  // libtiff's handlers are process-wide; damaged files are reported by our result.
  tiff->TIFFSetErrorHandler(nullptr);
  tiff->TIFFSetWarningHandler(nullptr);
  MemoryFile file{data, static_cast<toff_t>(size), 0};
  // "r" opens for reading and "m" turns memory mapping off.
  TIFF* tif = tiff->TIFFClientOpen("memory", "rm", &file, Read, Write, Seek, Close, Size, Map, Unmap);
  if (!tif) return false;
  uint32_t width = 0, height = 0;
  uint16_t extra = 0;
  uint16_t* extra_types = nullptr;
  tiff->TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
  tiff->TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
  // The defaulted form gives a count of 0 when the file has no such tag.
  tiff->TIFFGetFieldDefaulted(tif, TIFFTAG_EXTRASAMPLES, &extra, &extra_types);
  char message[1024];
  // Both checks come before the pixel allocation. The text put into message is not used.
  if (!ImageSizeAllowed(width, height) || !tiff->TIFFRGBAImageOK(tif, message)) {
    tiff->TIFFClose(tif);
    return false;
  }
  DecodedImage result;
  result.width = static_cast<int>(width);
  result.height = static_cast<int>(height);
  result.pixels.assign(static_cast<size_t>(width) * height, 0);
  // Asks for the top row first, where libtiff's plain reader starts at the bottom. The final 0
  // lets it carry on past damaged parts instead of stopping at the first error.
  if (!tiff->TIFFReadRGBAImageOriented(tif, width, height, result.pixels.data(), ORIENTATION_TOPLEFT, 0)) {
    tiff->TIFFClose(tif);
    return false;
  }
  tiff->TIFFClose(tif);
  // libtiff packs R in the low byte; swap red and blue into ARGB.
  bool translucent = false;
  for (uint32_t& v : result.pixels) {
    // Alpha and green stay in place: 0x80112233 becomes 0x80332211.
    v = (v & 0xFF00FF00u) | ((v & 0xFF) << 16) | ((v >> 16) & 0xFF);
    if ((v >> 24) != 255) translucent = true;
  }
  // Extra samples count as alpha even if every pixel turns out opaque.
  result.has_alpha = extra > 0 || translucent;
  *out = std::move(result);
  return true;
}

}  // namespace platform::internal
