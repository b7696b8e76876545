// Bilinear sampling through an affine map, done here rather than by pixman: its general
// affine path costs several times more per pixel. The steps, the 7-bit weights and the
// truncation are pixman's, so both give the same pixels bit for bit.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
// A wider path for processors with 256-bit integer lanes, chosen at run time.
#include <immintrin.h>
#define GAME_SAMPLE_AVX2 1
#endif

#include "platform/internal/graphics_internal.h"

namespace platform::internal {
namespace {

constexpr int kWeightBits = 7;
constexpr int kWeightOne = 1 << kWeightBits;
constexpr int64_t kHalf = pixman_fixed_1 / 2;

inline int WeightOf(int64_t fixed) { return static_cast<int>((fixed >> (16 - kWeightBits)) & (kWeightOne - 1)); }

// Used by the portable path only, where SSE2 is missing.
[[maybe_unused]] inline uint32_t Mul(uint32_t a, uint32_t b) {
  uint32_t t = a * b + 128;
  return (t + (t >> 8)) >> 8;
}

struct Source {
  const uint32_t* bits;
  int64_t width, height, stride;
  uint32_t fill;  // or-ed into every pixel read: an opaque view reads alpha 255
  const uint32_t* Row(int64_t y) const { return bits + y * stride; }
};

#if defined(__SSE2__)
// A pixel's four channels as 32-bit lanes until it is stored.
using Lanes = __m128i;

// The two rows first, exactly, then across: the same sum of the four weighted taps,
// truncated, two channels of a tap per 32-bit lane.
inline Lanes Mix(uint32_t tl, uint32_t tr, uint32_t bl, uint32_t br, int dx, int dy) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i top = _mm_unpacklo_epi8(_mm_set_epi32(0, 0, static_cast<int>(tr), static_cast<int>(tl)), zero);
  const __m128i bottom = _mm_unpacklo_epi8(_mm_set_epi32(0, 0, static_cast<int>(br), static_cast<int>(bl)), zero);
  const __m128i rows = _mm_add_epi16(_mm_mullo_epi16(top, _mm_set1_epi16(static_cast<short>(kWeightOne - dy))),
                                     _mm_mullo_epi16(bottom, _mm_set1_epi16(static_cast<short>(dy))));
  // Each channel's left and right value side by side, then weighted across in one step.
  const __m128i pairs = _mm_unpacklo_epi16(rows, _mm_shuffle_epi32(rows, _MM_SHUFFLE(1, 0, 3, 2)));
  const __m128i sum = _mm_madd_epi16(pairs, _mm_set1_epi32((dx << 16) | (kWeightOne - dx)));
  return _mm_srli_epi32(sum, 2 * kWeightBits);
}

// Brightness multiplies the colour channels of each sample (alpha times 255 is itself),
// with the rounding of the compositing path.
class Tint {
 public:
  bool On() const { return on_; }
  __m128i Factors() const { return factors_; }
  explicit Tint(const int* bright)
      : on_(bright[0] != 255 || bright[1] != 255 || bright[2] != 255),
        factors_(_mm_set_epi16(255, static_cast<short>(bright[0]), static_cast<short>(bright[1]),
                               static_cast<short>(bright[2]), 255, static_cast<short>(bright[0]),
                               static_cast<short>(bright[1]), static_cast<short>(bright[2]))) {}

  void Store(uint32_t* at, Lanes a) const {
    const __m128i v = Apply(_mm_packs_epi32(a, a));
    *at = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(v, v)));
  }
  void StorePair(uint32_t* at, Lanes a, Lanes b) const {
    const __m128i v = Apply(_mm_packs_epi32(a, b));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(at), _mm_packus_epi16(v, v));
  }
  // `n` pixels read as they are (or-ed with `fill`), four at a time.
  void Row(uint32_t* to, const uint32_t* from, int64_t n, uint32_t fill) const {
    const __m128i f = _mm_set1_epi32(static_cast<int>(fill)), zero = _mm_setzero_si128();
    int64_t i = 0;
    for (; i + 4 <= n; i += 4) {
      __m128i v = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i)), f);
      if (on_) v = _mm_packus_epi16(Apply(_mm_unpacklo_epi8(v, zero)), Apply(_mm_unpackhi_epi8(v, zero)));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), v);
    }
    for (; i < n; ++i) {
      const __m128i v = Apply(_mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(from[i] | fill)), zero));
      to[i] = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(v, v)));
    }
  }

 private:
  __m128i Apply(__m128i v) const {
    if (!on_) return v;
    const __m128i t = _mm_adds_epu16(_mm_mullo_epi16(v, factors_), _mm_set1_epi16(0x80));
    return _mm_mulhi_epu16(t, _mm_set1_epi16(0x0101));
  }
  bool on_;
  __m128i factors_;
};
#else
using Lanes = uint32_t;

