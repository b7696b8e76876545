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

TEST(ArchiveStoredFormTest, HuffmanStreamsBuiltByHand) {
  Bytes out(2048);
  const Bytes aaa = HuffmanAAA();
  EXPECT_EQ(Archive_HuffmanDecode(aaa.data(), aaa.size(), nullptr, 0), 3);
  ASSERT_EQ(Archive_HuffmanDecode(aaa.data(), aaa.size(), out.data(), out.size()), 3);
  EXPECT_EQ(std::string(out.begin(), out.begin() + 3), "AAA");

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
Bytes HandArchive(const HandFile& file, uint8_t span, const ArchiveKey* archive_key) {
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
  if (archive_key) Archive_KeyXor(block.data(), block.size(), 0, *archive_key);

  Bytes out;
  Le(&out, 0x5844, 2), Le(&out, 8, 2), Le(&out, block.size(), 4);
  Le(&out, 64, 8);                       // data start
  Le(&out, 64 + file.stored.size(), 8);  // header-block start
  Le(&out, 44, 8), Le(&out, 260, 8);
  Le(&out, 932, 4);
  Le(&out, archive_key ? 2 : 3, 4);  // the header block is stored plain; no key when none given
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
