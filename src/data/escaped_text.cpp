/*
 * Writes and reads display control sequences from one table of formats, so that encoding, length
 * checks and decoding agree on the layout of each code. AppendEscape turns a code and a number
 * into bytes. In the other direction StepEscapedText cuts a text into elements, and the Is and
 * Value methods of the step interpret a sequence. A step holds positions but no bytes, so Value
 * must be given the same text the step was made from.
 */
#include "data/escaped_text.h"

#include <algorithm>
#include <array>

#include "platform/fonts.h"

namespace {

constexpr int kUtf8CodePage = 65001;

// How a code stores its number. Byte arguments keep n + bias in one byte (wrapping);
// digit arguments keep v = n + bias in base-64 digits.
enum class Argument : uint8_t { kNone, kByte, kDigits };

struct EscapeFormat {
  uint8_t length = 0;  // L; 0: no such code
  Argument argument = Argument::kNone;
  uint8_t digits = 0;
  int16_t bias = 0;
  bool final_byte = false;  // a byte 1 after the digits, carrying no value
};

constexpr EscapeFormat Plain() { return {2, Argument::kNone, 0, 0, false}; }
constexpr EscapeFormat Digits(uint8_t digits, int16_t bias, bool final_byte) {
  // The 2 stands for the length byte and the code byte. Three digits with a final byte give 2 + 3
  // + 1 = 6, so the whole sequence takes 7 bytes with its escape byte.
  return {static_cast<uint8_t>(2 + digits + (final_byte ? 1 : 0)), Argument::kDigits, digits, bias, final_byte};
}
constexpr EscapeFormat Byte(int16_t bias, bool final_byte) {
  return {static_cast<uint8_t>(final_byte ? 4 : 3), Argument::kByte, 1, bias, final_byte};
}

constexpr int16_t kPositionBias = 5000;
constexpr int16_t kLineSpacingBias = 1000;
constexpr int16_t kColourIndexBias = 1;
constexpr int16_t kCharSpacingBias = 120;

// Numbers not assigned here keep length 0, which marks them as unknown codes.
constexpr std::array<EscapeFormat, kHighestEscapeCode + 1> MakeFormats() {
  std::array<EscapeFormat, kHighestEscapeCode + 1> f{};
  for (int code : {1, 5, 6, 9, 11, 14, 15, 16, 19, 20, 21, 23, 26, 27, 32, 34, 40, 41}) f[code] = Plain();
  f[2] = Digits(3, 0, true);
  f[3] = Digits(2, 0, true);
  f[4] = Digits(2, 0, true);
  f[7] = Byte(kCharSpacingBias, false);
  f[12] = Digits(3, 0, true);
  f[17] = Byte(kDigitOffset, true);
  f[18] = Digits(2, kLineSpacingBias, false);
  f[22] = Digits(3, 0, false);
  for (int code : {24, 25, 29, 30, 38, 39}) f[code] = Digits(2, kPositionBias, true);
  f[31] = Digits(3, 0, false);
  f[33] = Digits(3, kColourIndexBias, false);
  f[35] = Digits(2, 0, true);
  f[36] = Digits(3, kColourIndexBias, false);
  f[37] = Digits(3, 0, false);
  return f;
}
constexpr std::array<EscapeFormat, kHighestEscapeCode + 1> kFormats = MakeFormats();

const EscapeFormat& FormatOf(int code) {
  static constexpr EscapeFormat kNone{};
  return code > 0 && code <= kHighestEscapeCode ? kFormats[code] : kNone;
}

// The largest v the digits hold with the first digit byte still a byte.
int32_t LargestDigitValue(int digits) {
  // The first digit may go up to 255 - 14 = 241, the later ones up to 63. One digit therefore
  // holds 241, two hold 241 * 64 + 63 = 15487 and three hold 991231.
  int32_t v = 255 - kDigitOffset;
  for (int i = 1; i < digits; ++i) v = v * 64 + 63;
  return v;
}

}  // namespace

int EscapeCodeLength(int code) { return FormatOf(code).length; }

void AppendEscape(std::string& text, EscapeCode code, int32_t n) {
  const EscapeFormat& f = FormatOf(static_cast<int>(code));
  text += static_cast<char>(kEscapeByte);
  text += static_cast<char>(f.length);
  text += static_cast<char>(code);
  if (f.argument == Argument::kByte) {
    text += static_cast<char>(static_cast<uint8_t>(n + f.bias));
  } else if (f.argument == Argument::kDigits) {
    // The sum is made in 64 bits so that an n near the int32_t limits cannot overflow before it is
    // clamped.
    const int64_t v = std::clamp<int64_t>(int64_t{n} + f.bias, 0, LargestDigitValue(f.digits));
    for (int i = f.digits - 1; i >= 0; --i) {
      // The first digit is not masked, as it may exceed 63. MoveX with n = 100 gives v = 5100,
      // digits 79 and 44, and so the bytes 93 and 58.
      const int64_t digit = i == f.digits - 1 ? v >> (6 * i) : (v >> (6 * i)) & 63;
      text += static_cast<char>(digit + kDigitOffset);
    }
  }
  if (f.final_byte) text += static_cast<char>(1);
}

std::string EncodeEscape(EscapeCode code, int32_t n) {
  std::string text;
  AppendEscape(text, code, n);
  return text;
}

int32_t DecodeDigits(const char* at, int digits) {
  int32_t v = 0;
  for (int i = 0; i < digits; ++i) v = v * 64 + (static_cast<uint8_t>(at[i]) - kDigitOffset);
  return v;
}

bool EscapedTextStep::Is(EscapeCode c) const {
  const int wanted = static_cast<int>(c);
  return kind == Kind::kSequence && code == wanted && length >= FormatOf(wanted).length;
}

int32_t EscapedTextStep::Value(std::string_view text) const {
  const EscapeFormat& f = FormatOf(code);
  // A sequence too short for its arguments gives 0 instead of reading bytes of the next element.
  if (kind != Kind::kSequence || length < f.length || f.argument == Argument::kNone) return 0;
  const char* arguments = text.data() + pos + 3;
  if (f.argument == Argument::kByte) return static_cast<uint8_t>(arguments[0]) - f.bias;
  return DecodeDigits(arguments, f.digits) - f.bias;
}

EscapedTextStep StepEscapedText(std::string_view text, size_t pos) {
  EscapedTextStep step;
  step.pos = pos;
  if (static_cast<uint8_t>(text[pos]) != kEscapeByte) {
    // A step of at least one byte keeps loops that advance by size from standing still.
    step.size = std::max(1, platform::GetCharBytes(kUtf8CodePage, text, pos));
    return step;
  }
  const size_t left = text.size() - pos;
  const int length = left > 1 ? static_cast<uint8_t>(text[pos + 1]) : 0;
  // The escape byte is not counted in L, hence the + 1: with L = 6 and only 5 bytes left, the
  // sequence needs 7 and is cut.
  if (length < 2 || static_cast<size_t>(length) + 1 > left) {
    step.kind = EscapedTextStep::Kind::kCut;
    step.size = left;
    return step;
  }
  step.kind = EscapedTextStep::Kind::kSequence;
  step.size = static_cast<size_t>(length) + 1;
  // The code is not checked against the table, so unknown codes are still stepped over as a whole.
  step.code = static_cast<uint8_t>(text[pos + 2]);
  step.length = length;
  return step;
}
