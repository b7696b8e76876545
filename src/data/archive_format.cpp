/*
 * Turns little-endian archive bytes into header and entry records, then derives from an entry's
 * sizes how its stored bytes split. The parsers take no length, so the caller must supply a whole
 * record.
 */
#include "data/archive_format.h"

namespace data {

uint16_t ReadLe16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t ReadLe32(const uint8_t* p) {
  // The top byte is widened first because shifting a value of 0x80 or more by 24 would overflow a
  // signed int.
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint64_t ReadLe64(const uint8_t* p) { return ReadLe32(p) | (uint64_t{ReadLe32(p + 4)} << 32); }

ArchiveHeader ParseArchiveHeader(const uint8_t* b) {
  ArchiveHeader h;
  h.magic = ReadLe16(b);
  h.version = ReadLe16(b + 2);
  h.header_block_size = ReadLe32(b + 4);
  h.data_start = ReadLe64(b + 8);
  h.header_block_start = ReadLe64(b + 16);
  h.file_table_offset = ReadLe64(b + 24);
  h.directory_table_offset = ReadLe64(b + 32);
  h.name_code_page = ReadLe32(b + 40);
  h.flags = ReadLe32(b + 44);
  h.huffman_span = b[48];
  return h;
}

bool IsReadableArchiveHeader(const ArchiveHeader& h) {
  return h.magic == kArchiveMagic && h.version == kArchiveVersion;
}

ArchiveFileEntry ParseArchiveFileEntry(const uint8_t* b) {
  ArchiveFileEntry e;
  e.name = ReadLe64(b);
  e.attributes = ReadLe64(b + 8);
  e.creation_time = ReadLe64(b + 16);
  e.access_time = ReadLe64(b + 24);
  e.write_time = ReadLe64(b + 32);
  e.data_address = ReadLe64(b + 40);
  e.size = ReadLe64(b + 48);
  e.lz_size = ReadLe64(b + 56);
  e.huffman_size = ReadLe64(b + 64);
  return e;
}

ArchiveDirectoryEntry ParseArchiveDirectoryEntry(const uint8_t* b) {
  return {ReadLe64(b), ReadLe64(b + 8), ReadLe64(b + 16), ReadLe64(b + 24)};
}

std::optional<ArchiveStoredLayout> ArchiveStoredLayoutOf(const ArchiveFileEntry& e, uint8_t span) {
  ArchiveStoredLayout l;
  l.source = e.IsLzCoded() ? e.lz_size : e.size;
  if (!e.IsHuffmanCoded()) {
    l.stored = l.source;
    return l;
  }
  const uint64_t half = uint64_t{span} * kArchiveHuffmanSpanUnit;
  // Head and tail would meet or overlap here, so the coder covers everything; this also keeps the
  // subtraction below from wrapping.
  if (span == kArchiveHuffmanWholeFile || l.source <= half * 2) {
    l.huffman_input = l.source;
    l.stored = e.huffman_size;
    return l;
  }
  // With span 10 and a source of 50000, head and tail give 20480 coded bytes and 29520 stay plain;
  // a huffman_size of 15000 makes stored 44520.
  l.huffman_input = half * 2;
  l.middle = l.source - half * 2;
  // Compares by subtraction, since the sum itself could wrap past 64 bits.
  if (e.huffman_size > kArchiveNone - l.middle) return std::nullopt;
  l.stored = e.huffman_size + l.middle;
  return l;
}

}  // namespace data
