// The LZ and Huffman decoders and the key routines, against the test-side coders.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>

#include "data/archive_huffman.h"
#include "data/archive_key.h"
#include "data/archive_lz.h"
#include "support/archive_writer.h"

namespace data {
namespace {

using archive_test::HuffmanEncode;
using archive_test::LzEncode;
using archive_test::LzStream;
using Bytes = std::vector<uint8_t>;

Bytes Text(std::string_view s) { return Bytes(s.begin(), s.end()); }

Bytes Random(size_t n, uint32_t seed, int alphabet) {
  std::mt19937 g(seed);
  Bytes b(n);
  for (auto& x : b) x = static_cast<uint8_t>(g() % alphabet);
  return b;
}

Bytes LzDecoded(const Bytes& stream, int64_t* result = nullptr) {
  const int64_t size = Archive_LzDecode(stream.data(), stream.size(), nullptr, 0);
  Bytes out(size > 0 ? static_cast<size_t>(size) : 0);
  const int64_t r = Archive_LzDecode(stream.data(), stream.size(), out.data(), out.size());
  if (result) *result = r;
  return out;
}

Bytes HuffmanDecoded(const Bytes& stream, int64_t* result = nullptr) {
  const int64_t size = Archive_HuffmanDecode(stream.data(), stream.size(), nullptr, 0);
  Bytes out(size > 0 ? static_cast<size_t>(size) : 0);
  const int64_t r = Archive_HuffmanDecode(stream.data(), stream.size(), out.data(), out.size());
  if (result) *result = r;
  return out;
}

std::vector<Bytes> Payloads() {
  Bytes repeats;
  for (int i = 0; i < 20000; ++i) repeats.push_back(static_cast<uint8_t>("abcabcabd"[i % 9]));
  Bytes long_run(70000, 'x');         // matches longer than 32 need the extra length byte
  Bytes far = Random(70000, 3, 256);  // 256 values: the escape byte occurs in the data
  far.insert(far.end(), far.begin(), far.begin() + 5000);  // three-byte distances
  return {{},
          Text("a"),
          Text("hello hello hello hello"),
          repeats,
          long_run,
          far,
          Random(5000, 1, 4),
          Random(3000, 2, 256)};
}

TEST(ArchiveCodecTest, RoundTripsThroughBothCoders) {
  for (const Bytes& data : Payloads()) {
    SCOPED_TRACE(data.size());
    int64_t result;
    EXPECT_EQ(LzDecoded(LzEncode(data), &result), data);
    EXPECT_EQ(result, static_cast<int64_t>(data.size()));
    EXPECT_EQ(HuffmanDecoded(HuffmanEncode(data), &result), data);
    EXPECT_EQ(result, static_cast<int64_t>(data.size()));
    EXPECT_EQ(LzDecoded(HuffmanDecoded(HuffmanEncode(LzEncode(data)))), data);
  }
}

TEST(ArchiveCodecTest, LzEscapesAndMatches) {
  const uint8_t e = 0xF0;
  // Escape twice: one escape byte out.
  EXPECT_EQ(LzDecoded(LzStream(3, e, {'a', e, e, 'b'})), (Bytes{'a', e, 'b'}));
  // Distance 1, length 10: e = (10 - 4) << 3 = 0x30, below the escape, one distance byte 0.
  EXPECT_EQ(LzDecoded(LzStream(11, e, {'z', e, 0x30, 0x00})), Bytes(11, 'z'));
  // A code above the escape stands for one less: 0xF1 is e = 0xF0 (length 30 + 4, one byte).
  Bytes expect(35, 'q');
  EXPECT_EQ(LzDecoded(LzStream(35, e, {'q', e, 0xF1, 0x00})), expect);
  // Stored size 9: nothing.
  int64_t result;
  EXPECT_TRUE(LzDecoded(LzStream(0, e, {}), &result).empty());
  EXPECT_EQ(result, 0);
}

TEST(ArchiveCodecTest, LzRefusesMalformedStreams) {
  const uint8_t e = 0xF0;
  struct Case {
    const char* what;
    Bytes stream;
  } cases[] = {
      {"distance code 3", LzStream(8, e, {'a', e, 0x03, 0, 0, 0})},
      {"match before the start", LzStream(8, e, {'a', e, 0x00, 0x05})},
      {"match past the decoded size", LzStream(4, e, {'a', e, 0x00, 0x00})},
      {"literal past the decoded size", LzStream(1, e, {'a', 'b'})},
      {"escape at the end", LzStream(2, e, {'a', e})},
      {"distance cut off", LzStream(8, e, {'a', e, 0x01, 0x00})},
      {"output short of the size", LzStream(5, e, {'a'})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes out(64);
    EXPECT_EQ(Archive_LzDecode(c.stream.data(), c.stream.size(), out.data(), 8), -1);
  }
  // A stored size beyond the input, and a decoded size beyond the buffer.
  Bytes s = LzStream(1, e, {'a'});
  s[4] = 50;
  Bytes out(8);
  EXPECT_EQ(Archive_LzDecode(s.data(), s.size(), out.data(), out.size()), -1);
  Bytes big = LzStream(100, e, {'a'});
  EXPECT_EQ(Archive_LzDecode(big.data(), big.size(), out.data(), out.size()), -1);
}

TEST(ArchiveCodecTest, HuffmanTreeFollowsTheWeights) {
  ArchiveHuffmanTree tree;
  std::array<uint16_t, 256> weights{};
  weights['A'] = 5;
  BuildArchiveHuffmanTree(weights, &tree);
  // The zero-weight leaves join first; the root pairs their subtree with 'A', so 'A'
  // is coded as the single bit 1.
  EXPECT_EQ(tree.child1[510], 'A');
  EXPECT_GE(tree.child0[510], 256);

  // Equal weights: the lower byte value becomes child 0.
  weights.fill(100);
  weights[7] = weights[9] = 1;
  BuildArchiveHuffmanTree(weights, &tree);
  EXPECT_EQ(tree.child0[256], 7);
  EXPECT_EQ(tree.child1[256], 9);

  // A stream with one used byte value decodes with one bit per byte.
  weights.fill(0);
  weights['A'] = 5;
  Bytes data(40, 'A');
  Bytes stream = archive_test::HuffmanEncodeWithWeights(data, weights);
  EXPECT_EQ(HuffmanDecoded(stream), data);
}

// The tree as the plain scan over every node without a parent builds it.
ArchiveHuffmanTree ScannedTree(const std::array<uint16_t, 256>& weights) {
  ArchiveHuffmanTree t;
  bool joined[511] = {};
  for (int v = 0; v < 256; ++v) t.weight[v] = weights[v];
  for (int node = 256; node < 511; ++node) {
    int smallest = -1, second = -1;
    for (int i = 0; i < node; ++i) {
      if (joined[i]) continue;
      if (smallest < 0 || t.weight[i] < t.weight[smallest]) {
        second = smallest;
        smallest = i;
      } else if (second < 0 || t.weight[i] < t.weight[second]) {
        second = i;
      }
    }
    t.weight[node] = t.weight[smallest] + t.weight[second];
    t.child0[node] = static_cast<int16_t>(smallest);
    t.child1[node] = static_cast<int16_t>(second);
    joined[smallest] = joined[second] = true;
  }
  return t;
}

TEST(ArchiveCodecTest, HuffmanTreeIsTheTreeOfThePlainScan) {
  std::mt19937 g(7);
  for (int round = 0; round < 200; ++round) {
    // Few distinct weights, many zeros and ties, and now and then the largest ones.
    std::array<uint16_t, 256> weights;
    const int spread = round % 4 == 0 ? 65536 : 1 + round % 7;
    for (auto& w : weights) w = static_cast<uint16_t>(g() % 3 == 0 ? 0 : g() % spread);
    ArchiveHuffmanTree built;
    BuildArchiveHuffmanTree(weights, &built);
    const ArchiveHuffmanTree scanned = ScannedTree(weights);
    for (int node = 256; node < 511; ++node) {
      ASSERT_EQ(built.child0[node], scanned.child0[node]) << "round " << round << " node " << node;
      ASSERT_EQ(built.child1[node], scanned.child1[node]) << "round " << round << " node " << node;
    }
  }
}

TEST(ArchiveCodecTest, HuffmanCodesLongerThanTheTable) {
  // Fibonacci weights give codes of 20 bits and more, far past the 9-bit table, spread
  // through the stream and at its very end.
  std::array<uint16_t, 256> weights{};
  uint32_t a = 1, b = 1;
  for (int v = 0; v < 256; ++v) {
    weights[v] = static_cast<uint16_t>(std::min<uint32_t>(a, 65535));
    const uint32_t next = std::min<uint32_t>(a + b, 65535);
    a = b;
    b = next;
  }
  Bytes data = Random(6000, 11, 256);
  data.push_back(0);  // the rarest value, with the longest code, last
  EXPECT_EQ(HuffmanDecoded(archive_test::HuffmanEncodeWithWeights(data, weights)), data);
}

TEST(ArchiveCodecTest, HuffmanSizeQueryAndDamage) {
  Bytes data = Random(4000, 9, 50);
  Bytes stream = HuffmanEncode(data);
  // The size comes from the header alone: a stream cut after its header still gives it.
  EXPECT_EQ(Archive_HuffmanDecode(stream.data(), stream.size(), nullptr, 0), 4000);
  Bytes cut(stream.begin(), stream.begin() + static_cast<long>(stream.size() / 2));
  Bytes out(4000);
  EXPECT_EQ(Archive_HuffmanDecode(cut.data(), cut.size(), out.data(), out.size()), -1);
  EXPECT_EQ(Archive_HuffmanDecode(stream.data(), stream.size(), out.data(), 3999), -1);
  EXPECT_EQ(Archive_HuffmanDecode(stream.data(), 5, nullptr, 0), -1);  // header cut short
}

TEST(ArchiveKeyTest, KeysMatchAnIndependentMaker) {
  for (std::string_view text : {"", "abc", "abcd", "QMPZKTRV", "a longer key text of the game"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(Archive_CreateKey(text), archive_test::MakeKey(text));
  }
  // Three characters are padded to eleven bytes; four are used as they are.
  EXPECT_EQ(Archive_CreateKey("abc"), Archive_CreateKey("abcQMPZKTRV"));
  EXPECT_NE(Archive_CreateKey("abcd"), Archive_CreateKey("abcdQMPZKTRV"));
  // An empty text and no text at all both come to the padding string.
  EXPECT_EQ(Archive_CreateKey(""), Archive_CreateKey(kArchiveKeyPadding));
}

TEST(ArchiveKeyTest, XorStartsAtTheKeyPosition) {
  const ArchiveKey key = {1, 2, 3, 4, 5, 6, 7};
  uint8_t bytes[10] = {};
  Archive_KeyXor(bytes, 10, 105, key);  // 105 mod 7 = 0
  const uint8_t expected[10] = {1, 2, 3, 4, 5, 6, 7, 1, 2, 3};
  EXPECT_EQ(0, std::memcmp(bytes, expected, 10));
  Archive_KeyXor(bytes, 10, 105, key);
  EXPECT_EQ(bytes[0] | bytes[9], 0);
  const uint8_t text[] = "123456789";
  EXPECT_EQ(Crc32(text, 9), 0xCBF43926u);
}

}  // namespace
}  // namespace data
