/*
 * Converts entry names between UTF-8 and an archive's code page, and upper-cases them for lookup.
 * UTF-8 pages pass through unchanged, the 2-byte and 4-byte pages are packed here by hand in the
 * page's byte order, and the remaining pages go to the platform conversion. Folding steps through
 * whole characters with the helpers of the header, so it keeps a name's byte length.
 */
#include "data/archive_names.h"

#include "platform/text_conversion.h"

namespace data {
namespace {

std::string Utf16ToBytes(std::u16string_view text, bool big_endian) {
  std::string out;
  out.reserve(text.size() * 2);
  for (char16_t c : text) {
    char lo = static_cast<char>(c & 0xFF), hi = static_cast<char>(c >> 8);
    if (big_endian) {
      out += hi;
      out += lo;
    } else {
      out += lo;
      out += hi;
    }
  }
  return out;
}

std::u16string BytesToUtf16(std::string_view bytes, bool big_endian) {
  std::u16string out;
  // A trailing odd byte is dropped, since it cannot form a unit.
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    uint8_t a = static_cast<uint8_t>(bytes[i]), b = static_cast<uint8_t>(bytes[i + 1]);
    out += static_cast<char16_t>(big_endian ? (a << 8) | b : (b << 8) | a);
  }
  return out;
}

}  // namespace

uint32_t ArchiveNameCodePage(uint32_t v) {
  switch (v) {
    case 932:
    case 936:
    case 949:
    case 950:
    case 1200:
    case 1201:
    case 1252:
    case 32764:
    case 32766:
    case 32767:
    case 65001:
      return v;
    default:
      return kArchiveDefaultCodePage;
  }
}

std::string ArchiveFoldName(uint32_t code_page, std::string_view name) {
  std::string out(name);
  auto* p = reinterpret_cast<uint8_t*>(out.data());
  size_t i = 0;
  while (i < out.size()) {
    // The length is at least 1 while bytes remain, even for a truncated unit, so the loop always
    // advances.
    size_t n = ArchiveCharLength(code_page, p + i, out.size() - i);
    uint32_t v = ArchiveCharValue(code_page, p + i, n);
    // A double-byte character such as 83 61 in page 932 has the value 0x18361, so its trail byte
    // is not taken for the letter "a".
    if (v >= 'a' && v <= 'z') {
      // The letter's value sits in the unit's low byte, wherever the endianness puts it.
      size_t low = (ArchiveBigEndian(code_page) && n > 1) ? i + n - 1 : i;
      p[low] = static_cast<uint8_t>(v - 'a' + 'A');
    }
    i += n;
  }
  return out;
}

std::string ArchiveNameFromUtf8(uint32_t code_page, std::string_view utf8) {
  switch (code_page) {
    case 65001:
    case 32764:
      return std::string(utf8);
    case 1200:
    case 1201:
      return Utf16ToBytes(platform::Utf8ToUtf16(utf8), ArchiveBigEndian(code_page));
    case 32766:
    case 32767: {
      std::u16string u16 = platform::Utf8ToUtf16(utf8);
      std::string out;
      for (size_t i = 0; i < u16.size(); ++i) {
        uint32_t c = u16[i];
        // A surrogate pair becomes one 4-byte unit: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
        // 0x1F600.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < u16.size()) {
          c = 0x10000 + ((c - 0xD800) << 10) + (u16[++i] - 0xDC00);
        }
        for (int k = 0; k < 4; ++k) {
          int shift = ArchiveBigEndian(code_page) ? (3 - k) * 8 : k * 8;
          out += static_cast<char>((c >> shift) & 0xFF);
        }
      }
      return out;
    }
    default:
      return platform::Utf8ToCodePage(utf8, static_cast<int>(code_page));
  }
}

std::string ArchiveNameToUtf8(uint32_t code_page, std::string_view name) {
  switch (code_page) {
    case 65001:
    case 32764:
      return std::string(name);
    case 1200:
    case 1201:
      return platform::Utf16ToUtf8(BytesToUtf16(name, ArchiveBigEndian(code_page)));
    case 32766:
    case 32767: {
      std::u16string u16;
      const auto* p = reinterpret_cast<const uint8_t*>(name.data());
      for (size_t i = 0; i + 3 < name.size(); i += 4) {
        uint32_t c = ArchiveCharValue(code_page, p + i, 4);
        // The reverse split: 0x1F600 less 0x10000 is 0xF600, whose upper part 0x3D gives D83D and
        // lower part 0x200 gives DE00. Values above 0x10FFFF become the replacement character.
        if (c >= 0x10000 && c <= 0x10FFFF) {
          c -= 0x10000;
          u16 += static_cast<char16_t>(0xD800 + (c >> 10));
          u16 += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
          u16 += static_cast<char16_t>(c > 0xFFFF ? 0xFFFD : c);
        }
      }
      return platform::Utf16ToUtf8(u16);
    }
    default:
      return platform::CodePageToUtf8(name, static_cast<int>(code_page));
  }
}

}  // namespace data
