/*
 * Builds escape sequences as plain strings, so a test can join them to literal text with + and use
 * the result as a context's source text. Seq passes a bare code number and ready-made argument
 * bytes to the test writer, while the others hand an EscapeCode to EncodeEscape, with a number
 * where the code takes one. Nothing is kept between calls.
 */
#pragma once
// Escaped-text sequences for the renderer tests, in the words of the code table.

#include <string>

#include "data/escaped_text.h"
#include "support/escaped_text_writer.h"

namespace text_test {

// The argument is already in stored form, so a test can pass values out of range, as in Seq(17,
// "\xF0\x01") for a font slot.
inline std::string Seq(int code, const std::string& args = {}) { return escaped_text_writer::Sequence(code, args); }
inline std::string Colour(int n) { return EncodeEscape(EscapeCode::Colour, n); }
inline std::string FontSize(int n) { return EncodeEscape(EscapeCode::FontSize, n); }
inline std::string OutlineOn() { return EncodeEscape(EscapeCode::OutlineOn); }
inline std::string CharSpacing(int n) { return EncodeEscape(EscapeCode::CharSpacing, n); }
// EncodeEscape gets the code alone, so the comma and the closing bracket are added here. Neither
// part is escaped: a comma or "]" inside one goes into the text as it is.
inline std::string Ruby(const std::string& base, const std::string& reading) {
  return EncodeEscape(EscapeCode::Ruby) + base + "," + reading + "]";
}
inline std::string InstantOff() { return EncodeEscape(EscapeCode::InstantOff); }
inline std::string Speed(int n) { return EncodeEscape(EscapeCode::Speed, n); }
inline std::string Pause() { return EncodeEscape(EscapeCode::Pause); }
inline std::string KeyWait() { return EncodeEscape(EscapeCode::KeyWait); }
inline std::string LineSpacing(int n) { return EncodeEscape(EscapeCode::LineSpacing, n); }
inline std::string Centre() { return EncodeEscape(EscapeCode::AlignCentre); }
inline std::string Right() { return EncodeEscape(EscapeCode::AlignRight); }
inline std::string Icon(int n, bool nearest = false) {
  return EncodeEscape(nearest ? EscapeCode::IconNearest : EscapeCode::Icon, n);
}
inline std::string Image(const std::string& name, bool nearest = false) {
  return EncodeEscape(nearest ? EscapeCode::ImageNearest : EscapeCode::Image) + name + "]";
}
inline std::string SetY(int n) { return EncodeEscape(EscapeCode::SetY, n); }
inline std::string InstantOn() { return EncodeEscape(EscapeCode::InstantOn); }
inline std::string OutlineColour(int n) { return EncodeEscape(EscapeCode::OutlineColour, n); }
inline std::string OutlineSize(int n) { return EncodeEscape(EscapeCode::OutlineSize, n); }
inline std::string ShadowColour(int n) { return EncodeEscape(EscapeCode::ShadowColour, n); }
inline std::string IconSize(int n) { return EncodeEscape(EscapeCode::IconSize, n); }
inline std::string ShadowOn() { return EncodeEscape(EscapeCode::ShadowOn); }
inline std::string ShadowOff() { return EncodeEscape(EscapeCode::ShadowOff); }

}  // namespace text_test
