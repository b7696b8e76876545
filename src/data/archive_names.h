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
// Bytes per character unit: 1, 2 (UTF-16) or 4.
size_t ArchiveUnitWidth(uint32_t code_page);
// Length in bytes of the character starting at `p` (at most `left`). Double-byte
// code pages keep a trail byte with its lead, so a trail byte of 0x5C or of a letter
// is neither a separator nor folded.
size_t ArchiveCharLength(uint32_t code_page, const uint8_t* p, size_t left);
// The character's value (a byte, or a UTF-16/32 unit; a double-byte character gives
// a value above 0xFF that no separator or letter has).
uint32_t ArchiveCharValue(uint32_t code_page, const uint8_t* p, size_t length);
bool ArchiveCharIsSeparator(uint32_t code_page, const uint8_t* p, size_t length);

// Letters a to z become A to Z; everything else is kept, character by character.
std::string ArchiveFoldName(uint32_t code_page, std::string_view name);

// UTF-8 text as bytes of the code page, and back.
std::string ArchiveNameFromUtf8(uint32_t code_page, std::string_view utf8);
std::string ArchiveNameToUtf8(uint32_t code_page, std::string_view name);

}  // namespace data
