/*
 * Converts text between UTF-8, UTF-16 and a set of code pages, and encodes bytes as Base64. UTF-16
 * is the meeting point: a conversion from a code page to UTF-8, or back, decodes to UTF-16 first
 * and encodes from there. UTF-8 and 1252 are handled by hand, while the East Asian pages go
 * through iconv with converters cached per thread. Input that cannot be converted puts a
 * substitute in the output and the work goes on, so callers get no error to check.
 */
#include "platform/text_conversion.h"

#include <iconv.h>

#include <cerrno>
#include <algorithm>
#include <map>
#include <string_view>

namespace platform {
namespace {

constexpr char16_t kReplacement = 0xFFFD;

// Windows-1252's 0x80..0x9F; the five bytes it leaves undefined map to the C1 control
// of the same value, as Windows does.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// The default branch serves 932. The public functions normalise the page first, and UTF-8 and 1252
// are dealt with before iconv is reached.
const char* IconvName(int code_page) {
  switch (code_page) {
    case kCodePageKorean: return "CP949";
    case kCodePageTraditionalChinese: return "CP950";
    case kCodePageSimplifiedChinese: return "CP936";
    default: return "CP932";
  }
}

char16_t DefaultUnicodeChar(int code_page) { return code_page == kCodePageJapanese ? 0x30FB : u'?'; }

int NormalisedCodePage(int code_page) {
  switch (code_page) {
    case kCodePageJapanese:
    case kCodePageKorean:
    case kCodePageTraditionalChinese:
    case kCodePageSimplifiedChinese:
    case kCodePageWestern:
    case kCodePageUtf8:
      return code_page;
    default:
      return kCodePageJapanese;
  }
}

// One converter per thread and direction, so threads never share iconv state.
iconv_t Converter(int code_page, bool to_unicode) {
  struct Cache {
    std::map<std::pair<int, bool>, iconv_t> converters;
    ~Cache() {
      for (auto& [key, cd] : converters) {
        if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
      }
    }
  };
  thread_local Cache cache;
  auto key = std::make_pair(code_page, to_unicode);
  auto it = cache.converters.find(key);
  if (it != cache.converters.end()) return it->second;
  iconv_t cd = to_unicode ? iconv_open("UTF-16LE", IconvName(code_page))
                          : iconv_open(IconvName(code_page), "UTF-16LE");
  cache.converters[key] = cd;
  return cd;
}

// Low byte first. The casts to unsigned char matter: a signed byte of 0x80 or more would otherwise
// fill the upper bits with ones.
void AppendUtf16Bytes(const char* bytes, size_t n, std::u16string* out) {
  for (size_t i = 0; i + 1 < n; i += 2) {
    out->push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                         (static_cast<unsigned char>(bytes[i + 1]) << 8)));
  }
}

