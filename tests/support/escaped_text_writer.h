#pragma once
// Test-side writer of EscapedText bytes, independent of the program's own encoder:
// sequences from a code and its stored value, the older two-byte form of old saves,
// and damaged texts of every kind a reader must survive. Plain C++, shared with the
// fuzzers.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace escaped_text_writer {

// `count` base-64 digits of v, most significant first, each plus 14. The first digit
// keeps whatever v holds above the lower digits (wrapping as a byte).
std::string Digits(int64_t v, int count);

// 01, L = 2 + argument bytes, the code, the arguments.
std::string Sequence(int code, std::string_view arguments = {});
// A sequence of a code with a stored (already biased) value in `digits` digits,
// followed by the byte 1 when `final_byte`.
std::string Number(int code, int64_t stored, int digits, bool final_byte);

// The older form: 01, the old code, then the arguments as today's sequence has them.
std::string OldSequence(int old_code, std::string_view arguments = {});

// A text with one kind of damage after the prefix "A".
enum class Damage {
  kCutAfterEscape,     // "A" 01
  kCutAfterLength,     // "A" 01 06
  kCutAfterCode,       // "A" 01 06 02
  kCutInArguments,     // "A" 01 06 02 0E 12
  kLengthZero,         // "A" 01 00 02 "B"
  kLengthOne,          // "A" 01 01 "B"
  kUnknownCode,        // "A" 01 05 2A 0E 0E 0E "B": code 42, stepped over by length
  kLowDigits,          // "A" an icon code whose digits are 00 05 0D, then "B"
  kShortKnownCode,     // "A" a colour code with L 3: 01 03 02 0E "B"
  kLeadByteAtEnd,      // "A" E3 81 (a three-byte character cut)
};
std::string Damaged(Damage damage);
// Every kind above, and a mixed text cut at each of its bytes.
std::vector<std::string> DamagedTexts();

// A text with most kinds of element: ruby, image, icon, colour, a backslash and
// multibyte UTF-8.
std::string MixedText();

}  // namespace escaped_text_writer