// pixman's portable form: two channels per 64-bit lane, 8-bit weights.
inline Lanes Mix(uint32_t tl, uint32_t tr, uint32_t bl, uint32_t br, int dx, int dy) {
  dx <<= 8 - kWeightBits;
  dy <<= 8 - kWeightBits;
  const uint64_t wxy = uint64_t(dx) * dy, wxiy = uint64_t(dx) * (256 - dy);
  const uint64_t wixy = uint64_t(256 - dx) * dy, wixiy = uint64_t(256 - dx) * (256 - dy);
  auto ab = [](uint32_t p) { return uint64_t(p & 0xff0000ffu); };
  uint64_t f = ab(tl) * wixiy + ab(tr) * wxiy + ab(bl) * wixy + ab(br) * wxy;
  uint64_t r = f & 0x0000ff0000ff0000ull;
  auto rg = [](uint32_t p) { return ((uint64_t(p) << 16) & 0x000000ff00000000ull) | (p & 0x0000ff00u); };
  f = rg(tl) * wixiy + rg(tr) * wxiy + rg(bl) * wixy + rg(br) * wxy;
  r |= ((f >> 16) & 0x000000ff00000000ull) | (f & 0xff000000ull);
  return static_cast<uint32_t>(r >> 16);
}

class Tint {
 public:
  explicit Tint(const int* bright) : bright_{bright[0], bright[1], bright[2]} {}
  void Store(uint32_t* at, Lanes s) const {
    *at = (s & 0xFF000000u) | (Mul((s >> 16) & 0xFF, bright_[0]) << 16) | (Mul((s >> 8) & 0xFF, bright_[1]) << 8) |
          Mul(s & 0xFF, bright_[2]);
  }
  void StorePair(uint32_t* at, Lanes a, Lanes b) const {
    Store(at, a);
    Store(at + 1, b);
  }
  void Row(uint32_t* to, const uint32_t* from, int64_t n, uint32_t fill) const {
    for (int64_t i = 0; i < n; ++i) Store(to + i, from[i] | fill);
  }

 private:
  uint32_t bright_[3];
};
#endif

// The pixels of a row whose taps can touch an image `limit` pixels long on an axis where
// the sample point starts at `start` and moves `step` per pixel narrow [lo, hi).
// `inverse` is 1 / step: the margin of a pixel on each side outweighs its rounding.
void KeepWithin(int64_t start, int64_t step, double inverse, int64_t limit, double& lo, double& hi) {
  const double first = double(-kHalf - start), last = double(limit * pixman_fixed_1 + kHalf - start);
  if (step == 0) {
    if (!(first <= 0 && 0 < last)) hi = lo;
    return;
  }
  double a = first * inverse, b = last * inverse;
  if (a > b) std::swap(a, b);
  lo = std::max(lo, std::floor(a) - 1);
  hi = std::min(hi, std::ceil(b) + 1);
}

// One sample point as the taps' corner and weights.
struct Point {
  int64_t x1, y1;
  int dx, dy;
  Point(int64_t x, int64_t y) {
    const int64_t fx = x - kHalf, fy = y - kHalf;
    x1 = fx >> 16, y1 = fy >> 16;
    dx = WeightOf(fx), dy = WeightOf(fy);
  }
  bool Inside(const Source& s) const { return x1 >= 0 && x1 + 1 < s.width && y1 >= 0 && y1 + 1 < s.height; }
};

