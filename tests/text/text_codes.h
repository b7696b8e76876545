#pragma once
// Escaped-text sequences for the renderer tests.

#include <string>

namespace text_test {

inline std::string Digits(int v, int count) {
  std::string s;
  for (int i = count - 1; i >= 0; --i) {
    int d = v;
    for (int k = 0; k < i; ++k) d /= 64;
    s += static_cast<char>((i == count - 1 ? d : d % 64) + 14);
  }
  return s;
}
inline std::string Seq(int code, const std::string& args = {}) {
  return std::string{'\x01', static_cast<char>(args.size() + 2), static_cast<char>(code)} + args;
}
inline std::string Colour(int n) { return Seq(2, Digits(n, 3) + '\x01'); }
inline std::string FontSize(int n) { return Seq(3, Digits(n, 2) + '\x01'); }
inline std::string OutlineOn() { return Seq(5); }
inline std::string CharSpacing(int n) { return Seq(7, std::string(1, static_cast<char>(n + 120))); }
inline std::string Ruby(const std::string& base, const std::string& reading) {
  return Seq(9) + base + "," + reading + "]";
}
inline std::string InstantOff() { return Seq(11); }
inline std::string Speed(int n) { return Seq(12, Digits(n, 3) + '\x01'); }
inline std::string Pause() { return Seq(14); }
inline std::string KeyWait() { return Seq(15); }
inline std::string LineSpacing(int n) { return Seq(18, Digits(n + 1000, 2)); }
inline std::string Centre() { return Seq(20); }
inline std::string Right() { return Seq(21); }
inline std::string Icon(int n, bool nearest = false) { return Seq(nearest ? 31 : 22, Digits(n, 3)); }
inline std::string Image(const std::string& name, bool nearest = false) { return Seq(nearest ? 34 : 23) + name + "]"; }
inline std::string SetY(int n) { return Seq(30, Digits(n + 5000, 2) + '\x01'); }
inline std::string InstantOn() { return Seq(32); }
inline std::string OutlineColour(int n) { return Seq(33, Digits(n + 1, 3)); }
inline std::string OutlineSize(int n) { return Seq(35, Digits(n, 2) + '\x01'); }
inline std::string ShadowColour(int n) { return Seq(36, Digits(n + 1, 3)); }
inline std::string IconSize(int n) { return Seq(37, Digits(n, 3)); }
inline std::string ShadowOn() { return Seq(40); }
inline std::string ShadowOff() { return Seq(41); }

}  // namespace text_test
