#pragma once
// Names inside archives: character units of the archive's name code page, the
// upper-cased search form that lookups compare, and conversion from UTF-8.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace data {

constexpr uint32_t kArchiveDefaultCodePage = 932;

// The code page an archive's names are read in: the header's value when it is one of
// the known ones, 932 otherwise.
uint32_t ArchiveNameCodePage(uint32_t header_value);
inline bool ArchiveBigEndian(uint32_t code_page) { return code_page == 1201 || code_page == 32767; }

inline bool ArchiveIsLeadByte(uint32_t code_page, uint8_t b) {
  switch (code_page) {
    case 932:
      return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    case 936:
    case 949:
    case 950:
      return b >= 0x81 && b <= 0xFE;
    default:
      return false;
  }
}

// Bytes per character unit: 1, 2 (UTF-16) or 4.
inline size_t ArchiveUnitWidth(uint32_t code_page) {
  if (code_page == 1200 || code_page == 1201) return 2;
  if (code_page == 32766 || code_page == 32767) return 4;
  return 1;
}

// Length in bytes of the character starting at `p` (at most `left`). Double-byte
// code pages keep a trail byte with its lead, so a trail byte of 0x5C or of a letter
// is neither a separator nor folded.
inline size_t ArchiveCharLength(uint32_t code_page, const uint8_t* p, size_t left) {
  const size_t width = ArchiveUnitWidth(code_page);
  if (width > 1) return left < width ? left : width;
  if (left >= 2 && ArchiveIsLeadByte(code_page, p[0])) return 2;
  return left ? 1 : 0;
}

// The character's value (a byte, or a UTF-16/32 unit; a double-byte character gives
// a value above 0xFFFF that no separator or letter has).
inline uint32_t ArchiveCharValue(uint32_t code_page, const uint8_t* p, size_t length) {
  if (ArchiveUnitWidth(code_page) == 1) return length == 2 ? 0x10000u | (p[0] << 8) | p[1] : p[0];
  uint32_t v = 0;
  if (ArchiveBigEndian(code_page)) {
    for (size_t i = 0; i < length; ++i) v = (v << 8) | p[i];
  } else {
    for (size_t i = length; i-- > 0;) v = (v << 8) | p[i];
  }
  return v;
}

inline bool ArchiveCharIsSeparator(uint32_t code_page, const uint8_t* p, size_t length) {
  const uint32_t v = ArchiveCharValue(code_page, p, length);
  return v == '/' || v == '\\';
}

// Letters a to z become A to Z; everything else is kept, character by character.
std::string ArchiveFoldName(uint32_t code_page, std::string_view name);

// UTF-8 text as bytes of the code page, and back.
std::string ArchiveNameFromUtf8(uint32_t code_page, std::string_view utf8);
std::string ArchiveNameToUtf8(uint32_t code_page, std::string_view name);

}  // namespace data