// Used by the portable path only, where SSE2 is missing.
[[maybe_unused]] inline Lanes MixInside(const Source& s, const Point& p) {
  const uint32_t* top = s.Row(p.y1) + p.x1;
  return Mix(top[0] | s.fill, top[1] | s.fill, top[s.stride] | s.fill, top[s.stride + 1] | s.fill, p.dx, p.dy);
}

// Taps outside the image are transparent.
inline Lanes MixAtEdge(const Source& s, const Point& p) {
  auto at = [&](int64_t cx, int64_t cy) {
    if (cx < 0 || cx >= s.width || cy < 0 || cy >= s.height) return 0u;
    return s.Row(cy)[cx] | s.fill;
  };
  return Mix(at(p.x1, p.y1), at(p.x1 + 1, p.y1), at(p.x1, p.y1 + 1), at(p.x1 + 1, p.y1 + 1), p.dx, p.dy);
}

// The pixels of [begin, end) whose four taps all lie inside the image, for a sample
// point moving (ux, uy) per pixel from (x, y) at `begin`: one interval, as each tap bound
// is linear in the pixel. Estimated, then its ends checked exactly; a pixel the estimate
// misses is sampled as an edge pixel, with the same result.
std::pair<int, int> InsideSpan(const Source& s, int begin, int end, int64_t x, int64_t y, int64_t ux,
                               int64_t uy, const double inverse[2]) {
  double lo = begin, hi = end;
  auto keep = [&](int64_t start, int64_t step, double inv, int64_t limit) {
    // 0 <= start - kHalf + k * step < (limit - 1) * 65536 for the k-th pixel from `begin`
    const double first = double(kHalf - start), last = double((limit - 1) * pixman_fixed_1 + kHalf - start);
    if (step == 0) {
      if (!(first <= 0 && 0 < last)) hi = lo;
      return;
    }
    double a = first * inv, b = last * inv;
    if (a > b) std::swap(a, b);
    lo = std::max(lo, begin + std::ceil(a));
    hi = std::min(hi, begin + std::floor(b) + 1);
  };
  keep(x, ux, inverse[0], s.width);
  keep(y, uy, inverse[1], s.height);
  if (!(lo < hi)) return {begin, begin};
  int a = static_cast<int>(lo), b = static_cast<int>(hi);
  auto inside = [&](int i) { return Point(x + ux * (i - begin), y + uy * (i - begin)).Inside(s); };
  while (a < b && !inside(a)) ++a;
  while (a < b && !inside(b - 1)) --b;
  return {a, b};
}

#if defined(__SSE2__)
// Two pixels whose taps all lie inside the image; each tap pair is one 64-bit read.
// Every weight as the register the mixing multiplies by, made once: for the rows, each
// channel's 16-bit weight; across, the left and right weights side by side.
struct WeightTables {
  __m128i upper[kWeightOne], lower[kWeightOne], across[kWeightOne];
  WeightTables() {
    for (int w = 0; w < kWeightOne; ++w) {
      upper[w] = _mm_set1_epi16(static_cast<short>(kWeightOne - w));
      lower[w] = _mm_set1_epi16(static_cast<short>(w));
      across[w] = _mm_set1_epi32((w << 16) | (kWeightOne - w));
    }
  }
};
const WeightTables& Weights() {
  static const WeightTables tables;
  return tables;
}

inline void StoreInsidePair(const Source& s, const Tint& tint, uint32_t* at, const Point& a, const Point& b) {
  const __m128i fill = _mm_set1_epi32(static_cast<int>(s.fill)), zero = _mm_setzero_si128();
  const WeightTables& w = Weights();
  auto mix = [&](const Point& p) {
    const uint32_t* top = s.Row(p.y1) + p.x1;
    const __m128i t = _mm_unpacklo_epi8(_mm_or_si128(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(top)), fill), zero);
    const __m128i u = _mm_unpacklo_epi8(
        _mm_or_si128(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(top + s.stride)), fill), zero);
    const __m128i rows = _mm_add_epi16(_mm_mullo_epi16(t, w.upper[p.dy]), _mm_mullo_epi16(u, w.lower[p.dy]));
    const __m128i pairs = _mm_unpacklo_epi16(rows, _mm_shuffle_epi32(rows, _MM_SHUFFLE(1, 0, 3, 2)));
    return _mm_srli_epi32(_mm_madd_epi16(pairs, w.across[p.dx]), 2 * kWeightBits);
  };
  tint.StorePair(at, mix(a), mix(b));
}
#else
inline void StoreInsidePair(const Source& s, const Tint& tint, uint32_t* at, const Point& a, const Point& b) {
  tint.StorePair(at, MixInside(s, a), MixInside(s, b));
}
#endif

