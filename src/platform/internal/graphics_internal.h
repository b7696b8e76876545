#pragma once
// What the platform's drawing areas share: the image store, the draw context and the
// compositing path. Fonts, filters and masks build on these.

#include <pixman.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/graphics.h"
#include "platform/handle_table.h"

namespace platform::internal {

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
  bool Empty() const { return w <= 0 || h <= 0; }
};
Rect Intersect(const Rect& a, const Rect& b);

// One pixel buffer: premultiplied ARGB, stride = width. A buffer without alpha keeps
// every alpha byte at 255, so it can be read as either format.
struct Surface {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
  bool has_alpha = false;
  bool drawable = false;  // made as a screen
  uint64_t version = 0;   // changes whenever `pixels` is reallocated
  // A blank image gets its pixels, all `blank_value`, when it is first read or drawn
  // on: games make screen-sized work images at start that the first frames never use.
  bool blank = false;
  uint32_t blank_value = 0;

  void MakePixels() {
    if (!blank) return;
    pixels.assign(static_cast<size_t>(width) * height, blank_value);
    blank = false;
    ++version;
  }
};

// What a handle names: a whole surface, or a rectangle of one (a derived image).
class Image {
 public:
  Image(std::shared_ptr<Surface> surface, bool is_view, Rect rect);
  ~Image();
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;

  // The rectangle within the surface; a derived image is cut to what remains inside
  // when its parent was re-created smaller.
  Rect Area() const;
  // The surface with its pixels made.
  Surface& surface() const {
    surface_->MakePixels();
    return *surface_;
  }
  // The surface as it stands, for its size and flags and to share it.
  const std::shared_ptr<Surface>& shared_surface() const { return surface_; }
  bool is_view() const { return is_view_; }
  // Gives the handle a new surface of its own (re-creation of a derived handle).
  void ReplaceSurface(std::shared_ptr<Surface> surface);

  // pixman views of the area; `opaque` reads every pixel with alpha 255.
  pixman_image_t* Pixman(bool opaque);

 private:
  void DropCached();
  std::shared_ptr<Surface> surface_;
  bool is_view_;
  Rect rect_;
  pixman_image_t* cached_[2] = {nullptr, nullptr};
  uint64_t cached_version_ = ~0ull;
  Rect cached_area_;
};

HandleTable<Image>& ImageStore();
Image* FindImage(int handle);
int AddImage(std::shared_ptr<Surface> surface);

// The draw context's state.
struct DrawContext {
  int target = kBackScreen;
  int blend_mode = kBlendNone;
  int blend_param = 255;
  int bright[3] = {255, 255, 255};
  int draw_mode = kDrawNearest;
  bool use_mask = false;
};
DrawContext& Context();

// The current draw target as pixels: either the back buffer or a screen's area.
struct Target {
  uint32_t* pixels = nullptr;  // top-left of the target area
  int width = 0, height = 0;
  int stride = 0;  // in pixels
  bool has_alpha = false;
  pixman_image_t* pixman = nullptr;  // a8r8g8b8 view of the same pixels
};
// False when the target handle no longer exists (the context then falls back to the
// back screen).
bool CurrentTarget(Target* out);

// Coverage that limits drawing while mask use is on: fills `coverage` (stride `w`) for
// the target rectangle (x, y, w, h) with 0 (blocked) .. 255 (drawn). Returns false when
// no mask applies, which draws unmasked. Installed by the mask screen.
using MaskCoverageHook = std::function<bool(int target, int x, int y, int w, int h, uint8_t* coverage)>;
void SetMaskCoverageHook(MaskCoverageHook hook);
// Fills `coverage` from the hook when mask use is on and a mask applies.
bool MaskCoverage(const Rect& area, uint8_t* coverage);

// Blend parameters of one composite, taken from the context.
struct Blend {
  int mode = kBlendAlpha;  // one of the known modes
  int param = 255;
  int bright[3] = {255, 255, 255};
  bool transparent = true;
};
Blend BlendFromContext(bool transparent);