std::u16string MultiByteToUtf16(std::string_view text, int code_page) {
  std::u16string out;
  out.reserve(text.size());
  iconv_t cd = Converter(code_page, true);
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    // Without a converter only ASCII survives. Each other byte gives its own default character, so
    // a two-byte character becomes two of them.
    for (char c : text) out.push_back(static_cast<unsigned char>(c) < 0x80 ? c : DefaultUnicodeChar(code_page));
    return out;
  }
  // The descriptor is reused between calls, so state left by an earlier text must be cleared
  // before this one starts.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char* in = const_cast<char*>(text.data());
  size_t in_left = text.size();
  char buf[1024];
  while (in_left > 0) {
    char* o = buf;
    size_t o_left = sizeof buf;
    size_t r = iconv(cd, &in, &in_left, &o, &o_left);
    // What was converted before an error is stored first, so the default character lands in its
    // right place.
    AppendUtf16Bytes(buf, sizeof buf - o_left, &out);
    if (r == static_cast<size_t>(-1)) {
      // A full buffer is no fault in the text: iconv has already moved the input pointer on, and
      // the next turn carries on from there.
      if (errno == E2BIG) continue;
      // An invalid or cut sequence: one default character for its first byte.
      out.push_back(DefaultUnicodeChar(code_page));
      // The Korean converter may step past a sequence it refuses: at the end of the
      // text nothing is left to skip.
      if (in_left == 0) break;
      // Only one byte is dropped, so the byte after a bad lead byte gets its own chance to be read
      // as a character.
      ++in;
      --in_left;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  return out;
}

std::string Utf16ToMultiByte(std::u16string_view text, int code_page) {
  std::string out;
  out.reserve(text.size() * 2);
  iconv_t cd = Converter(code_page, false);
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    for (char16_t c : text) out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    return out;
  }
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  // iconv wants bytes; feed it one UTF-16 unit (or surrogate pair) at a time on error.
  std::string in_bytes;
  in_bytes.reserve(text.size() * 2);
  for (char16_t c : text) {
    in_bytes.push_back(static_cast<char>(c & 0xFF));
    in_bytes.push_back(static_cast<char>(c >> 8));
  }
  char* in = in_bytes.data();
  size_t in_left = in_bytes.size();
  char buf[1024];
  while (in_left > 0) {
    char* o = buf;
    size_t o_left = sizeof buf;
    size_t r = iconv(cd, &in, &in_left, &o, &o_left);
    out.append(buf, sizeof buf - o_left);
    if (r == static_cast<size_t>(-1)) {
      if (errno == E2BIG) continue;
      out.push_back('?');
      size_t unit = 2;
      // An unmappable surrogate pair is skipped whole to give one '?' instead of two: U+1F600 is
      // D83D DE00, four bytes.
      if (in_left >= 4) {
        char16_t hi = static_cast<char16_t>(static_cast<unsigned char>(in[0]) | (static_cast<unsigned char>(in[1]) << 8));
        char16_t lo = static_cast<char16_t>(static_cast<unsigned char>(in[2]) | (static_cast<unsigned char>(in[3]) << 8));
        if (hi >= 0xD800 && hi < 0xDC00 && lo >= 0xDC00 && lo < 0xE000) unit = 4;
      }
      // Keeps the skip inside what is left, since in_left is unsigned and would wrap round.
      unit = std::min(unit, in_left);
      in += unit;
      in_left -= unit;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  return out;
}

}  // namespace

std::u16string Utf8ToUtf16(std::string_view s) {
  std::u16string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      out.push_back(c);
      ++i;
      continue;
    }
    // The lead byte's top bits give the number of trailing bytes. 0 marks a byte that cannot start
    // a sequence. For E2 82 AC it is 2, and cp grows from 0x02 to 0x82 to 0x20AC.
    size_t trail = (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : 0;
    uint32_t cp = trail == 1 ? (c & 0x1F) : trail == 2 ? (c & 0x0F) : (c & 0x07);
    size_t k = 0;
    // Stops at the first byte that is not a continuation, which is then read afresh: E2 41 gives
    // U+FFFD and then "A".
    while (k < trail && i + 1 + k < s.size() &&
           (static_cast<unsigned char>(s[i + 1 + k]) & 0xC0) == 0x80) {
      cp = (cp << 6) | (static_cast<unsigned char>(s[i + 1 + k]) & 0x3F);
      ++k;
    }
    // A stray byte, a cut sequence, an overlong form, a surrogate or a value past
    // U+10FFFF gives one replacement character for the bytes it spans.
    bool ok = trail > 0 && k == trail && !(trail == 1 && cp < 0x80) && !(trail == 2 && cp < 0x800) &&
              !(trail == 3 && cp < 0x10000) && !(cp >= 0xD800 && cp < 0xE000) && cp <= 0x10FFFF;
    i += 1 + k;
    if (!ok) {
      out.push_back(kReplacement);
    } else if (cp >= 0x10000) {
      // Splits the 20 bits left after the subtraction: U+1F600 leaves 0xF600, whose upper ten bits
      // give D83D and lower ten DE00.
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view s) {
  std::string out;
  // Three bytes per unit is the upper limit, as a surrogate pair takes four bytes for its two
  // units.
  out.reserve(s.size() * 3);
  for (size_t i = 0; i < s.size(); ++i) {
    uint32_t cp = s[i];
    // Only a high half directly followed by a low half is joined, and the extra step of i consumes
    // the low one. Other halves fall to the next branch.
    if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp < 0xE000) {
      cp = kReplacement;
    }
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

std::u16string CodePageToUtf16(std::string_view text, int code_page) {
  code_page = NormalisedCodePage(code_page);
  if (code_page == kCodePageUtf8) return Utf8ToUtf16(text);
  if (code_page == kCodePageWestern) {
    std::u16string out;
    out.reserve(text.size());
    for (char ch : text) {
      unsigned char c = static_cast<unsigned char>(ch);
      // Outside 0x80..0x9F a 1252 byte equals its code point. 0x80 itself becomes U+20AC through
      // the table.
      out.push_back(c >= 0x80 && c < 0xA0 ? kCp1252High[c - 0x80] : c);
    }
    return out;
  }
  return MultiByteToUtf16(text, code_page);
}

std::string Utf16ToCodePage(std::u16string_view text, int code_page) {
  code_page = NormalisedCodePage(code_page);
  if (code_page == kCodePageUtf8) return Utf16ToUtf8(text);
  if (code_page == kCodePageWestern) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
      char16_t c = text[i];
      // U+0080..U+009F is left to the table search: U+0081 is found there and keeps its value,
      // while U+0080 is not and becomes '?'.
      if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
        out.push_back(static_cast<char>(c));
        continue;
      }
      char r = '?';
      for (int k = 0; k < 32; ++k) {
        if (kCp1252High[k] == c) r = static_cast<char>(0x80 + k);
      }
      // Steps over the low half so that a pair yields a single '?'.
      if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) ++i;
      out.push_back(r);
    }
    return out;
  }
  return Utf16ToMultiByte(text, code_page);
}

