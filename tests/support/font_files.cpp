/*
 * Renames a font by appending a newly built naming table and pointing the font's existing "name"
 * record at it. RenamedFont checks the table directory, copies the font and patches the record;
 * NameTable builds the new table with its texts encoded by Utf16Be. The other tables keep their
 * offsets because everything new goes behind them. Numbers are stored big-endian, as the font
 * format requires.
 */
#include "support/font_files.h"

#include <cstring>

namespace testsupport {

namespace {

constexpr size_t kOffsetTableSize = 12;
constexpr size_t kTableRecordSize = 16;
constexpr uint16_t kWindowsPlatform = 3;
constexpr uint16_t kUnicodeBmpEncoding = 1;
constexpr uint16_t kEnglishUs = 0x409;
constexpr uint16_t kFamilyName = 1;
constexpr uint16_t kStyleName = 2;
constexpr uint16_t kFullName = 4;

void Put16(std::vector<uint8_t>& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v >> 8));
  b.push_back(static_cast<uint8_t>(v));
}
// Overwrites four bytes in place, unlike Put16, which appends; the caller makes sure that they
// exist.
void Set32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

// UTF-8 to UTF-16 big-endian (characters of the basic plane only).
std::vector<uint8_t> Utf16Be(const std::string& text) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i < text.size();) {
    const uint8_t lead = static_cast<uint8_t>(text[i]);
    // The lead byte tells how many bytes follow. For C3 A9, one follows: C3 gives 3, and 3 * 64 +
    // 0x29 is E9.
    const int extra = lead < 0x80 ? 0 : lead < 0xE0 ? 1 : 2;
    uint32_t code = extra == 0 ? lead : extra == 1 ? lead & 0x1F : lead & 0x0F;
    // The bound on i + k keeps a character cut at the end of the text from reading past it.
    for (int k = 1; k <= extra && i + k < text.size(); ++k) code = code << 6 | (text[i + k] & 0x3F);
    Put16(out, code);
    i += 1 + extra;
  }
  return out;
}

std::vector<uint8_t> NameTable(const std::string& family) {
  const std::vector<uint8_t> family16 = Utf16Be(family);
  const std::vector<uint8_t> style16 = Utf16Be("Regular");
  struct Record {
    uint16_t id;
    const std::vector<uint8_t>* text;
  };
  // The format wants records sorted by name id when platform, encoding and language are equal, so
  // keep the ids ascending.
  const Record records[] = {{kFamilyName, &family16}, {kStyleName, &style16}, {kFullName, &family16}};
  const uint16_t count = 3;
  std::vector<uint8_t> table;
  Put16(table, 0);
  Put16(table, count);
  // Where the texts begin: a 6-byte header and three 12-byte records put them at byte 42.
  Put16(table, 6 + 12 * count);
  std::vector<uint8_t> strings;
  for (const Record& r : records) {
    Put16(table, kWindowsPlatform);
    Put16(table, kUnicodeBmpEncoding);
    Put16(table, kEnglishUs);
    Put16(table, r.id);
    Put16(table, static_cast<uint32_t>(r.text->size()));
    // Counted from the start of the text area, not of the table. A two-letter ASCII family takes 4
    // bytes and "Regular" 14, so the offsets are 0, 4 and 18.
    Put16(table, static_cast<uint32_t>(strings.size()));
    strings.insert(strings.end(), r.text->begin(), r.text->end());
  }
  table.insert(table.end(), strings.begin(), strings.end());
  return table;
}

}  // namespace

std::vector<uint8_t> RenamedFont(const std::vector<uint8_t>& ttf, const std::string& family) {
  if (ttf.size() < kOffsetTableSize) return {};
  const size_t tables = static_cast<size_t>(ttf[4]) << 8 | ttf[5];
  // Makes sure that the whole directory is present, which the reads and the patching in the loop
  // below rely on.
  if (kOffsetTableSize + tables * kTableRecordSize > ttf.size()) return {};
  // Tables start at multiples of four bytes, so the copy is padded before the new one is placed.
  std::vector<uint8_t> out = ttf;
  while (out.size() % 4 != 0) out.push_back(0);
  for (size_t t = 0; t < tables; ++t) {
    const size_t record = kOffsetTableSize + t * kTableRecordSize;
    if (std::memcmp(&ttf[record], "name", 4) != 0) continue;
    // The new table goes at the end; the old one stays unreferenced.
    const std::vector<uint8_t> name = NameTable(family);
    // In a record the offset is at byte 8 and the length at byte 12. The offset must be taken
    // before the table is appended, and the length leaves out the padding added afterwards.
    Set32(out, record + 8, static_cast<uint32_t>(out.size()));
    Set32(out, record + 12, static_cast<uint32_t>(name.size()));
    out.insert(out.end(), name.begin(), name.end());
    while (out.size() % 4 != 0) out.push_back(0);
    return out;
  }
  // A font without a naming table has no record to redirect, so it also gives an empty result.
  return {};
}

}  // namespace testsupport
