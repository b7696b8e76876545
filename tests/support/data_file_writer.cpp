/*
 * Builds data files in memory, damages them and saves them to disk. DataFileBody appends fields to
 * a byte vector and returns itself, so calls can be chained in file order. BuildDataFile puts a
 * header in front of the finished body, filling it at the offsets given by the layout, then takes
 * the checksum and scrambles last. The damage helpers edit such a file in place.
 */
#include "support/data_file_writer.h"

#include <cstring>
#include <filesystem>
#include <fstream>

#include "base/text_encoding.h"

namespace testsupport {

DataFileBody& DataFileBody::Byte(uint8_t value) {
  bytes_.push_back(value);
  return *this;
}

DataFileBody& DataFileBody::Int16(int16_t value) {
  uint16_t u = static_cast<uint16_t>(value);
  bytes_.push_back(static_cast<uint8_t>(u & 0xFF));
  bytes_.push_back(static_cast<uint8_t>(u >> 8));
  return *this;
}

DataFileBody& DataFileBody::Int32(int32_t value) {
  uint32_t u = static_cast<uint32_t>(value);
  // Lowest byte first whatever the host's byte order: 0x030C386C becomes 6C 38 0C 03. Going
  // through unsigned keeps the shifts well defined for negative values.
  for (int shift = 0; shift < 32; shift += 8) bytes_.push_back(static_cast<uint8_t>((u >> shift) & 0xFF));
  return *this;
}

DataFileBody& DataFileBody::String(std::string_view bytes) {
  // "ab" is stored as 03 00 00 00 61 62 00, and an empty string as length 1 followed by its NUL.
  Int32(static_cast<int32_t>(bytes.size() + 1));
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  bytes_.push_back(0);
  return *this;
}

// Adds no NUL and doesn't compare the length with the bytes, so the caller controls both.
DataFileBody& DataFileBody::RawString(int32_t stored_length, std::string_view bytes) {
  Int32(stored_length);
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  return *this;
}

DataFileBody& DataFileBody::Bytes(const std::vector<uint8_t>& bytes) {
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  return *this;
}

std::string CodePageBytes(std::string_view utf8, int code_page_row) {
  return ConvertUtf8ToCodePage(utf8, CodePageLocaleName(code_page_row));
}

std::vector<uint8_t> BuildDataFile(const DataFileHeaderLayout& layout, const std::vector<uint8_t>& body,
                                   const DataFileOptions& options) {
  // The header starts as zeros, so bytes that no later step sets stay 0.
  std::vector<uint8_t> file(static_cast<size_t>(layout.body_start), 0);
  file.insert(file.end(), body.begin(), body.end());
  for (size_t i = 0; i < 3; ++i) file[layout.seed_offsets[i]] = options.seeds[i];
  // Letters go in after the seeds: in Game.dat a plain file's kind letter is also
  // where the second seed lies.
  if (!options.scrambled) {
    for (const auto& l : layout.plain_letters) file[l.offset] = static_cast<uint8_t>(l.letter);
  }
  if (options.utf8) file[layout.utf8_flag_offset] = kUtf8FlagLetter;

  std::array<uint8_t, 3> seeds;
  // Seeds are read back from the header rather than from the options, so scrambling uses the bytes
  // the file really holds after the letters and the UTF-8 flag went in.
  for (size_t i = 0; i < 3; ++i) seeds[i] = file[layout.seed_offsets[i]];
  const int64_t start = layout.body_start;
  if (layout.checksum_offset >= 0) {
    int64_t covered =
        options.checksum_length < 0 ? static_cast<int64_t>(body.size()) : options.checksum_length;
    uint8_t checksum = 0;
    // Must run before the scrambling below, as the sum is taken over the plain body. Header bytes
    // lie before `start` and aren't covered.
    ScrambleDataBuffer(file, start, start + covered, 0, nullptr, kScrambleStore, &checksum, "");
    file[layout.checksum_offset] = checksum;
  }
  if (options.scrambled) {
    ScrambleDataBuffer(file, start, static_cast<int64_t>(file.size()), 3, seeds.data(), kScrambleNone,
                       nullptr, "");
  }
  return file;
}

// Only ever shortens; a size at or past the end leaves the file as it is.
void Truncate(std::vector<uint8_t>& file, size_t size) {
  if (size < file.size()) file.resize(size);
}

void FlipBit(std::vector<uint8_t>& file, size_t offset, int bit) {
  // The bit number wraps at 8, so bit 9 flips mask 0x02. An offset past the end does nothing, and
  // flipping twice restores the byte.
  if (offset < file.size()) file[offset] ^= static_cast<uint8_t>(1u << (bit & 7));
}

void DropLetter(std::vector<uint8_t>& file, const DataFileHeaderLayout& layout, int letter_index) {
  // The index wraps round the layout's letters, so the layout must have at least one. With three
  // letters, index 4 picks the second.
  const auto& l = layout.plain_letters[static_cast<size_t>(letter_index) % layout.plain_letters.size()];
  if (static_cast<size_t>(l.offset) < file.size()) file[l.offset] = static_cast<uint8_t>(l.letter + 1);
}

bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::error_code ec;
  std::filesystem::path p(path);
  // A bare file name has no parent, so no folder is made. Errors go to `ec` instead of throwing; a
  // folder that couldn't be made shows up as a failed open below.
  if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path(), ec);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

}  // namespace testsupport
