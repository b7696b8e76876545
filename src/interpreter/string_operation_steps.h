#pragma once
// The text steps of the string command, on plain byte strings: the operand and the
// current text may hold any bytes (a file read in a wrong encoding, a damaged save),
// so every step stays inside its text and ends.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace string_operation {

std::string WithoutCarriageReturns(std::string_view text);

// Splits at the first "\n" outside escape sequences: the text before it, and the
// rest after it (empty when there is none).
struct SplitText {
  std::string first;
  std::string rest;
};
SplitText SplitFirstLine(std::string_view text);

// Bytes of the character at the start of a non-empty text: a whole escape sequence
// (L + 1 bytes), else the UTF-8 length of the lead byte; never past the end, never 0.
// A lead byte that starts no UTF-8 character gives 0 bytes and sets *invalid.
size_t LeadingCharacterSize(std::string_view text, bool* invalid);
// Where the last character starts (0 for an empty text); bytes that start no
// character count one byte each.
size_t LastCharacterStart(std::string_view text);

// Deletes occurrences from the start until none is left; an empty pattern removes
// nothing.
std::string RemoveEveryOccurrence(std::string text, std::string_view pattern);
// Replaces from left to right, searching on after each inserted text.
std::string ReplaceEveryOccurrence(std::string text, std::string_view pattern, std::string_view replacement);
// The part before / after the first occurrence, or "<<NotFound>>".
std::string TextBefore(const std::string& text, std::string_view pattern);
std::string TextAfter(const std::string& text, std::string_view pattern);

// The stored text of a read file: converted from the game's code page when the
// `encoding` (integer 4, 0 when absent), the bytes and the game's `utf8_flag` ask
// for it, then without a leading UTF-8 byte-order mark.
std::string ConvertReadText(std::string text, int32_t encoding, int utf8_flag);

// The leading decimal number of a text (blanks, sign, digits), saturating at the
// 32-bit limits; 0 without digits.
int32_t LeadingNumber(std::string_view text);

inline constexpr const char* kNotFound = "<<NotFound>>";
inline constexpr const char* kNoFile = "<NoFile>";
inline constexpr const char* kErrorText = "<<ERROR>>";
inline constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

}  // namespace string_operation