#if defined(GAME_SAMPLE_AVX2)
bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}

__attribute__((target("avx2"))) inline __m256i Both(__m128i low, __m128i high) {
  return _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
}

__attribute__((target("avx2"))) inline __m256i TapPairs(const uint32_t* a, const uint32_t* b, __m256i fill) {
  const __m256i two = Both(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(a)),
                           _mm_loadl_epi64(reinterpret_cast<const __m128i*>(b)));
  return _mm256_unpacklo_epi8(_mm256_or_si256(two, fill), _mm256_setzero_si256());
}

// StoreInsidePair's mix for two pixels at once, one per 128-bit lane.
__attribute__((target("avx2"))) inline __m256i MixTwo(const Source& s, const WeightTables& w, const Point& a,
                                                      const Point& b, __m256i fill) {
  const uint32_t* ta = s.Row(a.y1) + a.x1;
  const uint32_t* tb = s.Row(b.y1) + b.x1;
  const __m256i t = TapPairs(ta, tb, fill), u = TapPairs(ta + s.stride, tb + s.stride, fill);
  const __m256i rows = _mm256_add_epi16(_mm256_mullo_epi16(t, Both(w.upper[a.dy], w.upper[b.dy])),
                                        _mm256_mullo_epi16(u, Both(w.lower[a.dy], w.lower[b.dy])));
  const __m256i pairs = _mm256_unpacklo_epi16(rows, _mm256_shuffle_epi32(rows, _MM_SHUFFLE(1, 0, 3, 2)));
  return _mm256_srli_epi32(_mm256_madd_epi16(pairs, Both(w.across[a.dx], w.across[b.dx])), 2 * kWeightBits);
}

// Untinted pixels [i, end) of a row whose taps all lie inside the image, four at a time,
// from the sample point (px, py) at i. Returns the first pixel left over.
__attribute__((target("avx2"))) int StoreInsideQuads(const Source& s, uint32_t* row, int i, int end,
                                                     int64_t px, int64_t py, int64_t ux, int64_t uy) {
  const __m256i fill = _mm256_set1_epi32(static_cast<int>(s.fill));
  const WeightTables& w = Weights();
  for (; i + 3 < end; i += 4, px += 4 * ux, py += 4 * uy) {
    const Point p0(px, py), p1(px + ux, py + uy), p2(px + 2 * ux, py + 2 * uy), p3(px + 3 * ux, py + 3 * uy);
    // The lanes hold pixels 0 and 2, then 1 and 3, so that packing leaves each lane's
    // two pixels in order.
    const __m256i packed = _mm256_packus_epi16(
        _mm256_packs_epi32(MixTwo(s, w, p0, p2, fill), MixTwo(s, w, p1, p3, fill)), _mm256_setzero_si256());
    _mm_storeu_si128(reinterpret_cast<__m128i*>(row + i),
                     _mm256_castsi256_si128(_mm256_permute4x64_epi64(packed, _MM_SHUFFLE(3, 1, 2, 0))));
  }
  return i;
}
#endif

// A row of an unrepeated draw over [begin, end): the edges tap by tap, the inside two
// pixels at a time.
void SampleRowUnrepeated(const Source& s, const Tint& tint, uint32_t* row, int begin, int end, int64_t x,
                         int64_t y, int64_t ux, int64_t uy, const double inverse[2]) {
  const auto [inside_begin, inside_end] = InsideSpan(s, begin, end, x, y, ux, uy, inverse);
  auto at = [&](int i) { return Point(x + ux * (i - begin), y + uy * (i - begin)); };
  for (int i = begin; i < inside_begin; ++i) tint.Store(row + i, MixAtEdge(s, at(i)));
  int i = inside_begin;
#if defined(GAME_SAMPLE_AVX2)
  if (!tint.On() && HasAvx2()) {
    i = StoreInsideQuads(s, row, i, inside_end, x + ux * (i - begin), y + uy * (i - begin), ux, uy);
  }
#endif
  int64_t px = x + ux * (i - begin), py = y + uy * (i - begin);
  for (; i + 1 < inside_end; i += 2, px += 2 * ux, py += 2 * uy) {
    StoreInsidePair(s, tint, row + i, Point(px, py), Point(px + ux, py + uy));
  }
  for (; i < end; ++i) tint.Store(row + i, MixAtEdge(s, at(i)));
}

