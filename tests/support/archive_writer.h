#pragma once
// Test-side writer of ".zelt" archives and of archive key files: every table, name
// form, key and coder the reader understands, plus offsets for damaging the result.
// Plain C++ without a test framework, so fuzzers and tools can link it.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace archive_test {

enum class Coding { kStored, kLz, kHuffman, kLzHuffman };

struct FileSpec {
  std::string path;  // UTF-8, "/" between folders; a trailing "/" makes an empty folder
  std::vector<uint8_t> data;
  Coding coding = Coding::kStored;
  uint64_t creation_time = 0;  // Windows FILETIME
  uint64_t write_time = 0;
};

struct ArchiveOptions {
  uint32_t code_page = 932;               // names are written in it (932, 65001, 1200, ...)
  std::optional<std::string> key_string;  // nothing: the reader's unset key string
  bool no_key = false;
  bool plain_header = false;
  uint8_t huffman_span = 255;
  uint16_t data_kind = 0;
  uint16_t version = 8;
  uint16_t magic = 0x5844;
  uint32_t stored_code_page = 0;  // header value; 0 writes `code_page`
};

// Where the pieces of a written archive lie, for damage tests.
struct ArchiveLayout {
  uint64_t header_block_start = 0;  // file offset of the stored header block
  uint64_t header_block_size = 0;
  uint64_t file_table = 0;  // offsets in the decoded header block
  uint64_t directory_table = 0;
  std::map<std::string, uint64_t> entry_offset;  // by path: offset in the file table
  std::map<std::string, uint64_t> data_offset;   // by path: file offset of stored bytes
  std::map<std::string, uint64_t> stored_size;
  std::map<std::string, uint64_t> directory_offset;  // by folder path ("" the root)
};

// Header fields, as file offsets.
constexpr uint64_t kHeaderVersionAt = 2;
constexpr uint64_t kHeaderBlockSizeAt = 4;
constexpr uint64_t kHeaderDataStartAt = 8;
constexpr uint64_t kHeaderBlockStartAt = 16;
constexpr uint64_t kHeaderFileTableAt = 24;
constexpr uint64_t kHeaderDirectoryTableAt = 32;
constexpr uint64_t kHeaderFlagsAt = 44;
// Fields of a file entry and a directory entry, from the entry's start.
constexpr uint64_t kEntryNameAt = 0;
constexpr uint64_t kEntryDataAddressAt = 40;
constexpr uint64_t kEntrySizeAt = 48;
constexpr uint64_t kEntryLzSizeAt = 56;
constexpr uint64_t kDirectoryParentAt = 8;
constexpr uint64_t kDirectoryCountAt = 16;
constexpr uint64_t kDirectoryFirstAt = 24;

std::vector<uint8_t> BuildArchive(const std::vector<FileSpec>& files, const ArchiveOptions& options = {},
                                  ArchiveLayout* layout = nullptr);

// In a plain, keyless archive, the file offset of a header-block position.
inline uint64_t HeaderBlockAt(const ArchiveLayout& layout, uint64_t offset) {
  return layout.header_block_start + offset;
}
void PokeLe(std::vector<uint8_t>* bytes, uint64_t offset, uint64_t value, int width);

// The coders, producing the streams the reader's decoders take.
std::vector<uint8_t> LzEncode(const std::vector<uint8_t>& data);
// A match-free stream with a chosen escape byte, and raw pieces, for decoder tests.
std::vector<uint8_t> LzStream(uint32_t decoded_size, uint8_t escape, const std::vector<uint8_t>& codes);
std::vector<uint8_t> HuffmanEncode(const std::vector<uint8_t>& data);
// A Huffman stream built from given weights (byte counts are not taken).
std::vector<uint8_t> HuffmanEncodeWithWeights(const std::vector<uint8_t>& data,
                                              const std::array<uint16_t, 256>& weights);

// Keys, made independently of the reader.
std::array<uint8_t, 7> MakeKey(std::string_view text);
void XorWithKey(uint8_t* bytes, size_t length, uint64_t position, const std::array<uint8_t, 7>& key);
// The name's search form in a code page (upper-cased a to z), without padding.
std::string SearchForm(std::string_view utf8_name, uint32_t code_page);
std::string NameBytes(std::string_view utf8_name, uint32_t code_page);

// Key files: the key text (1 to 127 bytes), the extension selector (0 to 7), the seed.
std::vector<uint8_t> BuildKeyFile(std::string_view key_text, uint8_t selector, uint8_t seed,
                                  bool valid_check = true);

// Windows FILETIME for a Unix time.
uint64_t FileTimeFromUnix(int64_t seconds);

}  // namespace archive_test
