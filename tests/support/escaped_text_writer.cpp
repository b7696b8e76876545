/*
 * Builds escape sequences byte by byte and assembles them into whole and deliberately broken
 * texts. Digits encodes a number, Sequence puts the frame round any arguments, and Number joins
 * the two; MixedText and part of Damaged are built from them. DamagedTexts then gathers the
 * results into one list. Nothing is shared between calls.
 */
#include "support/escaped_text_writer.h"

namespace escaped_text_writer {

// Fills the string from the back, so the lowest digit comes last. Digits(300, 3) gives 44, 4 and
// 0, stored as the bytes 0E 12 3A.
std::string Digits(int64_t v, int count) {
  std::string out(static_cast<size_t>(count), '\0');
  for (int i = count - 1; i >= 0; --i) {
    const int64_t digit = i == 0 ? v : v % 64;
    out[static_cast<size_t>(i)] = static_cast<char>(static_cast<uint8_t>(digit + 14));
    v /= 64;
  }
  return out;
}

std::string Sequence(int code, std::string_view arguments) {
  // The length counts itself and the code but not the leading 01, so three argument bytes give 5.
  // It is one byte, so arguments must stay within 253 bytes.
  std::string out = {'\x01', static_cast<char>(2 + arguments.size()), static_cast<char>(code)};
  out.append(arguments);
  return out;
}

std::string Number(int code, int64_t stored, int digits, bool final_byte) {
  return Sequence(code, Digits(stored, digits) + (final_byte ? std::string("\x01") : std::string()));
}

std::string OldSequence(int old_code, std::string_view arguments) {
  std::string out = {'\x01', static_cast<char>(old_code)};
  out.append(arguments);
  return out;
}

std::string Damaged(Damage damage) {
  using namespace std::string_literals;
  switch (damage) {
    case Damage::kCutAfterEscape: return "A\x01"s;
    case Damage::kCutAfterLength: return "A\x01\x06"s;
    case Damage::kCutAfterCode: return "A\x01\x06\x02"s;
    // The start of Number(2, 300, 3, true), stopped after the second of its three digits.
    case Damage::kCutInArguments: return "A\x01\x06\x02\x0E\x12"s;
    // The "s" suffix keeps the NUL inside the text. "B" is a separate literal because \x02B would
    // be read as one hex escape.
    case Damage::kLengthZero: return "A\x01\x00\x02"s + "B";
    case Damage::kLengthOne: return "A\x01\x01"s + "B";
    case Damage::kUnknownCode: return "A"s + Sequence(42, "\x0E\x0E\x0E"s) + "B";
    case Damage::kLowDigits: return "A"s + Sequence(22, "\x00\x05\x0D"s) + "B";
    case Damage::kShortKnownCode: return "A"s + Sequence(2, "\x0E"s) + "B";
    case Damage::kLeadByteAtEnd: return "A\xE3\x81"s;
  }
  return {};
}

std::string MixedText() {
  using namespace std::string_literals;
  return "あ"s + Sequence(9) + "漢字,かんじ]" + Sequence(23) + "pic.png]" + Number(22, 12, 3, false) +
         Number(2, 300, 3, true) + "é" + Sequence(1) + "z";
}

std::vector<std::string> DamagedTexts() {
  std::vector<std::string> texts;
  // The loop counts from the first enumerator to the last, so a new kind of damage is covered only
  // if it stands between them.
  for (int d = static_cast<int>(Damage::kCutAfterEscape); d <= static_cast<int>(Damage::kLeadByteAtEnd); ++d) {
    texts.push_back(Damaged(static_cast<Damage>(d)));
  }
  const std::string mixed = MixedText();
  // Runs from the empty text to the whole one, and cuts inside multibyte characters as well as
  // inside sequences.
  for (size_t cut = 0; cut <= mixed.size(); ++cut) texts.push_back(mixed.substr(0, cut));
  return texts;
}

}  // namespace escaped_text_writer