int64_t Pad(int64_t v, int64_t limit) { return std::clamp<int64_t>(v, 0, limit - 1); }

// A row of a padded draw: taps outside the image repeat its edge.
void SampleRowPadded(const Source& s, const Tint& tint, uint32_t* row, int end, int64_t x, int64_t y, int64_t ux,
                     int64_t uy) {
  for (int i = 0; i < end; ++i, x += ux, y += uy) {
    const Point p(x, y);
    const uint32_t* top = s.Row(Pad(p.y1, s.height));
    const uint32_t* bottom = s.Row(Pad(p.y1 + 1, s.height));
    const int64_t left = Pad(p.x1, s.width), right = Pad(p.x1 + 1, s.width);
    tint.Store(row + i, Mix(top[left] | s.fill, top[right] | s.fill, bottom[left] | s.fill, bottom[right] | s.fill,
                            p.dx, p.dy));
  }
}

// Each sample a single tap: see SamplesWholePixels.
void CopyTaps(const Source& s, const Tint& tint, int width, int height, int64_t x1, int64_t y1, uint32_t* out,
              int out_stride) {
  for (int j = 0; j < height; ++j) {
    tint.Row(out + static_cast<size_t>(j) * out_stride, s.Row(y1 + j) + x1, width, s.fill);
  }
}

#if defined(__SSE2__)
// An unturned padded draw: every row takes its taps from the same columns with the same
// weights, and each row's two image rows are mixed once per image column (exactly, as
// 16-bit channels) before the columns are mixed per pixel, two pixels at a time.
struct PaddedColumn {
  __m128i weights;  // the right tap's weight in the high halves, the left's in the low
  size_t left;      // the left tap's entry in a row's mixed columns; the right tap's follows it
};

#if defined(GAME_SAMPLE_AVX2)
__attribute__((target("avx2"))) inline __m256i AcrossTwo(const uint64_t* mixed, const PaddedColumn& a,
                                                         const PaddedColumn& b) {
  const __m256i v = Both(_mm_loadu_si128(reinterpret_cast<const __m128i*>(mixed + a.left)),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(mixed + b.left)));
  const __m256i pairs = _mm256_unpacklo_epi16(v, _mm256_shuffle_epi32(v, _MM_SHUFFLE(1, 0, 3, 2)));
  return _mm256_srli_epi32(_mm256_madd_epi16(pairs, Both(a.weights, b.weights)), 2 * kWeightBits);
}

// Tint::Apply on 16 channels.
__attribute__((target("avx2"))) inline __m256i TintChannels(__m256i v, __m256i factors) {
  const __m256i t = _mm256_adds_epu16(_mm256_mullo_epi16(v, factors), _mm256_set1_epi16(0x80));
  return _mm256_mulhi_epu16(t, _mm256_set1_epi16(0x0101));
}

// Tint::Row eight pixels at a time; returns the first pixel left over.
__attribute__((target("avx2"))) int TintOctets(const uint32_t* from, uint32_t* to, int n, __m128i factors) {
  const __m256i f = Both(factors, factors), zero = _mm256_setzero_si256();
  int i = 0;
  for (; i + 7 < n; i += 8) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + i));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + i),
                        _mm256_packus_epi16(TintChannels(_mm256_unpacklo_epi8(v, zero), f),
                                            TintChannels(_mm256_unpackhi_epi8(v, zero), f)));
  }
  return i;
}

