/*
 * Lets tests record drawing calls and copy pixels out of and into images and the back screen. One
 * static log holds an on flag and the entries: LogDraw appends only while the flag is set, and
 * TakeDrawLog moves the entries out and leaves the log empty. The pixel functions walk an image's
 * area row by row, because a surface's rows can be wider than the image. ResetGraphics returns the
 * state shared by these functions to its defaults.
 */
#include "platform/graphics_testing.h"

#include <algorithm>

#include "platform/internal/graphics_internal.h"
#include "platform/presentation.h"

namespace platform {
namespace {

struct DrawLog {
  bool on = false;
  std::vector<testing::DrawLogEntry> entries;
};
DrawLog& Log() {
  static DrawLog log;
  return log;
}

}  // namespace

namespace internal {

bool DrawLogOn() { return Log().on; }

void LogDraw(std::string_view operation, std::initializer_list<double> args) {
  if (!Log().on) return;
  Log().entries.push_back(testing::DrawLogEntry{std::string(operation), args, GetDrawContext()});
}

}  // namespace internal

namespace testing {

void StartDrawLog() {
  Log().on = true;
  Log().entries.clear();
}

// Keeps the entries, so a test can stop first and take them afterwards.
void StopDrawLog() { Log().on = false; }

std::vector<DrawLogEntry> TakeDrawLog() { return std::exchange(Log().entries, {}); }

std::vector<uint32_t> ReadImagePixels(int handle) {
  internal::Image* image = internal::FindImage(handle);
  if (!image) return {};
  internal::Rect a = image->Area();
  const internal::Surface& s = image->surface();
  std::vector<uint32_t> out;
  out.reserve(static_cast<size_t>(std::max(a.w, 0)) * std::max(a.h, 0));
  for (int y = 0; y < a.h; ++y) {
    // The area lies inside a surface s.width pixels wide: with a.x 2, a.y 1 and a width of 10, the
    // first row starts at pixel 12.
    const uint32_t* row = s.pixels.data() + static_cast<size_t>(a.y + y) * s.width + a.x;
    out.insert(out.end(), row, row + a.w);
  }
  return out;
}

std::vector<uint32_t> ReadBackScreenPixels() {
  FrameView f = BackBuffer();
  std::vector<uint32_t> out;
  out.reserve(static_cast<size_t>(f.width) * f.height);
  for (int y = 0; y < f.height; ++y) {
    const uint32_t* row = f.pixels + static_cast<size_t>(y) * f.stride;
    out.insert(out.end(), row, row + f.width);
  }
  return out;
}

bool WriteImagePixels(int handle, const std::vector<uint32_t>& pixels) {
  internal::Image* image = internal::FindImage(handle);
  if (!image) return false;
  internal::Rect a = image->Area();
  if (pixels.size() != static_cast<size_t>(a.w) * a.h) return false;
  internal::Surface& s = image->surface();
  for (int y = 0; y < a.h; ++y) {
    uint32_t* row = s.pixels.data() + static_cast<size_t>(a.y + y) * s.width + a.x;
    std::copy_n(pixels.data() + static_cast<size_t>(y) * a.w, a.w, row);
    // An image without alpha stays opaque.
    if (!s.has_alpha)
      for (int x = 0; x < a.w; ++x) row[x] |= 0xFF000000u;
  }
  return true;
}

void ResetGraphics() {
  DeleteAllImages();
  internal::Context() = internal::DrawContext{};
  internal::SetMaskCoverageHook(nullptr);
  internal::SetOwnSampling(true);
  // The log is emptied after this, which also drops anything the steps above recorded.
  ClearBackBuffer();
  StopDrawLog();
  Log().entries.clear();
}

}  // namespace testing
}  // namespace platform
