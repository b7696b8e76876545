#pragma once
// The archive Huffman decoder: a code tree rebuilt from 256 byte weights stored in a
// bit-packed header, then codes read least significant bit first.

#include <array>
#include <cstddef>
#include <cstdint>

namespace data {

constexpr int kArchiveHuffmanLeaves = 256;
constexpr int kArchiveHuffmanNodes = 511;

// The tree as the decoder builds it from the weights: nodes 0 to 255 are the leaves,
// 256 to 510 the joined nodes, 510 the root.
struct ArchiveHuffmanTree {
  std::array<uint64_t, kArchiveHuffmanNodes> weight{};
  std::array<int16_t, kArchiveHuffmanNodes> child0{};
  std::array<int16_t, kArchiveHuffmanNodes> child1{};
};
void BuildArchiveHuffmanTree(const std::array<uint16_t, kArchiveHuffmanLeaves>& weights,
                             ArchiveHuffmanTree* tree);

// Decodes `in` into `out` (`out_capacity` bytes) and returns the decoded size. With
// `out` null only the header is read. Returns -1 for a header cut short, a decoded
// size above the capacity, or codes that end before the decoded size is reached.
int64_t Archive_HuffmanDecode(const uint8_t* in, size_t in_size, uint8_t* out, size_t out_capacity);

}  // namespace data