// ScaledPadded's columns mixed across four pixels at a time, untinted, as StoreInsideQuads
// does. Returns the first pixel left over.
__attribute__((target("avx2"))) int AcrossQuads(const uint64_t* mixed, const PaddedColumn* columns,
                                                uint32_t* row, int width) {
  int i = 0;
  for (; i + 3 < width; i += 4) {
    const PaddedColumn* c = columns + i;
    const __m256i packed =
        _mm256_packus_epi16(_mm256_packs_epi32(AcrossTwo(mixed, c[0], c[2]), AcrossTwo(mixed, c[1], c[3])),
                            _mm256_setzero_si256());
    _mm_storeu_si128(reinterpret_cast<__m128i*>(row + i),
                     _mm256_castsi256_si128(_mm256_permute4x64_epi64(packed, _MM_SHUFFLE(3, 1, 2, 0))));
  }
  return i;
}
#endif

class ScaledPadded {
 public:
  ScaledPadded(const Source& s, const Tint& tint, int width, int64_t x0, int64_t ux) : s_(s), tint_(tint) {
    columns_.resize(static_cast<size_t>(width));
    for (int i = 0; i < width; ++i, x0 += ux) {
      const Point p(x0, 0);
      columns_[i] = {_mm_set1_epi32((p.dx << 16) | (kWeightOne - p.dx)),
                     static_cast<size_t>(std::clamp<int64_t>(p.x1, -1, s.width - 1) + 1)};
    }
    mixed_.resize(static_cast<size_t>(s.width) + 2);
  }

  void Row(uint32_t* row, int64_t y) {
    const Point p(0, y);
    const uint32_t* top = s_.Row(Pad(p.y1, s_.height));
    const uint32_t* bottom = s_.Row(Pad(p.y1 + 1, s_.height));
    const __m128i wt = _mm_set1_epi16(static_cast<short>(kWeightOne - p.dy));
    const __m128i wb = _mm_set1_epi16(static_cast<short>(p.dy));
    const __m128i zero = _mm_setzero_si128(), fill = _mm_set1_epi32(static_cast<int>(s_.fill));
    auto mix = [&](__m128i t, __m128i b) {
      return _mm_add_epi16(_mm_mullo_epi16(t, wt), _mm_mullo_epi16(b, wb));
    };
    uint64_t* m = mixed_.data() + 1;
    int64_t c = 0;
    for (; c + 4 <= s_.width; c += 4) {
      const __m128i t = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(top + c)), fill);
      const __m128i b = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + c)), fill);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(m + c),
                       mix(_mm_unpacklo_epi8(t, zero), _mm_unpacklo_epi8(b, zero)));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(m + c + 2),
                       mix(_mm_unpackhi_epi8(t, zero), _mm_unpackhi_epi8(b, zero)));
    }
    for (; c < s_.width; ++c) {
      auto one = [&](const uint32_t* r) {
        return _mm_unpacklo_epi8(_mm_or_si128(_mm_cvtsi32_si128(static_cast<int>(r[c])), fill), zero);
      };
      _mm_storel_epi64(reinterpret_cast<__m128i*>(m + c), mix(one(top), one(bottom)));
    }
    // Padding: the columns left and right of the image repeat its edge columns.
    m[-1] = m[0];
    m[s_.width] = m[s_.width - 1];
    const int width = static_cast<int>(columns_.size());
    int i = 0;
#if defined(GAME_SAMPLE_AVX2)
    if (!tint_.On() && HasAvx2()) i = AcrossQuads(mixed_.data(), columns_.data(), row, width);
#endif
    for (; i + 1 < width; i += 2) tint_.StorePair(row + i, Across(columns_[i]), Across(columns_[i + 1]));
    if (i < width) tint_.Store(row + i, Across(columns_[i]));
  }

 private:
  using Column = PaddedColumn;

  Lanes Across(const Column& c) const {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&mixed_[c.left]));
    const __m128i pairs = _mm_unpacklo_epi16(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(1, 0, 3, 2)));
    return _mm_srli_epi32(_mm_madd_epi16(pairs, c.weights), 2 * kWeightBits);
  }

  const Source& s_;
  const Tint& tint_;
  std::vector<Column> columns_;
  // A row's mixed channels per image column, from the column left of the image to the one
  // right of it.
  std::vector<uint64_t> mixed_;
};
#endif

