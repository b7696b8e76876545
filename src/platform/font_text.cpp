// Stepping through text: UTF-8 characters and the byte length of a character in a
// code page. Both stop at the end of the text, whatever its last bytes promise.

#include "platform/internal/font_internal.h"
#include "platform/text_conversion.h"

namespace platform {
namespace internal {

int DecodeUtf8(std::string_view text, size_t pos, char32_t* code) {
  if (pos >= text.size()) {
    *code = 0;
    return 0;
  }
  auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
  uint8_t lead = byte(pos);
  if (lead < 0x80) {
    *code = lead;
    return 1;
  }
  int need;
  char32_t value;
  uint8_t low = 0x80, high = 0xBF;  // range of the first continuation byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    need = 1, value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    need = 2, value = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;   // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    need = 3, value = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
  } else {
    *code = kReplacementCharacter;
    return 1;
  }
  int taken = 1;
  for (int i = 0; i < need; ++i) {
    size_t at = pos + taken;
    if (at >= text.size()) break;
    uint8_t b = byte(at);
    uint8_t lo = i == 0 ? low : 0x80, hi = i == 0 ? high : 0xBF;
    if (b < lo || b > hi) break;
    value = (value << 6) | (b & 0x3F);
    ++taken;
  }
  *code = taken == need + 1 ? value : kReplacementCharacter;
  return taken;
}

}  // namespace internal

int GetCharBytes(int code_page, std::string_view text, size_t pos) {
  if (pos >= text.size()) return 0;
  uint8_t lead = static_cast<uint8_t>(text[pos]);
  bool double_byte = false;
  switch (code_page) {
    case kCodePageUtf8: {
      char32_t code;
      return internal::DecodeUtf8(text, pos, &code);
    }
    case kCodePageJapanese:
      double_byte = (lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC);
      break;
    case kCodePageKorean:
    case kCodePageTraditionalChinese:
    case kCodePageSimplifiedChinese:
      double_byte = lead >= 0x81 && lead <= 0xFE;
      break;
    default:
      break;
  }
  return double_byte && pos + 1 < text.size() ? 2 : 1;
}

}  // namespace platform
