#pragma once
// The stored form of ".zelt" archives: the plain 64-byte header, the records of the
// decoded header block, and the sizes of an entry's stored bytes.

#include <cstddef>
#include <cstdint>
#include <optional>

namespace data {

constexpr uint16_t kArchiveMagic = 0x5844;  // "DX"
constexpr uint16_t kArchiveVersion = 8;
constexpr size_t kArchiveHeaderSize = 64;
constexpr size_t kArchiveFileEntrySize = 72;
constexpr size_t kArchiveDirectoryEntrySize = 32;
constexpr uint64_t kArchiveNone = ~uint64_t{0};
constexpr uint32_t kArchiveFlagNoKey = 1u << 0;
constexpr uint32_t kArchiveFlagPlainHeader = 1u << 1;
constexpr uint64_t kArchiveDirectoryAttribute = 0x10;
constexpr uint8_t kArchiveHuffmanWholeFile = 255;
constexpr uint64_t kArchiveHuffmanSpanUnit = 1024;

struct ArchiveHeader {
  uint16_t magic = 0;
  uint16_t version = 0;
  uint32_t header_block_size = 0;
  uint64_t data_start = 0;
  uint64_t header_block_start = 0;
  uint64_t file_table_offset = 0;
  uint64_t directory_table_offset = 0;
  uint32_t name_code_page = 0;
  uint32_t flags = 0;
  uint8_t huffman_span = 0;

  uint16_t DataKindCode() const { return static_cast<uint16_t>(flags >> 16); }
};

// Reads the 64 header bytes; the magic and version are only stored, not checked.
ArchiveHeader ParseArchiveHeader(const uint8_t* bytes);
bool IsReadableArchiveHeader(const ArchiveHeader& header);

struct ArchiveFileEntry {
  uint64_t name = 0;
  uint64_t attributes = 0;
  uint64_t creation_time = 0;
  uint64_t access_time = 0;
  uint64_t write_time = 0;
  uint64_t data_address = 0;
  uint64_t size = 0;
  uint64_t lz_size = kArchiveNone;
  uint64_t huffman_size = kArchiveNone;

  bool IsDirectory() const { return (attributes & kArchiveDirectoryAttribute) != 0; }
  bool IsLzCoded() const { return lz_size != kArchiveNone; }
  bool IsHuffmanCoded() const { return huffman_size != kArchiveNone; }
  bool IsCompressed() const { return IsLzCoded() || IsHuffmanCoded(); }
};
ArchiveFileEntry ParseArchiveFileEntry(const uint8_t* bytes);

struct ArchiveDirectoryEntry {
  uint64_t own_entry = 0;
  uint64_t parent = kArchiveNone;
  uint64_t count = 0;
  uint64_t first_entry = 0;
};
ArchiveDirectoryEntry ParseArchiveDirectoryEntry(const uint8_t* bytes);

// How a file's stored bytes split up. `source` is the Huffman stage's input length N
// (the LZ form's length, or the file's own size).
struct ArchiveStoredLayout {
  uint64_t source = 0;
  uint64_t huffman_input = 0;  // bytes the Huffman coder covered (0 when not coded)
  uint64_t middle = 0;         // plain middle part of a head-and-tail file
  uint64_t stored = 0;         // total stored length
};
// Nothing when the sizes contradict each other or overflow.
std::optional<ArchiveStoredLayout> ArchiveStoredLayoutOf(const ArchiveFileEntry& entry, uint8_t huffman_span);

uint64_t ReadLe64(const uint8_t* p);
uint32_t ReadLe32(const uint8_t* p);
uint16_t ReadLe16(const uint8_t* p);

}  // namespace data