std::string CodePageToUtf8(std::string_view text, int code_page) {
  // UTF-8 input still makes the trip through UTF-16, which replaces malformed sequences instead of
  // copying them.
  if (NormalisedCodePage(code_page) == kCodePageUtf8) return Utf16ToUtf8(Utf8ToUtf16(text));
  return Utf16ToUtf8(CodePageToUtf16(text, code_page));
}

std::string Utf8ToCodePage(std::string_view utf8, int code_page) {
  return Utf16ToCodePage(Utf8ToUtf16(utf8), code_page);
}

std::string Base64Encode(const uint8_t* data, size_t size) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((size + 2) / 3 * 4);
  size_t i = 0;
  // Written as i + 2 < size because size - 2 would wrap for sizes below 2. Three bytes become four
  // 6-bit indexes: "Man" gives "TWFu".
  for (; i + 2 < size; i += 3) {
    uint32_t v = (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
    out.push_back(kAlphabet[v >> 18]);
    out.push_back(kAlphabet[(v >> 12) & 63]);
    out.push_back(kAlphabet[(v >> 6) & 63]);
    out.push_back(kAlphabet[v & 63]);
  }
  // One or two bytes remain; the missing ones count as zero bits and '=' fills the group to four.
  // "M" gives "TQ==" and "Ma" gives "TWE=". Empty input gives an empty string.
  if (i < size) {
    uint32_t v = data[i] << 16;
    if (i + 1 < size) v |= data[i + 1] << 8;
    out.push_back(kAlphabet[v >> 18]);
    out.push_back(kAlphabet[(v >> 12) & 63]);
    out.push_back(i + 1 < size ? kAlphabet[(v >> 6) & 63] : '=');
    out.push_back('=');
  }
  return out;
}

}  // namespace platform
