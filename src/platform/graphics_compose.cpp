// The compositing path shared by every drawing operation.
//
// All pixel arithmetic works on premultiplied 8-bit channels with one rounding rule:
// Mul(x, y) = x * y / 255 rounded to nearest (the rule pixman uses too, so its fast
// paths and the loops below agree bit for bit). With s the source pixel after
// brightness (colour channels times brightness) and coverage (all channels times
// coverage), k the blend parameter, S = Mul(s, k) and d the target pixel:
//   0 none                d = s + Mul(d, 255 - s.a)       (k unused; an opaque draw copies)
//   1 alpha               d = S + Mul(d, 255 - S.a)
//   2 add                 d = min(255, d + S)             (alpha too)
//   3 subtract            d.c = max(0, d.c - S.c)         (alpha kept)
//   4 multiply            d.c = Mul(d.c, s.c + 255 - s.a) (k unused; alpha kept)
//   10 inverted source    d = (S.a - S.c, S.a) + Mul(d, 255 - S.a)
//   11 multiply w/ alpha  d.c = Mul(d.c, S.c + 255 - S.a) (alpha kept)
// Transparent parts of a multiplying source leave the target as it is.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "platform/internal/graphics_internal.h"

// The per-pixel loops compare pixel values, which steer nothing a caller decides; in the
// fuzzing builds, where every comparison is traced by a call, they go untraced.
#if defined(__clang__)
#define PIXEL_LOOP __attribute__((no_sanitize("coverage")))
#else
#define PIXEL_LOOP
#endif

