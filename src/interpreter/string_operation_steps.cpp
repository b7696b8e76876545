/*
 * Cuts, searches, replaces and converts the byte strings that the string command works on, without
 * touching game variables or files. Character steps share one size rule, in which an escape
 * sequence counts as a single character and other bytes go by their UTF-8 lead byte. Line
 * splitting, removal and replacement search with the escape-aware find, while the before and after
 * steps use a plain byte search. Reading a file ends in the encoding conversion here, and a number
 * target is filled through the leading-number parser.
 */
#include "interpreter/string_operation_steps.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "base/text_encoding.h"
#include "data/escaped_text.h"
#include "data/escaped_text_upgrade.h"

namespace string_operation {

namespace {

// Encoding value of integer 4 that names code-page text.
constexpr int32_t kEncodingCodePage = 2;

// UTF-8 length by lead byte, up to the old six-byte forms; 0 for a byte that starts
// no character.
size_t Utf8LeadSize(unsigned char lead) {
  if (lead < 0x80) return 1;
  // Continuation bytes, 0x80 to 0xBF, cannot begin a character; callers decide what to do with the
  // 0.
  if (lead < 0xC0) return 0;
  if (lead < 0xE0) return 2;
  if (lead < 0xF0) return 3;
  if (lead < 0xF8) return 4;
  if (lead < 0xFC) return 5;
  if (lead < 0xFE) return 6;
  return 0;
}

// Without the clamp to the text's end.
size_t RawCharacterSize(std::string_view text, size_t at) {
  const auto byte = static_cast<unsigned char>(text[at]);
  if (byte == kEscapeByte) {
    // The byte after the escape byte counts the bytes that follow the escape byte, itself
    // included: a value of 2 makes three bytes in all. An escape byte at the very end counts as
    // one byte, so an escape never yields 0.
    return at + 1 < text.size() ? static_cast<unsigned char>(text[at + 1]) + size_t{1} : 1;
  }
  return Utf8LeadSize(byte);
}

}  // namespace

std::string WithoutCarriageReturns(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c != '\r') out += c;
  }
  return out;
}

SplitText SplitFirstLine(std::string_view text) {
  const int32_t at = EscapedText_Find(text, "\n", 0);
  // Without a line break the whole text is the first line. The break itself belongs to neither
  // part, so "a\n" and "a" give the same split.
  if (at < 0) return {std::string(text), {}};
  const auto cut = static_cast<size_t>(at);
  return {std::string(text.substr(0, cut)), std::string(text.substr(cut + 1))};
}

size_t LeadingCharacterSize(std::string_view text, bool* invalid) {
  *invalid = false;
  // An empty text is not an error: the size is 0 and the invalid mark stays unset.
  if (text.empty()) return 0;
  const size_t size = RawCharacterSize(text, 0);
  if (size == 0) {
    *invalid = true;
    return 0;
  }
  // A character cut off by the end of the text is shortened to what is there: a three-byte lead
  // with one byte after it gives 2.
  return std::min(size, text.size());
}

// Walks from the front because bytes inside an escape sequence can look like characters, so
// stepping back from the end could land in the middle of one.
size_t LastCharacterStart(std::string_view text) {
  size_t last = 0;
  for (size_t at = 0; at < text.size();) {
    last = at;
    const size_t size = RawCharacterSize(text, at);
    // At least one byte per round, or a byte that starts no character would stop the walk for
    // good.
    at += std::max<size_t>(size, 1);
  }
  return last;
}

std::string RemoveEveryOccurrence(std::string text, std::string_view pattern) {
  if (pattern.empty()) return text;
  // Searching from the start again also catches matches formed by a deletion: removing "ab" from
  // "aabb" leaves "ab", then nothing. Each round shortens the text, so the loop ends.
  for (int32_t at = EscapedText_Find(text, pattern, 0); at >= 0; at = EscapedText_Find(text, pattern, 0)) {
    text.erase(static_cast<size_t>(at), pattern.size());
  }
  return text;
}

std::string ReplaceEveryOccurrence(std::string text, std::string_view pattern, std::string_view replacement) {
  if (pattern.empty()) return text;
  for (int32_t at = EscapedText_Find(text, pattern, 0); at >= 0;) {
    text.replace(static_cast<size_t>(at), pattern.size(), replacement);
    // Resuming behind the inserted text keeps a replacement that contains the pattern from being
    // replaced again: "a" to "aa" turns "aba" into "aabaa".
    const size_t resume = static_cast<size_t>(at) + replacement.size();
    // The find takes a 32-bit start position, so the replacing stops before the cast could
    // overflow.
    if (resume > static_cast<size_t>(std::numeric_limits<int32_t>::max())) break;
    at = EscapedText_Find(text, pattern, static_cast<int32_t>(resume));
  }
  return text;
}

std::string TextBefore(const std::string& text, std::string_view pattern) {
  // An empty pattern matches at position 0, so the part before is empty and the part after is the
  // whole text.
  const size_t at = text.find(pattern);
  return at == std::string::npos ? std::string(kNotFound) : text.substr(0, at);
}

std::string TextAfter(const std::string& text, std::string_view pattern) {
  const size_t at = text.find(pattern);
  return at == std::string::npos ? std::string(kNotFound) : text.substr(at + pattern.size());
}

std::string ConvertReadText(std::string text, int32_t encoding, int utf8_flag) {
  // An explicit encoding decides by itself; with 0 the bytes do, and text that is not valid UTF-8
  // counts as code-page text.
  const bool code_page_text = encoding != 0 ? encoding == kEncodingCodePage : !IsValidUtf8(text);
  const bool marked = text.starts_with(kUtf8Bom);
  // A game with flag 0 converts whatever it reads. Otherwise only code-page text without a
  // byte-order mark is converted, since the mark overrides the encoding.
  const bool convert = (marked || !code_page_text) ? utf8_flag == 0 : true;
  if (convert) text = ConvertCodePageToUtf8(text, GameCodePageLocale());
  if (text.starts_with(kUtf8Bom)) text.erase(0, kUtf8Bom.size());
  return text;
}

int32_t LeadingNumber(std::string_view text) {
  size_t at = 0;
  while (at < text.size() && (text[at] == ' ' || (text[at] >= '\t' && text[at] <= '\r'))) ++at;
  const bool negative = at < text.size() && text[at] == '-';
  if (at < text.size() && (text[at] == '-' || text[at] == '+')) ++at;
  // One past the int32 range in either direction is enough to saturate.
  constexpr int64_t kCap = int64_t{1} << 32;
  int64_t value = 0;
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
    // Capping after each digit keeps the next multiplication far inside 64 bits, however many
    // digits follow. "-99999999999" stops at the cap, is negated and ends as -2147483648.
    value = std::min(value * 10 + (text[at] - '0'), kCap);
  }
  if (negative) value = -value;
  if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

}  // namespace string_operation
