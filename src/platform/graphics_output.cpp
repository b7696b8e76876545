// Captures, the flip and saving the screen to files.
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/files.h"
#include "platform/graphics.h"
#include "platform/internal/graphics_internal.h"
#include "platform/internal/image_codecs.h"
#include "platform/presentation.h"

namespace platform {
namespace {

constexpr int kPngCompressionLevel = 6;
constexpr int kJpegQuality = 95;

// The rectangle of the current target, ordered and cut to it.
bool TargetRect(int x1, int y1, int x2, int y2, internal::Target* t, internal::Rect* r) {
  if (!internal::CurrentTarget(t)) return false;
  if (x2 < x1) std::swap(x1, x2);
  if (y2 < y1) std::swap(y1, y2);
  int64_t w = int64_t{x2} - x1, h = int64_t{y2} - y1;
  internal::Rect want{x1, y1, static_cast<int>(std::min<int64_t>(w, INT32_MAX)),
                      static_cast<int>(std::min<int64_t>(h, INT32_MAX))};
  *r = internal::Intersect(want, internal::Rect{0, 0, t->width, t->height});
  return !r->Empty();
}

template <class Writer>
int SaveRect(int x1, int y1, int x2, int y2, Writer write) {
  internal::Target t;
  internal::Rect r;
  if (!TargetRect(x1, y1, x2, y2, &t, &r)) return -1;
  const uint32_t* first = t.pixels + static_cast<size_t>(r.y) * t.stride + r.x;
  if (t.has_alpha) return write(first, r.w, r.h, t.stride) ? 0 : -1;
  // The back screen and screens without alpha are saved opaque.
  std::vector<uint32_t> opaque(static_cast<size_t>(r.w) * r.h);
  for (int y = 0; y < r.h; ++y)
    for (int x = 0; x < r.w; ++x)
      opaque[static_cast<size_t>(y) * r.w + x] = first[static_cast<size_t>(y) * t.stride + x] | 0xFF000000u;
  return write(opaque.data(), r.w, r.h, r.w) ? 0 : -1;
}

}  // namespace

int CaptureToImage(int x1, int y1, int x2, int y2, int handle) {
  internal::LogDraw("CaptureToImage", {double(x1), double(y1), double(x2), double(y2), double(handle)});
  internal::Image* image = internal::FindImage(handle);
  internal::Target t;
  internal::Rect r;
  if (!image || !TargetRect(x1, y1, x2, y2, &t, &r)) return -1;
  internal::Rect into = image->Area();
  internal::Surface& s = image->surface();
  int w = std::min(r.w, into.w), h = std::min(r.h, into.h);
  for (int y = 0; y < h; ++y) {
    const uint32_t* from = t.pixels + static_cast<size_t>(r.y + y) * t.stride + r.x;
    uint32_t* to = s.pixels.data() + static_cast<size_t>(into.y + y) * s.width + into.x;
    // Rows may overlap when a screen is captured into an image derived from it.
    std::memmove(to, from, static_cast<size_t>(w) * sizeof(uint32_t));
    if (!s.has_alpha)
      for (int x = 0; x < w; ++x) to[x] |= 0xFF000000u;
  }
  return 0;
}

int ScreenFlip() {
  internal::LogDraw("ScreenFlip", {});
  // Drawing finishes inside each call, so nothing is pending here.
  Flip();
  return 0;
}

// Screenshots land where every other file write would: in the folder a game named in
// any letter case, relative to the current folder.
int SaveScreenPng(int x1, int y1, int x2, int y2, std::string_view path) {
  return SaveRect(x1, y1, x2, y2, [&](const uint32_t* p, int w, int h, int stride) {
    return WritePng(ResolvePath(path), p, w, h, stride, kPngCompressionLevel);
  });
}

int SaveScreenJpeg(int x1, int y1, int x2, int y2, std::string_view path) {
  return SaveRect(x1, y1, x2, y2, [&](const uint32_t* p, int w, int h, int stride) {
    return internal::WriteJpeg(ResolvePath(path), p, w, h, stride, kJpegQuality);
  });
}

}  // namespace platform
