/*
 * Holds one back buffer of the screen's size, which callers draw into directly, and hands finished
 * frames to the window. Calls that touch the buffer first match it to the current screen size, so
 * a mode change takes effect at the next such call. A flip keeps a copy of the frame, shows it,
 * counts it, and only then moves the frame clock and runs the script lines that have come due. The
 * PNG writer serves both the periodic screenshots taken during flips and the single one at exit,
 * which prefers the kept copy.
 */
#include "platform/presentation.h"

#include <png.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/internal/clock_control.h"
#include "platform/internal/file_writing.h"
#include "platform/internal/kit_state.h"
#include "platform/system.h"
#include "platform/testing.h"

namespace platform {
namespace {

struct BackBufferState {
  std::vector<uint32_t> pixels;
  int width = 0, height = 0;
  uint64_t generation = 0;
  // Empty until the first flip. It has its own size because the back buffer may be resized
  // afterwards.
  std::vector<uint32_t> last_presented;
  int last_w = 0, last_h = 0;
  bool screenshot_written = false;
};
// libpng's own handlers print to standard error; a failed write is told by the
// caller, in one line.
void PngFailed(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void PngWarning(png_structp, png_const_charp) {}

BackBufferState& B() {
  static BackBufferState b;
  return b;
}
// Atomic, so the count can be read from another thread; the rest of the state has no lock.
std::atomic<int64_t> g_flips{0};

// A size change discards what was drawn and fills the new buffer with opaque black. Pointers from
// an earlier BackBuffer call must then be fetched again; the raised generation tells holders so.
// The first allocation makes it 1.
void EnsureSize() {
  BackBufferState& b = B();
  int w = ScreenWidth(), h = ScreenHeight();
  if (b.width == w && b.height == h && !b.pixels.empty()) return;
  b.width = w;
  b.height = h;
  b.pixels.assign(static_cast<size_t>(w) * h, 0xFF000000u);
  ++b.generation;
}

}  // namespace

FrameView BackBuffer() {
  EnsureSize();
  BackBufferState& b = B();
  return FrameView{b.pixels.data(), b.width, b.height, b.width};
}

// Matching the size first lets a pending mode change show in the number returned.
uint64_t BackBufferGeneration() {
  EnsureSize();
  return B().generation;
}

void ClearBackBuffer(uint32_t argb) {
  EnsureSize();
  std::fill(B().pixels.begin(), B().pixels.end(), argb);
}

void Flip() {
  EnsureSize();
  BackBufferState& b = B();
  // A copy, not a swap: the back buffer keeps its contents after the flip, so drawing can continue
  // on top of them.
  b.last_presented = b.pixels;
  b.last_w = b.width;
  b.last_h = b.height;
  internal::PresentToWindow(b.pixels.data(), b.width, b.height, b.width);
  int64_t n = ++g_flips;
  internal::AdvanceFrameClockOneFrame();
  internal::ApplyDueScriptLines();
  internal::HarnessSettings& h = internal::Harness();
  // Zero turns saving off and must be tested first, as it would also be the divisor. With 30,
  // flips 30 and 60 are saved, the first as frame_000030.png.
  if (h.screenshot_every > 0 && n % h.screenshot_every == 0) {
    char name[64];
    std::snprintf(name, sizeof name, "/frame_%06lld.png", static_cast<long long>(n));
    const std::string path = h.screenshot_dir + name;
    if (!WritePng(path, b.pixels.data(), b.width, b.height, b.width)) {
      // Told once; the frames after it would fail alike.
      internal::ReportScreenshotFailure("ZELT_SCREENSHOT_DIR", path, "; no more frames are saved");
      h.screenshot_every = 0;
    }
  }
}

int64_t FlipCount() { return g_flips.load(); }

bool WritePng(std::string_view path, const uint32_t* argb, int width, int height, int stride,
              int compression_level) {
  if (!argb || width <= 0 || height <= 0) return false;
  FILE* f = internal::OpenStreamForWriting(std::string(path));
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngFailed, PngWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return false;
  }
  // Allocated before setjmp, so that a jump back from libpng does not skip its destructor.
  std::vector<uint8_t> row(static_cast<size_t>(width) * 4);
  // A libpng error in any call below lands here through PngFailed. png, info and f are not changed
  // between here and such a jump, so their values are still valid for the cleanup.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_set_compression_level(png, compression_level);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    const uint32_t* src = argb + static_cast<size_t>(y) * stride;
    for (int x = 0; x < width; ++x) {
      uint32_t v = src[x];
      uint8_t a = v >> 24;
      uint8_t r = (v >> 16) & 0xFF, g = (v >> 8) & 0xFF, bl = v & 0xFF;
      // Pixels are premultiplied inside the program; files hold straight colour.
      if (a != 0 && a != 255) {
        // Divides by alpha, rounding to nearest: alpha 128 and red 64 give (16320 + 64) / 128 =
        // 128. A colour above its alpha would pass 255, hence the cap. Alpha 0 is kept out because
        // it would divide by zero.
        r = static_cast<uint8_t>(std::min(255, (r * 255 + a / 2) / a));
        g = static_cast<uint8_t>(std::min(255, (g * 255 + a / 2) / a));
        bl = static_cast<uint8_t>(std::min(255, (bl * 255 + a / 2) / a));
      }
      row[x * 4 + 0] = r;
      row[x * 4 + 1] = g;
      row[x * 4 + 2] = bl;
      row[x * 4 + 3] = a;
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Buffered bytes may reach the disk only at closing, so a full disk can show up here first.
  return std::fclose(f) == 0;
}

namespace internal {

void WriteExitScreenshot() {
  BackBufferState& b = B();
  const std::string& path = Harness().screenshot_path;
  if (path.empty() || b.screenshot_written) return;
  // Set before writing, so a failed attempt is not repeated by a later call.
  b.screenshot_written = true;
  bool written = false;
  if (b.last_presented.empty()) {
    EnsureSize();
    written = WritePng(path, b.pixels.data(), b.width, b.height, b.width);
  } else {
    written = WritePng(path, b.last_presented.data(), b.last_w, b.last_h, b.last_w);
  }
  if (!written) ReportScreenshotFailure("ZELT_SCREENSHOT", path, "");
}

void ReportScreenshotFailure(const char* setting, const std::string& path, const char* consequence) {
  // Saved before anything else can change it; call this straight after the failed write.
  const int error = errno;
  std::fprintf(stderr, "%s: cannot write %s (%s)%s\n", setting, path.c_str(), std::strerror(error), consequence);
}

}  // namespace internal

namespace testing {
// Refers to the live copy, which the next flip overwrites.
const std::vector<uint32_t>& LastPresentedFrame() { return B().last_presented; }
}  // namespace testing

}  // namespace platform
