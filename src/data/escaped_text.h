#pragma once
// EscapedText: text that carries display control codes, kept as a plain UTF-8 string
// in which each code is one sequence: the escape byte 0x01, a length byte L (counting
// itself, the code byte and the arguments, so the sequence is L + 1 bytes), the code
// byte and L - 2 argument bytes. Numbers are base-64 digits, most significant first,
// each stored plus 14 so that no digit is 0x00, LF or CR.
//
// Every reader walks a text with StepEscapedText, which never reads past the end:
// texts come from saves, databases and other tools, so any byte string must be safe.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

inline constexpr uint8_t kEscapeByte = 0x01;
inline constexpr int kDigitOffset = 14;
inline constexpr int kHighestEscapeCode = 41;

enum class EscapeCode : uint8_t {
  Backslash = 1,
  Colour = 2,
  FontSize = 3,
  LineHeight = 4,
  OutlineOn = 5,
  OutlineOff = 6,
  CharSpacing = 7,
  Ruby = 9,
  InstantOff = 11,
  Speed = 12,
  Pause = 14,
  KeyWait = 15,
  AutoClose = 16,
  FontSlot = 17,
  LineSpacing = 18,
  AlignLeft = 19,
  AlignCentre = 20,
  AlignRight = 21,
  Icon = 22,
  Image = 23,
  MoveX = 24,
  MoveY = 25,
  AntiAliasOn = 26,
  AntiAliasOff = 27,
  SetX = 29,
  SetY = 30,
  IconNearest = 31,
  InstantOn = 32,
  OutlineColour = 33,
  ImageNearest = 34,
  OutlineSize = 35,
  ShadowColour = 36,
  IconSize = 37,
  LineStartX = 38,
  FontSizeAdd = 39,
  ShadowOn = 40,
  ShadowOff = 41,
};

// The length byte L a code is written with; 0 for numbers no code has (0, 8, 10, 13,
// 28 and above 41).
int EscapeCodeLength(int code);

// The whole sequence for a code and its number n as written in the code (the bias is
// added here). Codes without a number ignore n. A number outside what the digits can
// hold is clamped to the nearest value they can; the font slot and character spacing
// bytes wrap modulo 256 as they always have.
std::string EncodeEscape(EscapeCode code, int32_t n = 0);
void AppendEscape(std::string& text, EscapeCode code, int32_t n = 0);

// `digits` (1 to 3) digit bytes from `at`, read as unsigned bytes minus 14 each; a
// byte below 14 gives a negative digit, which callers clamp where they index.
int32_t DecodeDigits(const char* at, int digits);

// One element of an EscapedText.
struct EscapedTextStep {
  enum class Kind {
    kCharacter,  // a UTF-8 character (an invalid byte counts as one character)
    kSequence,   // a whole sequence: L >= 2 and it ends inside the text
    kCut,        // an escape byte whose sequence cannot be whole: the rest of the text
  };
  Kind kind = Kind::kCharacter;
  size_t pos = 0;
  size_t size = 0;  // bytes of the element; the next element starts at pos + size
  int code = 0;     // sequences: the code byte
  int length = 0;   // sequences: L

  bool IsSequence() const { return kind == Kind::kSequence; }
  // A whole sequence of this code, long enough for the code's arguments. A known code
  // with a shorter L is stepped over without effect.
  bool Is(EscapeCode c) const;
  // The number n of a sequence for which Is() holds, with the code's bias removed.
  int32_t Value(std::string_view text) const;
};

// The element at `pos`; pos must lie inside the text.
EscapedTextStep StepEscapedText(std::string_view text, size_t pos);