namespace platform::internal {
namespace {

inline uint32_t Mul(uint32_t a, uint32_t b) {
  uint32_t t = a * b + 128;
  return (t + (t >> 8)) >> 8;
}

inline uint32_t MulPixel(uint32_t p, uint32_t k) {
  return (Mul(p >> 24, k) << 24) | (Mul((p >> 16) & 0xFF, k) << 16) | (Mul((p >> 8) & 0xFF, k) << 8) |
         Mul(p & 0xFF, k);
}

inline uint32_t Pack(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
  return (a << 24) | (r << 16) | (g << 8) | b;
}

// One pixel of blend mode kMode, with k the parameter; the mode is a template argument
// so that each row loop below has no branch on it.
template <int kMode>
[[gnu::always_inline]] PIXEL_LOOP inline uint32_t CombineMode(uint32_t d, uint32_t s, uint32_t k) {
  uint32_t sa = s >> 24, sc[3] = {(s >> 16) & 0xFF, (s >> 8) & 0xFF, s & 0xFF};
  uint32_t da = d >> 24, dc[3] = {(d >> 16) & 0xFF, (d >> 8) & 0xFF, d & 0xFF};
  uint32_t out[3];
  uint32_t oa = da;
  if constexpr (kMode == 0 || kMode == 1) {
    if constexpr (kMode == 0) k = 255;
    uint32_t a = Mul(sa, k);
    for (int i = 0; i < 3; ++i) out[i] = Mul(sc[i], k) + Mul(dc[i], 255 - a);
    oa = a + Mul(da, 255 - a);
  } else if constexpr (kMode == 2) {
    for (int i = 0; i < 3; ++i) out[i] = std::min<uint32_t>(255, dc[i] + Mul(sc[i], k));
    oa = std::min<uint32_t>(255, da + Mul(sa, k));
  } else if constexpr (kMode == 3) {
    for (int i = 0; i < 3; ++i) {
      uint32_t v = Mul(sc[i], k);
      out[i] = dc[i] > v ? dc[i] - v : 0;
    }
  } else if constexpr (kMode == 4 || kMode == 11) {
    if constexpr (kMode == 4) k = 255;
    uint32_t a = Mul(sa, k);
    for (int i = 0; i < 3; ++i) out[i] = Mul(dc[i], Mul(sc[i], k) + 255 - a);
  } else {
    static_assert(kMode == 10);
    uint32_t a = Mul(sa, k);
    for (int i = 0; i < 3; ++i) out[i] = (a - Mul(sc[i], k)) + Mul(dc[i], 255 - a);
    oa = a + Mul(da, 255 - a);
  }
  return Pack(oa, std::min<uint32_t>(out[0], 255), std::min<uint32_t>(out[1], 255),
              std::min<uint32_t>(out[2], 255));
}

// Brightness multiplies the colour only: a darkened image still covers what is below.
inline uint32_t Brighten(uint32_t s, const int* bright) {
  return (s & 0xFF000000u) | (Mul((s >> 16) & 0xFF, bright[0]) << 16) |
         (Mul((s >> 8) & 0xFF, bright[1]) << 8) | Mul(s & 0xFF, bright[2]);
}

bool FullBrightness(const Blend& b) { return b.bright[0] == 255 && b.bright[1] == 255 && b.bright[2] == 255; }

bool PixmanBlend(const Blend& b) { return b.mode == 0 || b.mode == 1 || b.mode == 2; }

// Modes pixman composites itself (with a constant mask for the parameter).
bool PixmanMode(const Blend& b) { return FullBrightness(b) && PixmanBlend(b); }

// The same modes under a brightness: pixman brightens a copy of the source first. With
// a coverage the per-pixel loop keeps its own rounding order, so it stays there.
bool BrightenedPixmanMode(const Blend& b, const uint8_t* coverage) {
  return !coverage && !FullBrightness(b) && PixmanBlend(b);
}

// A draw that changes nothing, whatever the target holds.
bool DrawsNothing(const Blend& b) {
  bool scaled = b.mode == 1 || b.mode == 2 || b.mode == 3 || b.mode == 10 || b.mode == 11;
  return scaled && b.param == 0;
}

// Black of alpha k (0..255), made once for each k: alpha blends take one as their
// mask at every draw, and targets without alpha take the opaque one after every draw.
pixman_image_t* SolidAlpha(uint32_t k) {
  static std::array<pixman_image_t*, 256> solids{};
  pixman_image_t*& solid = solids[std::min<uint32_t>(k, 255)];
  if (!solid) {
    pixman_color_t c = {0, 0, 0, static_cast<uint16_t>(std::min<uint32_t>(k, 255) * 257)};
    solid = pixman_image_create_solid_fill(&c);
  }
  return solid;
}

std::vector<uint8_t>& CoverageBuffer() {
  static std::vector<uint8_t> buf;
  return buf;
}
std::vector<uint32_t>& ScratchBuffer() {
  static std::vector<uint32_t> buf;
  return buf;
}

// Merges the given coverage with the mask's; null when every pixel is fully covered.
const uint8_t* MergedCoverage(const Rect& area, const uint8_t* coverage) {
  std::vector<uint8_t>& buf = CoverageBuffer();
  size_t n = static_cast<size_t>(area.w) * area.h;
  if (buf.size() < n) buf.resize(n);
  if (!MaskCoverage(area, buf.data())) return coverage;
  if (coverage) {
    for (size_t i = 0; i < n; ++i) buf[i] = static_cast<uint8_t>(Mul(buf[i], coverage[i]));
  }
  return buf.data();
}

// pixman's own composite for modes 0, 1 and 2 at full brightness.
void PixmanComposite(const Target& t, const Rect& area, pixman_image_t* src, int src_x, int src_y,
                     bool src_opaque, const uint8_t* coverage, const Blend& b) {
  uint32_t k = b.mode == 0 ? 255 : static_cast<uint32_t>(b.param);
  pixman_op_t op = b.mode == 2 ? PIXMAN_OP_ADD : PIXMAN_OP_OVER;
  pixman_image_t* mask = nullptr;
  std::vector<uint8_t> scaled;
  if (coverage) {
    int stride = (area.w + 3) & ~3;
    scaled.assign(static_cast<size_t>(stride) * area.h, 0);
    for (int y = 0; y < area.h; ++y)
      for (int x = 0; x < area.w; ++x)
        scaled[static_cast<size_t>(y) * stride + x] =
            static_cast<uint8_t>(k == 255 ? coverage[y * area.w + x] : Mul(coverage[y * area.w + x], k));
    mask = pixman_image_create_bits(PIXMAN_a8, area.w, area.h, reinterpret_cast<uint32_t*>(scaled.data()),
                                    stride);
  } else if (k < 255) {
    mask = pixman_image_ref(SolidAlpha(k));
  } else if (src_opaque && op == PIXMAN_OP_OVER) {
    op = PIXMAN_OP_SRC;  // an opaque copy, the fastest path
  }
  pixman_image_composite32(op, src, mask, t.pixman, src_x, src_y, 0, 0, area.x, area.y, area.w, area.h);
  if (mask) pixman_image_unref(mask);
}

// Reusable images, at least w x h: one for sampled draws, one for their brightened
// copies. Their pixels are their own, so the scratch buffers may grow under them.
enum ScratchSlot { kSampledSlot, kBrightenedSlot, kScratchSlots };
pixman_image_t* ScratchImage(ScratchSlot slot, int w, int h) {
  struct Scratch {
    std::vector<uint32_t> pixels;
    pixman_image_t* image = nullptr;
    int width = 0, height = 0;
  };
  static Scratch scratch[kScratchSlots];
  Scratch& s = scratch[slot];
  if (!s.image || w > s.width || h > s.height) {
    if (s.image) pixman_image_unref(s.image);
    s.width = std::max(w, s.width);
    s.height = std::max(h, s.height);
    s.pixels.assign(static_cast<size_t>(s.width) * s.height, 0);
    s.image = pixman_image_create_bits(PIXMAN_a8r8g8b8, s.width, s.height, s.pixels.data(), s.width * 4);
  }
  return s.image;
}

// Brightness multiplies the colour channels only, which is pixman's source IN a
// component-alpha mask of (brightness, 255); the copy then composites at full brightness.
void BrightenedComposite(const Target& t, const Rect& area, pixman_image_t* src, int src_x, int src_y,
                         const Blend& b) {
  pixman_image_t* copy = ScratchImage(kBrightenedSlot, area.w, area.h);
  auto wide = [](int c8) { return static_cast<uint16_t>(c8 * 257); };
  pixman_color_t c = {wide(b.bright[0]), wide(b.bright[1]), wide(b.bright[2]), 0xFFFF};
  pixman_image_t* mask = pixman_image_create_solid_fill(&c);
  pixman_image_set_component_alpha(mask, 1);
  pixman_image_composite32(PIXMAN_OP_SRC, src, mask, copy, src_x, src_y, 0, 0, 0, 0, area.w, area.h);
  pixman_image_unref(mask);
  Blend full = b;
  full.bright[0] = full.bright[1] = full.bright[2] = 255;
  PixmanComposite(t, area, copy, 0, 0, false, nullptr, full);
}

// The rows of an area combined by the per-pixel rule of mode kMode.
template <int kMode>
PIXEL_LOOP void CombineRows(const Target& t, const Rect& area, const uint32_t* src, int src_stride,
                            const uint8_t* coverage, const Blend& b) {
  const bool brighten = !FullBrightness(b);
  const uint32_t k = static_cast<uint32_t>(b.param);
  if (!brighten && !coverage && b.transparent) {
    // The common case (sampled draws come here), without a test per pixel.
    for (int y = 0; y < area.h; ++y) {
      uint32_t* d = t.pixels + static_cast<size_t>(area.y + y) * t.stride + area.x;
      const uint32_t* s = src + static_cast<size_t>(y) * src_stride;
      for (int x = 0; x < area.w; ++x) d[x] = CombineMode<kMode>(d[x], s[x], k);
    }
    return;
  }
  for (int y = 0; y < area.h; ++y) {
    uint32_t* d = t.pixels + static_cast<size_t>(area.y + y) * t.stride + area.x;
    const uint32_t* s = src + static_cast<size_t>(y) * src_stride;
    const uint8_t* c = coverage ? coverage + static_cast<size_t>(y) * area.w : nullptr;
    for (int x = 0; x < area.w; ++x) {
      uint32_t p = b.transparent ? s[x] : (s[x] | 0xFF000000u);
      if (brighten) p = Brighten(p, b.bright);
      if (c) {
        if (c[x] == 0) continue;
        if (c[x] != 255) p = MulPixel(p, c[x]);
      }
      d[x] = CombineMode<kMode>(d[x], p, k);
    }
  }
}

}  // namespace

PIXEL_LOOP void CombineOnto(const Target& t, const Rect& area, const uint32_t* src, int src_stride,
                 const uint8_t* coverage, const Blend& b, const SourceView& view) {
  bool brighten = !FullBrightness(b);
  if (!coverage && src_stride >= area.w && (PixmanMode(b) || BrightenedPixmanMode(b, nullptr))) {
    // The same pixels as the loop below, by pixman's faster composites.
    const bool viewed = view.image && b.transparent;
    pixman_image_t* from =
        viewed ? view.image
               : pixman_image_create_bits(b.transparent ? PIXMAN_a8r8g8b8 : PIXMAN_x8r8g8b8, area.w, area.h,
                                          const_cast<uint32_t*>(src), src_stride * 4);
    const int from_x = viewed ? view.x : 0, from_y = viewed ? view.y : 0;
    if (brighten)
      BrightenedComposite(t, area, from, from_x, from_y, b);
    else
      PixmanComposite(t, area, from, from_x, from_y, !b.transparent, nullptr, b);
    if (!viewed) pixman_image_unref(from);
  } else {
    switch (b.mode) {
      case 0: CombineRows<0>(t, area, src, src_stride, coverage, b); break;
      case 1: CombineRows<1>(t, area, src, src_stride, coverage, b); break;
      case 2: CombineRows<2>(t, area, src, src_stride, coverage, b); break;
      case 3: CombineRows<3>(t, area, src, src_stride, coverage, b); break;
      case 4: CombineRows<4>(t, area, src, src_stride, coverage, b); break;
      case 10: CombineRows<10>(t, area, src, src_stride, coverage, b); break;
      case 11: CombineRows<11>(t, area, src, src_stride, coverage, b); break;
      default: break;  // other modes leave the target as it is
    }
  }
  // Targets without alpha stay opaque whatever was drawn.
  if (!t.has_alpha && t.pixman) {
    // Opaque black laid under the target: each alpha becomes 255, the colours stay.
    pixman_image_composite32(PIXMAN_OP_OVER_REVERSE, SolidAlpha(255), nullptr, t.pixman, 0, 0, 0, 0, area.x,
                             area.y, area.w, area.h);
  } else if (!t.has_alpha) {
    for (int y = 0; y < area.h; ++y) {
      uint32_t* d = t.pixels + static_cast<size_t>(area.y + y) * t.stride + area.x;
      for (int x = 0; x < area.w; ++x) d[x] |= 0xFF000000u;
    }
  }
}

void CombineSolid(const Target& t, const Rect& area, uint32_t color, const uint8_t* coverage,
                  const Blend& b) {
  if (area.Empty() || DrawsNothing(b)) return;
  coverage = MergedCoverage(area, coverage);
  color |= 0xFF000000u;
  if (PixmanMode(b)) {
    Blend used = b;
    if (!coverage && b.mode != 0 && b.param < 255) {
      // The parameter folded into the colour gives the same pixels as a constant
      // mask and lets pixman take its solid-colour fast path.
      color = MulPixel(color, static_cast<uint32_t>(b.param));
      used.param = 255;
    }
    auto wide = [](uint32_t c8) { return static_cast<uint16_t>(c8 * 257); };
    pixman_color_t c = {wide((color >> 16) & 0xFF), wide((color >> 8) & 0xFF), wide(color & 0xFF),
                        wide(color >> 24)};
    pixman_image_t* solid = pixman_image_create_solid_fill(&c);
    PixmanComposite(t, area, solid, 0, 0, (color >> 24) == 255, coverage, used);
    pixman_image_unref(solid);
    return;
  }
  std::vector<uint32_t>& row = ScratchBuffer();
  if (row.size() < static_cast<size_t>(area.w)) row.resize(area.w);
  std::fill(row.begin(), row.begin() + area.w, color);
  for (int y = 0; y < area.h; ++y) {
    Rect line{area.x, area.y + y, area.w, 1};
    CombineOnto(t, line, row.data(), 0, coverage ? coverage + static_cast<size_t>(y) * area.w : nullptr, b);
  }
}

namespace {

// pixman keeps transforms in 16.16 fixed point; larger entries only arise for draws
// too small to show, and are held in range instead of overflowing.
pixman_fixed_t Fixed(double v) {
  constexpr double kLimit = 32767.0;
  return pixman_double_to_fixed(std::isfinite(v) ? std::clamp(v, -kLimit, kLimit) : 0.0);
}

// The map with its origin moved to (ox, oy): the point p of the result is p + origin.
pixman_transform_t FixedFrom(const AffineMap& a, double ox, double oy) {
  pixman_transform_t t;
  pixman_transform_init_identity(&t);
  for (int r = 0; r < 2; ++r) {
    t.matrix[r][0] = Fixed(a.m[r][0]);
    t.matrix[r][1] = Fixed(a.m[r][1]);
    t.matrix[r][2] = Fixed(a.m[r][2] + a.m[r][0] * ox + a.m[r][1] * oy);
  }
  return t;
}

bool g_own_sampling = true;

// Bilinear draws that do not repeat are sampled by our own loop. Even where pixman has a
// fast path (unturned, full brightness, copied or laid over), ours lets a brighter picture's
// second pass reuse the samples.
bool OwnSampling(const Sampling& s) {
  if (!g_own_sampling || !s.bilinear) return false;
  return s.repeat == PIXMAN_REPEAT_NONE || s.repeat == PIXMAN_REPEAT_PAD;
}

// Composites samples (transparent where nothing was sampled) by the path the blend takes.
void ComposeSampled(const Target& t, const Rect& area, pixman_image_t* sampled, const uint8_t* coverage,
                    const Blend& b) {
  if (PixmanMode(b)) {
    PixmanComposite(t, area, sampled, 0, 0, false, coverage, b);
  } else if (BrightenedPixmanMode(b, coverage)) {
    BrightenedComposite(t, area, sampled, 0, 0, b);
  } else {
    Blend own = b;
    own.transparent = true;  // opacity is already in the samples
    CombineOnto(t, area, pixman_image_get_data(sampled), pixman_image_get_stride(sampled) / 4, coverage, own);
  }
}

}  // namespace

AffineMap Affine(double a11, double a12, double a13, double a21, double a22, double a23) {
  AffineMap a;
  a.m[0][0] = a11;
  a.m[0][1] = a12;
  a.m[0][2] = a13;
  a.m[1][0] = a21;
  a.m[1][1] = a22;
  a.m[1][2] = a23;
  return a;
}

void SetOwnSampling(bool on) { g_own_sampling = on; }

void DrawSampled(const Target& t, const Rect& area, Image& image, const Sampling& sampling,
                 const uint8_t* coverage, const Blend& b) {
  if (area.Empty() || DrawsNothing(b)) return;
  bool opaque = !b.transparent || !image.surface().has_alpha;
  pixman_image_t* src = image.Pixman(opaque);
  if (!src) return;
  // Sampling starts at the area's corner, so pixman sees area-relative coordinates.
  pixman_transform_t transform = FixedFrom(sampling.transform, area.x, area.y);
  int64_t x1 = 0, y1 = 0;
  if (!coverage && OwnSampling(sampling) && SamplesWholePixels(area, transform, image, &x1, &y1)) {
    // Bilinear in name only: each sample is a pixel of the image.
    DrawUnscaled(t, area, image, static_cast<int>(x1), static_cast<int>(y1), b);
    return;
  }
  coverage = MergedCoverage(area, coverage);
  if (OwnSampling(sampling)) {
    // The samples are brightened here, so they composite at full brightness.
    pixman_image_t* sampled = UntintedSamples(area, transform, image, opaque, sampling.repeat);
    if (!FullBrightness(b)) {
      pixman_image_t* untinted = sampled;
      sampled = ScratchImage(kSampledSlot, area.w, area.h);
      TintSamples(pixman_image_get_data(untinted), pixman_image_get_stride(untinted) / 4, area.w, area.h,
                  b.bright, pixman_image_get_data(sampled), pixman_image_get_stride(sampled) / 4);
    }
    Blend full = b;
    full.bright[0] = full.bright[1] = full.bright[2] = 255;
    if (coverage && !FullBrightness(b)) {
      // A brightened draw under coverage takes the per-pixel loop's order: coverage, then
      // the parameter.
      full.transparent = true;
      CombineOnto(t, area, pixman_image_get_data(sampled), pixman_image_get_stride(sampled) / 4, coverage, full);
    } else {
      ComposeSampled(t, area, sampled, coverage, full);
    }
    return;
  }
  pixman_image_set_transform(src, &transform);
  pixman_image_set_filter(src, sampling.bilinear ? PIXMAN_FILTER_BILINEAR : PIXMAN_FILTER_NEAREST, nullptr,
                          0);
  pixman_image_set_repeat(src, sampling.repeat);
  // A sampled opaque image still leaves its outside transparent.
  bool copies = opaque && sampling.repeat != PIXMAN_REPEAT_NONE;
  if (PixmanMode(b)) {
    PixmanComposite(t, area, src, 0, 0, copies, coverage, b);
  } else if (BrightenedPixmanMode(b, coverage)) {
    BrightenedComposite(t, area, src, 0, 0, b);
  } else {
    pixman_image_t* sampled = ScratchImage(kSampledSlot, area.w, area.h);
    pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, sampled, 0, 0, 0, 0, 0, 0, area.w, area.h);
    ComposeSampled(t, area, sampled, coverage, b);
  }
  pixman_image_set_transform(src, nullptr);
  pixman_image_set_filter(src, PIXMAN_FILTER_NEAREST, nullptr, 0);
  pixman_image_set_repeat(src, PIXMAN_REPEAT_NONE);
}

void DrawUnscaled(const Target& t, const Rect& area, Image& image, int src_x, int src_y, const Blend& b) {
  if (area.Empty() || DrawsNothing(b)) return;
  bool opaque = !b.transparent || !image.surface().has_alpha;
  const uint8_t* coverage = MergedCoverage(area, nullptr);
  if (PixmanMode(b) || BrightenedPixmanMode(b, coverage)) {
    pixman_image_t* src = image.Pixman(opaque);
    if (!src) return;
    if (PixmanMode(b))
      PixmanComposite(t, area, src, src_x, src_y, opaque, coverage, b);
    else
      BrightenedComposite(t, area, src, src_x, src_y, b);
    return;
  }
  Rect from = image.Area();
  const Surface& s = image.surface();
  const uint32_t* p = s.pixels.data() + static_cast<size_t>(from.y + src_y) * s.width + from.x + src_x;
  Blend opaque_blend = b;
  opaque_blend.transparent = !opaque;
  CombineOnto(t, area, p, s.width, coverage, opaque_blend);
}

}  // namespace platform::internal