// A pixman view (a8r8g8b8) of a source that is drawn often, and where the area's
// source starts in it: CombineOnto composites from it instead of making a view per draw.
struct SourceView {
  pixman_image_t* image = nullptr;
  int x = 0, y = 0;
};
// Composites premultiplied source pixels onto the target rectangle `area` (already
// inside the target): src row r is at src + r * src_stride; `coverage` (may be null)
// has stride area.w and scales the source first. `view`, when given, shows the same
// pixels as `src`.
void CombineOnto(const Target& target, const Rect& area, const uint32_t* src, int src_stride,
                 const uint8_t* coverage, const Blend& blend, const SourceView& view = {});
// Composites one solid colour (opaque ARGB) through `coverage` (stride area.w, may be
// null for a full rectangle). Used for primitives and glyphs.
void CombineSolid(const Target& target, const Rect& area, uint32_t color, const uint8_t* coverage,
                  const Blend& blend);

// An affine map (x, y) -> (m[0][0] x + m[0][1] y + m[0][2], m[1][0] x + m[1][1] y + m[1][2]).
struct AffineMap {
  double m[2][3] = {{1, 0, 0}, {0, 1, 0}};
};
AffineMap Affine(double a11, double a12, double a13, double a21, double a22, double a23);

// How a transformed draw samples its image.
struct Sampling {
  // Target coordinates -> image coordinates. Kept in doubles: the draw moves its origin to
  // the drawn area's corner before pixman's 16.16 fixed point, so that a far-off, much
  // reduced draw keeps a small translation.
  AffineMap transform;
  pixman_repeat_t repeat = PIXMAN_REPEAT_NONE;
  bool bilinear = false;
};
// Draws `image` onto `area` of the target through `sampling`, with an optional
// coverage (stride area.w).
void DrawSampled(const Target& target, const Rect& area, Image& image, const Sampling& sampling,
                 const uint8_t* coverage, const Blend& blend);

// Bilinear samples of `image` for the w x h pixels of `area` through `transform`
// (area-relative target pixel -> image, 16.16), as pixman computes them, times the
// brightness `bright` (red, green, blue), into `out` (stride in pixels). Repeat NONE or
// PAD; pixels no tap reaches are transparent.
void SampleBilinear(const Rect& area, const pixman_transform_t& transform, Image& image, bool opaque,
                    pixman_repeat_t repeat, const int* bright, uint32_t* out, int out_stride);
// True when every bilinear sample of the draw is one pixel of the image: unturned, at scale
// 1, on whole pixels (both weights 0) and inside it. Pixel (i, j) of `area` then shows image
// pixel (x1 + i, y1 + j).
bool SamplesWholePixels(const Rect& area, const pixman_transform_t& transform, Image& image, int64_t* x1,
                        int64_t* y1);
// For tests: off leaves all sampling to pixman, the reference our own sampling must match.
void SetOwnSampling(bool on);
// `from` (width x height) times the brightness, with SampleBilinear's rounding, into `to`.
void TintSamples(const uint32_t* from, int from_stride, int width, int height, const int* bright,
                 uint32_t* to, int to_stride);
// SampleBilinear's samples at full brightness, as a pixman image whose top-left area.w x
// area.h pixels hold them. A draw that samples the same pixels the same way as the one
// before it (a picture's brighter second pass) gets that draw's samples again.
pixman_image_t* UntintedSamples(const Rect& area, const pixman_transform_t& transform, Image& image,
                                bool opaque, pixman_repeat_t repeat);

// Draws the image's pixels from (src_x, src_y) one to one onto `area`.
void DrawUnscaled(const Target& target, const Rect& area, Image& image, int src_x, int src_y,
                  const Blend& blend);

// Pixel coverage of a triangle by pixel centres, with a tie rule that gives a pixel on
// an edge shared by two triangles to exactly one of them. Writes 255 into `coverage`
// (stride area.w) for covered pixels of `area`.
struct PointF {
  double x = 0, y = 0;
};
void CoverTriangle(PointF a, PointF b, PointF c, const Rect& area, uint8_t* coverage);
// The pixel bounds of points, cut to the target; empty when nothing lies inside.
Rect BoundsOf(std::initializer_list<PointF> points, const Target& target);

// Records a drawing call in the test draw log when it is on.
bool DrawLogOn();
void LogDraw(std::string_view operation, std::initializer_list<double> args);

}  // namespace platform::internal
