// Archives and coded streams built byte by byte from the stored form, without the
// test-side writer, so that the writer and the reader cannot share a misreading.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "data/archive_entry_stream.h"
#include "data/archive_huffman.h"
#include "data/archive_key.h"
#include "data/archive_reader.h"
#include "platform/files.h"

namespace data {
namespace {

using Bytes = std::vector<uint8_t>;
constexpr uint64_t kNone = ~uint64_t{0};

void Le(Bytes* b, uint64_t value, int width) {
  for (int i = 0; i < width; ++i) b->push_back(static_cast<uint8_t>(value >> (i * 8)));
}

void Append(Bytes* b, std::string_view text) { b->insert(b->end(), text.begin(), text.end()); }

// `size` zero bytes with the listed bits set, bit 0 being the first byte's bit 7.
Bytes WithBits(size_t size, std::initializer_list<size_t> bits) {
  Bytes b(size, 0);
  for (size_t bit : bits) b[bit / 8] |= static_cast<uint8_t>(0x80 >> (bit % 8));
  return b;
}

// Huffman stream for "AAA": n = 1 and a 2-bit size 3, m = 0 and a 1-bit coded size,
// then 256 weight fields of 6 bits from bit 15: 'A' (65) rises by 1, 'B' (66) falls
// back by 1 (sign bit set), every other field is zero. Only 'A' weighs anything, so
// its code is the single bit 1; the codes start at byte 194.
Bytes HuffmanAAA() {
  Bytes b = WithBits(194, {5, 6, 7, 15 + 6 * 65 + 5, 15 + 6 * 66 + 3, 15 + 6 * 66 + 5});
  b.push_back(0x07);  // three 1 bits, least significant first
  return b;
}

// Huffman stream of 1024 'A' then 1024 'B': n = 11 and a 12-bit size 2048, m = 0, a
// 1-bit coded size; weight fields from bit 25: 'A' rises to 1, 'B' stays at 1, 'C'
// falls back to 0. The zero leaves join first, their subtree pairs with 'A' (the lower
// of the equal weights), and the root pairs 'B' (child 0) with that node: 'B' is the
// bit 0 and 'A' the bits 11.
Bytes HuffmanHeadAndTail() {
  Bytes b = WithBits(196, {2, 4, 5, 6, 25 + 6 * 65 + 5, 25 + 6 * 67 + 3, 25 + 6 * 67 + 5});
  b.insert(b.end(), 256, 0xFF);
  b.insert(b.end(), 128, 0x00);
  return b;
}

// With all 256 weights equal the tree is balanced, and a byte's code is its own 8
// bits, most significant first; packed least significant bit first, every byte is
// stored bit-reversed. Header: n, the size in n + 1 bits, m = 0, a 1-bit coded size,
// the weight 1 for byte value 0 and 255 fields "no change".
Bytes FlatHuffman(const Bytes& payload) {
  std::vector<bool> bits;
  auto put = [&bits](uint64_t value, int count) {
    for (int i = count - 1; i >= 0; --i) bits.push_back((value >> i) & 1);
  };
  int n = 0;
  while (n < 63 && (payload.size() >> (n + 1)) != 0) ++n;
  put(n, 6), put(payload.size(), n + 1), put(0, 6), put(0, 1);
  put(0, 3), put(0, 1), put(1, 2);
  for (int v = 1; v < 256; ++v) put(0, 6);
  Bytes out((bits.size() + 7) / 8, 0);
  for (size_t i = 0; i < bits.size(); ++i) out[i / 8] |= static_cast<uint8_t>(bits[i] << (7 - i % 8));
  for (uint8_t b : payload) {
    uint8_t reversed = 0;
    for (int i = 0; i < 8; ++i) reversed |= static_cast<uint8_t>(((b >> i) & 1) << (7 - i));
    out.push_back(reversed);
  }
  return out;
}

// An LZ stream of literals only, the escape byte doubled where the data holds it.
Bytes LiteralLz(const Bytes& data, uint8_t escape) {
  Bytes codes;
  for (uint8_t b : data) {
    codes.push_back(b);
    if (b == escape) codes.push_back(escape);
  }
  Bytes out;
  Le(&out, data.size(), 4), Le(&out, codes.size() + 9, 4);
  out.push_back(escape);
  out.insert(out.end(), codes.begin(), codes.end());
  return out;
}

TEST(ArchiveStoredFormTest, HuffmanStreamsBuiltByHand) {
  Bytes out(2048);
  const Bytes aaa = HuffmanAAA();
  EXPECT_EQ(Archive_HuffmanDecode(aaa.data(), aaa.size(), nullptr, 0), 3);
  ASSERT_EQ(Archive_HuffmanDecode(aaa.data(), aaa.size(), out.data(), out.size()), 3);
  EXPECT_EQ(std::string(out.begin(), out.begin() + 3), "AAA");

  const Bytes flat = FlatHuffman({0x00, 0x01, 0x80, 0xF0, 0xFF});
  EXPECT_EQ(flat[flat.size() - 4], 0x80);  // 0x01 reversed
  ASSERT_EQ(Archive_HuffmanDecode(flat.data(), flat.size(), out.data(), out.size()), 5);
  EXPECT_EQ(Bytes(out.begin(), out.begin() + 5), Bytes({0x00, 0x01, 0x80, 0xF0, 0xFF}));

  const Bytes ab = HuffmanHeadAndTail();
  ASSERT_EQ(Archive_HuffmanDecode(ab.data(), ab.size(), out.data(), out.size()), 2048);
  EXPECT_EQ(Bytes(out.begin(), out.begin() + 1024), Bytes(1024, 'A'));
  EXPECT_EQ(Bytes(out.begin() + 1024, out.end()), Bytes(1024, 'B'));
}

TEST(ArchiveStoredFormTest, KeysFromTheirCrcValues) {
  // Even and odd bytes of the (padded) text through CRC-32; C2's top byte dropped.
  const struct {
    const char* text;
    ArchiveKey key;
  } cases[] = {{"key", {0x93, 0x9B, 0xB9, 0x73, 0x41, 0xEF, 0x15}},  // padded to "keyQMPZKTRV"
               {"QMPZKTRV", {0x7D, 0x3F, 0xA1, 0xA8, 0x0B, 0x98, 0xCE}},
               {"keyA.TXTDIR", {0x58, 0xC1, 0x01, 0x14, 0x70, 0xD7, 0x3A}}};
  for (const auto& c : cases) EXPECT_EQ(Archive_CreateKey(c.text), c.key) << c.text;
}

struct HandFile {
  uint64_t size = 0;
  uint64_t lz_size = kNone;
  uint64_t huffman_size = kNone;
  uint64_t data_address = 0;
  Bytes stored;
};

// The root holds the folder "Dir", which holds the file "a.txt". Header block: the name
// table at 0 (root, "Dir", "a.txt"), the file table at 44 (root, Dir, a.txt, 72 bytes
// each), the directory table at 260 (root, Dir, 32 bytes each); 324 bytes, stored plain
// after the file data, enciphered with `archive_key` unless the archive has no key.
// With `packed_header` the header block is stored LZ-coded and then Huffman-coded.
Bytes HandArchive(const HandFile& file, uint8_t span, const ArchiveKey* archive_key,
                  bool packed_header = false) {
  Bytes block;
  Le(&block, 1, 2), Le(&block, 0, 2), Le(&block, 0, 8);  // root: no name
  Le(&block, 1, 2), Le(&block, 'D' + 'I' + 'R', 2);
  Append(&block, std::string_view("DIR\0Dir\0", 8));
  Le(&block, 2, 2), Le(&block, 'A' + '.' + 'T' + 'X' + 'T', 2);
  Append(&block, std::string_view("A.TXT\0\0\0a.txt\0\0\0", 16));
  EXPECT_EQ(block.size(), 44u);
  auto entry = [&block](uint64_t name, uint64_t attributes, uint64_t address, uint64_t size, uint64_t lz,
                        uint64_t huffman) {
    for (uint64_t v : {name, attributes, uint64_t{0}, uint64_t{0}, uint64_t{0}, address, size, lz, huffman}) {
      Le(&block, v, 8);
    }
  };
  entry(0, 0x10, 0, 0, kNone, kNone);
  entry(12, 0x10, 32, 0, kNone, kNone);
  entry(24, 0x20, file.data_address, file.size, file.lz_size, file.huffman_size);
  EXPECT_EQ(block.size(), 260u);
  for (uint64_t v : {uint64_t{0}, kNone, uint64_t{1}, uint64_t{72}}) Le(&block, v, 8);  // root
  for (uint64_t v : {uint64_t{72}, uint64_t{0}, uint64_t{1}, uint64_t{144}}) Le(&block, v, 8);
  EXPECT_EQ(block.size(), 324u);
  const uint64_t block_size = block.size();
  if (packed_header) block = FlatHuffman(LiteralLz(block, 0x00));
  if (archive_key) Archive_KeyXor(block.data(), block.size(), 0, *archive_key);

  Bytes out;
  Le(&out, 0x5844, 2), Le(&out, 8, 2), Le(&out, block_size, 4);
  Le(&out, 64, 8);                       // data start
  Le(&out, 64 + file.stored.size(), 8);  // header-block start
  Le(&out, 44, 8), Le(&out, 260, 8);
  Le(&out, 932, 4);
  Le(&out, (archive_key ? 0 : 1) | (packed_header ? 0 : 2), 4);  // no key; header block stored plain
  out.push_back(span);
  out.resize(64, 0);
  out.insert(out.end(), file.stored.begin(), file.stored.end());
  out.insert(out.end(), block.begin(), block.end());
  return out;
}

class ArchiveHandBuiltTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() /
              ("archive_hand_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::string Write(const Bytes& bytes) {
    const std::string path = (folder_ / "hand.zelt").string();
    EXPECT_TRUE(platform::WriteBinaryFile(path, bytes.data(), bytes.size()));
    return path;
  }

