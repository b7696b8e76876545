// The mask screen, the mask images and the coverage they give the renderer.

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/file_source.h"
#include "platform/handle_table.h"
#include "platform/internal/graphics_internal.h"
#include "platform/internal/image_codecs.h"
#include "platform/masks.h"
#include "platform/system.h"

namespace platform {
namespace internal {
namespace {

// A pixel whose straight grey value over black reaches this is open.
constexpr int kOpenThreshold = 128;

// Values lie row by row, width to a row, so pixel (x, y) is at y * width + x.
struct MaskImage {
  int width = 0, height = 0;
  std::vector<uint8_t> values;  // kMaskOpen or kMaskBlocked
};

// Without a mask screen values is empty, so exists must be checked before any pixel is indexed.
struct MaskScreen {
  bool exists = false;
  int width = 0, height = 0;
  std::vector<uint8_t> values;
};

MaskScreen& Screen() {
  static MaskScreen screen;
  return screen;
}

HandleTable<MaskImage>& Masks() {
  static HandleTable<MaskImage> masks;
  return masks;
}

// Fills w * h bytes without padding: 0 where drawing is blocked, 255 elsewhere. The area may hang
// over the mask screen's edges: with x = -2 the first two columns are outside and get 255. Without
// a mask screen it returns false and leaves the buffer untouched, which matters because
// DeleteMaskScreen does not remove the hook.
bool Coverage(int /*target*/, int x, int y, int w, int h, uint8_t* coverage) {
  const MaskScreen& s = Screen();
  if (!s.exists) return false;
  for (int r = 0; r < h; ++r) {
    uint8_t* row = coverage + static_cast<size_t>(r) * w;
    int sy = y + r;
    for (int c = 0; c < w; ++c) {
      int sx = x + c;
      bool inside = sx >= 0 && sy >= 0 && sx < s.width && sy < s.height;
      // The test inside comes first and guards the index; the whole && expression is the condition
      // of the ?:.
      row[c] = inside && s.values[static_cast<size_t>(sy) * s.width + sx] != kMaskOpen ? 0 : 255;
    }
  }
  return true;
}

std::unique_ptr<MaskImage> MaskFromDecoded(const DecodedImage& image) {
  auto mask = std::make_unique<MaskImage>();
  mask->width = image.width;
  mask->height = image.height;
  mask->values.resize(image.pixels.size());
  for (size_t i = 0; i < image.pixels.size(); ++i) {
    uint32_t p = image.pixels[i];  // premultiplied: the colour as seen over black
    // The weights add up to 1000, so grey stays within 0..255. Opaque pure green gives 255 * 587 /
    // 1000 = 149 and is open; pure red gives 76 and is blocked.
    int grey = (static_cast<int>((p >> 16) & 0xFF) * 299 + static_cast<int>((p >> 8) & 0xFF) * 587 +
                static_cast<int>(p & 0xFF) * 114) /
               1000;
    mask->values[i] = grey >= kOpenThreshold ? kMaskOpen : kMaskBlocked;
  }
  return mask;
}

}  // namespace
}  // namespace internal

using internal::Screen;

int CreateMaskScreen() {
  int w = ScreenWidth(), h = ScreenHeight();
  // Checked before anything changes, so a failed call keeps an existing mask screen as it was.
  if (w <= 0 || h <= 0) return -1;
  internal::MaskScreen& s = Screen();
  s.exists = true;
  s.width = w;
  s.height = h;
  s.values.assign(static_cast<size_t>(w) * h, kMaskOpen);
  internal::SetMaskCoverageHook(internal::Coverage);
  return 0;
}

int DeleteMaskScreen() {
  internal::MaskScreen& s = Screen();
  if (!s.exists) return -1;
  // A fresh value clears exists and drops the pixels together; Coverage then reports that there is
  // no mask.
  s = internal::MaskScreen();
  return 0;
}

bool MaskScreenExists() { return Screen().exists; }

int FillMaskScreen(int value) {
  internal::MaskScreen& s = Screen();
  if (!s.exists) return -1;
  // Any value but 0 is stored as kMaskBlocked, because DrawMask combines bits and relies on values
  // being only 0 or 1.
  std::fill(s.values.begin(), s.values.end(), value == 0 ? kMaskOpen : kMaskBlocked);
  return 0;
}

uint8_t MaskScreenValue(int x, int y) {
  const internal::MaskScreen& s = Screen();
  if (!s.exists || x < 0 || y < 0 || x >= s.width || y >= s.height) return kMaskOpen;
  return s.values[static_cast<size_t>(y) * s.width + x];
}

int CreateMaskFromMemory(const void* data, size_t size) {
  internal::DecodedImage image;
  if (!data || !internal::DecodeImage(static_cast<const uint8_t*>(data), size, &image)) return -1;
  return internal::Masks().Add(internal::MaskFromDecoded(image));
}

int LoadMask(std::string_view path) {
  std::vector<uint8_t> bytes;
  if (path.empty() || !CurrentFileSource().ReadWhole(path, &bytes)) return -1;
  // An empty file can give a null data(), which CreateMaskFromMemory answers with -1.
  return CreateMaskFromMemory(bytes.data(), bytes.size());
}

// Either pointer may be null if that side is not wanted; a bad handle leaves both untouched.
int GetMaskSize(int handle, int* width, int* height) {
  const internal::MaskImage* mask = internal::Masks().Get(handle);
  if (!mask) return -1;
  if (width) *width = mask->width;
  if (height) *height = mask->height;
  return 0;
}

int DrawMask(int x, int y, int handle, int mode) {
  const internal::MaskImage* mask = internal::Masks().Get(handle);
  internal::MaskScreen& s = Screen();
  if (!mask || !s.exists || (mode != kMaskAnd && mode != kMaskOr)) return -1;
  // Only the part that overlaps the mask screen is combined; positions far outside it
  // (games pass -9998) must not overflow.
  int64_t x1 = std::max<int64_t>(x, 0), y1 = std::max<int64_t>(y, 0);
  // The sum is made in 64 bits. A mask 640 wide at x = -9998 ends at -9358, left of x1 = 0, so the
  // column loop never runs.
  int64_t x2 = std::min<int64_t>(static_cast<int64_t>(x) + mask->width, s.width);
  int64_t y2 = std::min<int64_t>(static_cast<int64_t>(y) + mask->height, s.height);
  for (int64_t sy = y1; sy < y2; ++sy) {
    uint8_t* dst = &s.values[static_cast<size_t>(sy) * s.width];
    // Screen row sy shows mask row sy - y: with y = -10, screen row 0 takes mask row 10.
    const uint8_t* src = &mask->values[static_cast<size_t>(sy - y) * mask->width];
    for (int64_t sx = x1; sx < x2; ++sx) {
      uint8_t v = src[sx - x];
      // With open as 0 and blocked as 1, AND leaves a pixel blocked only if both are blocked,
      // while OR blocks it if either is.
      dst[sx] = mode == kMaskAnd ? (dst[sx] & v) : (dst[sx] | v);
    }
  }
  return 0;
}

// What DrawMask has already combined stays, since the mask screen holds its own values.
int DeleteMask(int handle) { return internal::Masks().Remove(handle) ? 0 : -1; }

void DeleteAllMasks() { internal::Masks().Clear(); }

int MaskCount() { return static_cast<int>(internal::Masks().Count()); }

}  // namespace platform
