#pragma once
// The font files the font tests draw with. They come with the packages scripts/setup
// installs; tests register them privately, so results do not depend on other fonts.

namespace test_fonts {

inline constexpr const char* kGothic = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";
inline constexpr const char* kPGothic = "/usr/share/fonts/opentype/ipafont-gothic/ipagp.ttf";
inline constexpr const char* kMincho = "/usr/share/fonts/opentype/ipafont-mincho/ipam.ttf";
inline constexpr const char* kCjk = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
inline constexpr const char* kLatin = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

}  // namespace test_fonts
