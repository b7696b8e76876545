// The draw context: target, blend mode, brightness, draw mode and mask use.
#include <algorithm>

#include "platform/graphics.h"
#include "platform/internal/graphics_internal.h"
#include "platform/presentation.h"

namespace platform {
namespace internal {
namespace {

// Holds the shared drawing settings and turns them into what a draw needs: a pixel target and a
// blend. The setters reject or normalise input as they store it, so BlendFromContext copies the
// values without checking again. The target is kept as a handle and looked up afresh by
// CurrentTarget, which falls back to the back screen once the handle names no drawable image. The
// settings live in one function-local static, without locking.
struct BackScreenView {
  pixman_image_t* pixman = nullptr;
  uint32_t* pixels = nullptr;
  uint64_t generation = ~0ull;
};

BackScreenView& Back() {
  static BackScreenView v;
  return v;
}

MaskCoverageHook& MaskHook() {
  static MaskCoverageHook hook;
  return hook;
}

// SetBlendMode replaces a mode missing from this list with kBlendAlpha, so a new mode has to be
// added here too.
bool KnownBlendMode(int mode) {
  switch (mode) {
    case kBlendNone: case kBlendAlpha: case kBlendAdd: case kBlendSubtract:
    case kBlendMultiply: case kBlendInvertedSource: case kBlendMultiplyAlpha:
      return true;
    default:
      return false;
  }
}

}  // namespace

DrawContext& Context() {
  static DrawContext c;
  return c;
}

// An empty drawable image gives false but stays selected. The pixel and pixman pointers handed out
// are borrowed, not owned by the caller.
bool CurrentTarget(Target* out) {
  DrawContext& c = Context();
  if (c.target != kBackScreen) {
    Image* image = FindImage(c.target);
    if (image && image->surface().drawable) {
      Rect area = image->Area();
      if (area.Empty()) return false;
      Surface& s = image->surface();
      // The image may be a part of a wider surface, so the stride is the surface's width. With
      // width 64 and an area at (8, 2), the first pixel is 2 * 64 + 8 = 136.
      out->pixels = s.pixels.data() + static_cast<size_t>(area.y) * s.width + area.x;
      out->width = area.w;
      out->height = area.h;
      out->stride = s.width;
      out->has_alpha = s.has_alpha;
      out->pixman = image->Pixman(false);
      return true;
    }
    c.target = kBackScreen;  // the screen was deleted
  }
  // The back buffer moves when the screen mode changes; wrap it again then.
  FrameView frame = BackBuffer();
  BackScreenView& back = Back();
  if (back.generation != BackBufferGeneration() || back.pixels != frame.pixels) {
    if (back.pixman) pixman_image_unref(back.pixman);
    // pixman draws straight into the frame's memory and takes its stride in bytes, hence the 4 per
    // pixel.
    back.pixman = pixman_image_create_bits(PIXMAN_a8r8g8b8, frame.width, frame.height,
                                           frame.pixels, frame.stride * 4);
    back.pixels = frame.pixels;
    back.generation = BackBufferGeneration();
  }
  out->pixels = frame.pixels;
  out->width = frame.width;
  out->height = frame.height;
  out->stride = frame.stride;
  out->has_alpha = false;
  out->pixman = back.pixman;
  return out->pixman != nullptr;
}

void SetMaskCoverageHook(MaskCoverageHook hook) { MaskHook() = std::move(hook); }

bool MaskCoverage(const Rect& area, uint8_t* coverage) {
  const DrawContext& c = Context();
  // An unset hook is not called, and coverage is left untouched when this returns false.
  if (!c.use_mask || !MaskHook()) return false;
  return MaskHook()(c.target, area.x, area.y, area.w, area.h, coverage);
}

Blend BlendFromContext(bool transparent) {
  const DrawContext& c = Context();
  Blend b;
  b.mode = c.blend_mode;
  b.param = c.blend_param;
  std::copy(std::begin(c.bright), std::end(c.bright), b.bright);
  b.transparent = transparent;
  return b;
}

}  // namespace internal

using internal::Context;

int SetDrawTarget(int screen) {
  if (screen != kBackScreen) {
    internal::Image* image = internal::FindImage(screen);
    if (!image || !image->surface().drawable) return -1;
  }
  // Reached only after the check, so a refused handle leaves the previous target selected.
  Context().target = screen;
  return 0;
}

int GetDrawTarget() {
  internal::Target t;
  internal::CurrentTarget(&t);  // drops a deleted screen
  return Context().target;
}

void SetBlendMode(int mode, int param) {
  Context().blend_mode = internal::KnownBlendMode(mode) ? mode : kBlendAlpha;
  Context().blend_param = std::clamp(param, 0, 255);
}

void SetDrawBrightness(int red, int green, int blue) {
  int* b = Context().bright;
  b[0] = std::clamp(red, 0, 255);
  b[1] = std::clamp(green, 0, 255);
  b[2] = std::clamp(blue, 0, 255);
}

void SetDrawMode(int mode) {
  Context().draw_mode = (mode == 1 || mode == 2) ? kDrawBilinear : kDrawNearest;
}

void SetUseMask(bool on) { Context().use_mask = on; }

DrawContextState GetDrawContext() {
  const internal::DrawContext& c = Context();
  DrawContextState s;
  // Goes through GetDrawTarget so that a deleted screen is reported as the back screen.
  s.target = GetDrawTarget();
  s.blend_mode = c.blend_mode;
  s.blend_param = c.blend_param;
  s.bright_red = c.bright[0];
  s.bright_green = c.bright[1];
  s.bright_blue = c.bright[2];
  s.draw_mode = c.draw_mode;
  s.use_mask = c.use_mask;
  return s;
}

}  // namespace platform