// Pixel (0, j)'s centre through the transform, rounded as pixman rounds: coordinate r.
int64_t RowStart(const pixman_transform_t& transform, int r, int j) {
  const int64_t py = pixman_int_to_fixed(j) + kHalf;
  const int64_t sum = int64_t{transform.matrix[r][0]} * kHalf + int64_t{transform.matrix[r][1]} * py +
                      int64_t{transform.matrix[r][2]} * pixman_fixed_1;
  return (sum + kHalf) >> 16;
}

}  // namespace

bool SamplesWholePixels(const Rect& area, const pixman_transform_t& transform, Image& image, int64_t* x1,
                        int64_t* y1) {
  const auto& m = transform.matrix;
  if (m[0][0] != pixman_fixed_1 || m[0][1] != 0 || m[1][0] != 0 || m[1][1] != pixman_fixed_1) return false;
  const Point first(RowStart(transform, 0, 0), RowStart(transform, 1, 0));
  const Rect from = image.Area();
  if (first.dx != 0 || first.dy != 0 || first.x1 < 0 || first.x1 + area.w > from.w || first.y1 < 0 ||
      first.y1 + area.h > from.h) {
    return false;
  }
  *x1 = first.x1;
  *y1 = first.y1;
  return true;
}

void SampleBilinear(const Rect& area, const pixman_transform_t& transform, Image& image, bool opaque,
                    pixman_repeat_t repeat, const int* bright, uint32_t* out, int out_stride) {
  const Rect from = image.Area();
  const Surface& surface = image.surface();
  const Source source{surface.pixels.data() + static_cast<size_t>(from.y) * surface.width + from.x, from.w, from.h,
                      surface.width, opaque ? 0xff000000u : 0u};
  const Tint tint(bright);
  const int64_t ux = transform.matrix[0][0], uy = transform.matrix[1][0];
  auto point = [&](int r, int j) { return RowStart(transform, r, j); };
  int64_t x1 = 0, y1 = 0;
  if (SamplesWholePixels(area, transform, image, &x1, &y1)) {
    CopyTaps(source, tint, area.w, area.h, x1, y1, out, out_stride);
    return;
  }
#if defined(__SSE2__)
  if (repeat == PIXMAN_REPEAT_PAD && uy == 0 && transform.matrix[0][1] == 0) {
    ScaledPadded scaled(source, tint, area.w, point(0, 0), ux);
    for (int j = 0; j < area.h; ++j) scaled.Row(out + static_cast<size_t>(j) * out_stride, point(1, j));
    return;
  }
#endif
  const double inverse[2] = {ux == 0 ? 0.0 : 1.0 / double(ux), uy == 0 ? 0.0 : 1.0 / double(uy)};
  for (int j = 0; j < area.h; ++j) {
    uint32_t* row = out + static_cast<size_t>(j) * out_stride;
    const int64_t x0 = point(0, j), y0 = point(1, j);
    if (repeat == PIXMAN_REPEAT_PAD) {
      SampleRowPadded(source, tint, row, area.w, x0, y0, ux, uy);
      continue;
    }
    // Only the pixels some tap of which reaches the image are sampled: x and y are linear in i.
    double lo = 0, hi = area.w;
    KeepWithin(x0, ux, inverse[0], from.w, lo, hi);
    KeepWithin(y0, uy, inverse[1], from.h, lo, hi);
    if (!(lo < hi)) {
      std::fill(row, row + area.w, 0u);
      continue;
    }
    const int begin = static_cast<int>(lo), end = static_cast<int>(hi);
    std::fill(row, row + begin, 0u);
    std::fill(row + end, row + area.w, 0u);
    SampleRowUnrepeated(source, tint, row, begin, end, x0 + ux * begin, y0 + uy * begin, ux, uy, inverse);
  }
}

void TintSamples(const uint32_t* from, int from_stride, int width, int height, const int* bright,
                 uint32_t* to, int to_stride) {
  const Tint tint(bright);
  for (int j = 0; j < height; ++j) {
    const uint32_t* in = from + static_cast<size_t>(j) * from_stride;
    uint32_t* out = to + static_cast<size_t>(j) * to_stride;
    int i = 0;
#if defined(GAME_SAMPLE_AVX2)
    if (tint.On() && HasAvx2()) i = TintOctets(in, out, width, tint.Factors());
#endif
    tint.Row(out + i, in + i, width - i, 0);
  }
}

}  // namespace platform::internal
