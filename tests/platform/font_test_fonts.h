#pragma once
// The font files the font tests draw with. They come with the packages scripts/setup
// installs; tests register them privately, so results do not depend on other fonts.

namespace test_fonts {

inline constexpr const char* kGothic = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";
inline constexpr const char* kPGothic = "/usr/share/fonts/opentype/ipafont-gothic/ipagp.ttf";
inline constexpr const char* kMincho = "/usr/share/fonts/opentype/ipafont-mincho/ipam.ttf";
inline constexpr const char* kPMincho = "/usr/share/fonts/opentype/ipafont-mincho/ipamp.ttf";
inline constexpr const char* kCjk = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
inline constexpr const char* kLatin = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline constexpr const char* kLatinSerif = "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf";
// Drawn to the widths of Arial, Times New Roman and Courier New.
inline constexpr const char* kMetricSans = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
inline constexpr const char* kMetricSerif =
    "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf";
inline constexpr const char* kMetricMono = "/usr/share/fonts/truetype/liberation2/LiberationMono-Regular.ttf";

}  // namespace test_fonts
