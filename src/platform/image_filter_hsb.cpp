// The hue, saturation and brightness filter. A screen filter runs it on every pixel
// of every frame, and a screen's pixels are mostly distinct, so each row goes through
// the colour model in single precision as branch-free loops over the row that the
// compiler turns into vector code.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "platform/image_filters.h"
#include "platform/internal/filter_internal.h"
#include "platform/internal/vector_clones.h"

namespace platform {
namespace {

// What one call does to every pixel.
struct HsbSettings {
  bool keeps_colour;  // no hue or saturation change: only the brightness
  int mode;
  float hue_turn;  // the hue, or the shift, in turns (0..1)
  // Saturation s becomes s * saturation_scale + saturation_lift.
  float saturation_scale, saturation_lift;
  // Brightness on 0..255 channels, with the rounding half: v * slope + base.
  float brightness_slope, brightness_base;
};

HsbSettings SettingsFor(int mode, int hue, int saturation, int brightness) {
  HsbSettings s;
  s.keeps_colour = mode != kHsbAbsolute && hue % 360 == 0 && saturation == 0;
  s.mode = mode;
  double turn = hue / 360.0;
  s.hue_turn = static_cast<float>(turn - std::floor(turn));
  // Negative amounts take away in proportion, positive ones move toward the full value.
  saturation = std::clamp(saturation, -255, 255);
  s.saturation_scale = saturation < 0 ? (255 + saturation) / 255.0f : 1 - saturation / 255.0f;
  s.saturation_lift = saturation < 0 ? 0 : saturation / 255.0f;
  brightness = std::clamp(brightness, -255, 255);
  // Negative: v * (255 + b) / 255; positive: v + (255 - v) * b / 255.
  s.brightness_slope = brightness < 0 ? (255 + brightness) / 255.0f : 1 - brightness / 255.0f;
  s.brightness_base = (brightness < 0 ? 0.0f : static_cast<float>(brightness)) + 0.5f;
  return s;
}

// One row's channels (straight colour, 0..255) and alphas, as floats.
struct RowChannels {
  std::vector<float> r, g, b, a;
  explicit RowChannels(int width) : r(width), g(width), b(width), a(width) {}
};

// True when every pixel of the row is opaque: such a row is its own straight colour.
VECTOR_CLONES bool Opaque(const uint32_t* __restrict pixels, int width) {
  uint32_t all = 0xFF000000u;
  for (int x = 0; x < width; ++x) all &= pixels[x];
  return all == 0xFF000000u;
}

// Straight colour of premultiplied pixels: c * 255 / a rounded down after adding half
// of a. Single precision is exact here: the quotients that are not whole lie at least
// 1/255 away from one.
VECTOR_CLONES void Unpack(const uint32_t* __restrict pixels, int width, float* __restrict r, float* __restrict g,
                          float* __restrict b, float* __restrict a) {
  for (int x = 0; x < width; ++x) {
    const uint32_t p = pixels[x];
    const int alpha = static_cast<int>(p >> 24);
    const bool plain = alpha == 255 || alpha == 0;
    const float half = static_cast<float>(alpha >> 1), divisor = static_cast<float>(std::max(alpha, 1));
    auto straight = [&](int c) {
      float un = static_cast<float>(static_cast<int>((c * 255.0f + half) / divisor));
      return plain ? static_cast<float>(c) : std::min(un, 255.0f);
    };
    r[x] = straight(static_cast<int>((p >> 16) & 0xFF));
    g[x] = straight(static_cast<int>((p >> 8) & 0xFF));
    b[x] = straight(static_cast<int>(p & 0xFF));
    a[x] = static_cast<float>(alpha);
  }
}

// The fractional part of t >= 0.
inline float Fraction(float t) { return t - static_cast<float>(static_cast<int>(t)); }

// One channel of a colour given by lightness and saturation, at hue position t (turns):
// p, rising to q over the first sixth, q up to one half, falling back to p by two thirds.
// p and q lie within 0..255 (up to rounding), so the result rounds to a whole step there.
inline float HslChannel(float p, float q_minus_p, float t) {
  const float sixths = 6 * Fraction(t);
  const float share = std::max(0.0f, std::min(std::min(sixths, 1.0f), 4 - sixths));
  return static_cast<float>(static_cast<int>(p + q_minus_p * share + 0.5f));
}

// Hue and saturation through the hue-saturation-lightness model, on channels of
// 0..255 (lightness kept on that scale too). Every value is computed and the right one
// chosen, so that the loops that use it have no branches.
inline void HueAndSaturation(const HsbSettings& s, float& r, float& g, float& b) {
  const bool shift = s.mode == kHsbRelative, set = s.mode == kHsbAbsolute;
  const float mx = std::max(r, std::max(g, b)), mn = std::min(r, std::min(g, b));
  const float l = (mx + mn) / 2, d = mx - mn;
  const bool grey = d <= 0;
  // Black and grey divide 0 by 0 here; their quotients are never chosen.
  const float spread = l > 127.5f ? 510 - mx - mn : mx + mn;
  const float saturation = grey ? 0.0f : d / spread;
  // The hue's sextant: which channel is largest decides the pair that sets it.
  const float rise = mx == r ? g - b : mx == g ? b - r : r - g;
  const float base = mx == r ? (g < b ? 6.0f : 0.0f) : mx == g ? 2.0f : 4.0f;
  const float sextant = rise / d + base;
  const float own_turn = grey ? 0.0f : sextant * (1.0f / 6);
  const float shifted = own_turn + s.hue_turn;
  const float turn = set ? s.hue_turn : shift ? shifted : own_turn;
  const float sat = saturation * s.saturation_scale + s.saturation_lift;
  const float dark_q = l * (1 + sat), light_q = l + (255 - l) * sat;
  const float q = l < 127.5f ? dark_q : light_q, p = 2 * l - q;
  r = HslChannel(p, q - p, turn + 1.0f / 3);
  g = HslChannel(p, q - p, turn);
  b = HslChannel(p, q - p, turn + 2.0f / 3);
}

VECTOR_CLONES void ChangeHueAndSaturation(const HsbSettings& s, int width, float* __restrict r,
                                          float* __restrict g, float* __restrict b) {
  const HsbSettings settings = s;
  for (int x = 0; x < width; ++x) HueAndSaturation(settings, r[x], g[x], b[x]);
}

// Brightness: v * (255 + b) / 255 and v + (255 - v) * b / 255 never lie within 1/510
// of a half, so single precision rounds them as exactly as the 0..255 table of the
// definition would.
inline float Lit(const HsbSettings& s, float v) {
  return static_cast<float>(static_cast<int>(v * s.brightness_slope + s.brightness_base));
}

inline uint32_t LitOpaque(const HsbSettings& s, float r, float g, float b) {
  return 0xFF000000u | (static_cast<uint32_t>(Lit(s, r)) << 16) | (static_cast<uint32_t>(Lit(s, g)) << 8) |
         static_cast<uint32_t>(Lit(s, b));
}

// A row of opaque pixels, which are their own straight colour, in one pass.
VECTOR_CLONES void ConvertOpaqueRow(const HsbSettings& s, int width, uint32_t* __restrict pixels) {
  const HsbSettings settings = s;
  auto channel = [](uint32_t p, int shift) { return static_cast<float>((p >> shift) & 0xFF); };
  if (settings.keeps_colour) {
    for (int x = 0; x < width; ++x) {
      const uint32_t p = pixels[x];
      pixels[x] = LitOpaque(settings, channel(p, 16), channel(p, 8), channel(p, 0));
    }
    return;
  }
  for (int x = 0; x < width; ++x) {
    const uint32_t p = pixels[x];
    float r = channel(p, 16), g = channel(p, 8), b = channel(p, 0);
    HueAndSaturation(settings, r, g, b);
    pixels[x] = LitOpaque(settings, r, g, b);
  }
}

// Brightness, then premultiplied again; pixels with alpha 0 are left as they were.
VECTOR_CLONES void Pack(const HsbSettings& s, int width, const float* __restrict r, const float* __restrict g,
                        const float* __restrict b, const float* __restrict a, uint32_t* __restrict pixels) {
  const HsbSettings settings = s;
  for (int x = 0; x < width; ++x) {
    const float alpha = a[x];
    auto channel = [&](float v) {
      float lit = Lit(settings, v);
      float premultiplied = static_cast<float>(static_cast<int>((lit * alpha + 127) / 255));
      return static_cast<uint32_t>(alpha == 255 ? lit : premultiplied);
    };
    const uint32_t packed = (static_cast<uint32_t>(alpha) << 24) | (channel(r[x]) << 16) |
                            (channel(g[x]) << 8) | channel(b[x]);
    pixels[x] = alpha == 0 ? pixels[x] : packed;
  }
}

}  // namespace

int FilterHsb(int image, int mode, int hue, int saturation, int brightness) {
  internal::FilterArea area;
  if (!internal::FilterAreaOf(image, &area)) return -1;
  if (mode != kHsbAbsolute && hue % 360 == 0 && saturation == 0 && brightness == 0) return 0;
  const HsbSettings settings = SettingsFor(mode, hue, saturation, brightness);
  RowChannels row(area.width);
  for (int y = 0; y < area.height; ++y) {
    uint32_t* pixels = area.pixels + static_cast<size_t>(y) * area.stride;
    // A screen's rows are opaque and need no divisions for their straight colour.
    if (Opaque(pixels, area.width)) {
      ConvertOpaqueRow(settings, area.width, pixels);
      continue;
    }
    Unpack(pixels, area.width, row.r.data(), row.g.data(), row.b.data(), row.a.data());
    if (!settings.keeps_colour) {
      ChangeHueAndSaturation(settings, area.width, row.r.data(), row.g.data(), row.b.data());
    }
    Pack(settings, area.width, row.r.data(), row.g.data(), row.b.data(), row.a.data(), pixels);
  }
  return 0;
}

}  // namespace platform