  static std::optional<Bytes> Read(ArchiveContext* ctx, std::string_view path) {
    ArchiveEntryStream s;
    if (ArchiveStream_Open(&s, ctx, path, false) != 0) return std::nullopt;
    Bytes out(s.entry.size + 1);
    out.resize(ArchiveStream_Read(&s, out.data(), out.size()));
    return out;
  }

  std::filesystem::path folder_;
};

TEST_F(ArchiveHandBuiltTest, PlainArchiveTablesAndPaths) {
  HandFile file;
  file.size = 2;
  file.stored = {'h', 'i'};
  const std::string path = Write(HandArchive(file, 255, nullptr));
  ArchiveContext ctx;
  ASSERT_EQ(Archive_OpenFromFile(&ctx, path, nullptr), 0);
  for (const char* found : {"Dir/a.txt", "DIR\\A.TXT", "/dir/a.TXT", "Dir/a.txt/"}) {
    EXPECT_EQ(Read(&ctx, found), Bytes({'h', 'i'})) << found;
  }
  for (const char* missing : {"a.txt", "Dir", "Dir/a.txt/x", "Dir//a.txt", "Dir/a.tx"}) {
    EXPECT_EQ(Read(&ctx, missing), std::nullopt) << missing;
  }
  // Listings report the written names.
  ArchiveFindResult r;
  auto state = Archive_FindFirst(&ctx, "DIR/*", &r);
  ASSERT_TRUE(state);
  EXPECT_EQ(r.name, "a.txt");
  EXPECT_EQ(r.size, 2u);
  ASSERT_TRUE(Archive_FindFirst(&ctx, "*", &r));
  EXPECT_EQ(r.name, "Dir");
  EXPECT_TRUE(r.is_directory);
}

TEST_F(ArchiveHandBuiltTest, KeysEncipherTheHeaderBlockAndTheEntry) {
  // Header block from key position 0 with the key of "key"; the entry with the key of
  // "key" + "A.TXT" + "DIR" from key position 2, its decoded size.
  const ArchiveKey archive_key = {0x93, 0x9B, 0xB9, 0x73, 0x41, 0xEF, 0x15};
  const ArchiveKey entry_key = {0x58, 0xC1, 0x01, 0x14, 0x70, 0xD7, 0x3A};
  HandFile file;
  file.size = 2;
  file.stored = {static_cast<uint8_t>('h' ^ entry_key[2]), static_cast<uint8_t>('i' ^ entry_key[3])};
  const std::string path = Write(HandArchive(file, 255, &archive_key));
  const std::string key = "key";
  for (bool into_memory : {false, true}) {
    ArchiveContext ctx;
    ASSERT_EQ(into_memory ? Archive_OpenFileIntoMemory(&ctx, path, &key, false)
                          : Archive_OpenFromFile(&ctx, path, &key),
              0);
    EXPECT_EQ(Read(&ctx, "Dir/a.txt"), Bytes({'h', 'i'})) << into_memory;
  }
}

TEST_F(ArchiveHandBuiltTest, CodedEntryAndCodedHeaderBlock) {
  // LZ: "abc" as literals, then escape 0xF0 and code 0x28 (length (0x28 >> 3) + 4 = 9,
  // one distance byte) with distance 2 + 1: "abcabcabcabc". Then Huffman over it.
  const Bytes lz = {12, 0, 0, 0, 15, 0, 0, 0, 0xF0, 'a', 'b', 'c', 0xF0, 0x28, 0x02};
  HandFile file;
  file.size = 12;
  file.lz_size = lz.size();
  file.stored = FlatHuffman(lz);
  file.huffman_size = file.stored.size();
  const Bytes expected = {'a', 'b', 'c', 'a', 'b', 'c', 'a', 'b', 'c', 'a', 'b', 'c'};
  for (bool keyed : {false, true}) {
    SCOPED_TRACE(keyed);
    const ArchiveKey archive_key = {0x93, 0x9B, 0xB9, 0x73, 0x41, 0xEF, 0x15};  // "key"
    const ArchiveKey entry_key = {0x58, 0xC1, 0x01, 0x14, 0x70, 0xD7, 0x3A};    // "keyA.TXTDIR"
    HandFile f = file;
    if (keyed) Archive_KeyXor(f.stored.data(), f.stored.size(), 12, entry_key);
    const std::string path = Write(HandArchive(f, 255, keyed ? &archive_key : nullptr, true));
    const std::string key = "key";
    for (bool into_memory : {false, true}) {
      ArchiveContext ctx;
      ASSERT_EQ(into_memory ? Archive_OpenFileIntoMemory(&ctx, path, &key, false)
                            : Archive_OpenFromFile(&ctx, path, &key),
                0);
      EXPECT_EQ(Read(&ctx, "Dir/a.txt"), expected);
    }
  }
}

TEST_F(ArchiveHandBuiltTest, HeadAndTailWithSpanOne) {
  // 3000 bytes with K = 1: the first and last 1024 bytes Huffman-coded together as
  // 2048 bytes, the 952 bytes between them stored plain after the Huffman bytes.
  HandFile file;
  file.size = 3000;
  file.stored = HuffmanHeadAndTail();
  file.huffman_size = file.stored.size();
  Bytes middle(952);
  for (size_t i = 0; i < middle.size(); ++i) middle[i] = static_cast<uint8_t>(i % 251);
  file.stored.insert(file.stored.end(), middle.begin(), middle.end());
  ArchiveContext ctx;
  ASSERT_EQ(Archive_OpenFromFile(&ctx, Write(HandArchive(file, 1, nullptr)), nullptr), 0);
  Bytes expected(1024, 'A');
  expected.insert(expected.end(), middle.begin(), middle.end());
  expected.insert(expected.end(), 1024, 'B');
  EXPECT_EQ(Read(&ctx, "Dir/a.txt"), expected);
}

TEST_F(ArchiveHandBuiltTest, EmptyFileNeedsNoStoredBytes) {
  // A coded file of size 0 has no stored bytes, so its data address may point anywhere.
  HandFile file;
  file.lz_size = 9;
  file.data_address = 1'000'000;
  ArchiveContext ctx;
  ASSERT_EQ(Archive_OpenFromFile(&ctx, Write(HandArchive(file, 255, nullptr)), nullptr), 0);
  ArchiveEntryStream s;
  ASSERT_EQ(ArchiveStream_Open(&s, &ctx, "Dir/a.txt", false), 0);
  uint8_t c;
  EXPECT_EQ(ArchiveStream_Read(&s, &c, 1), 0u);
  EXPECT_TRUE(s.end);
}

}  // namespace
}  // namespace data
