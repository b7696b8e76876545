#include "data/archive_huffman.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace data {
namespace {

constexpr int kRoot = kArchiveHuffmanNodes - 1;
constexpr int kTableBits = 9;
// Codes are read from the stream with whole-word loads.
static_assert(std::endian::native == std::endian::little);

// Header fields arrive most significant bit first.
class HeaderBits {
 public:
  HeaderBits(const uint8_t* in, size_t size) : in_(in), size_bits_(uint64_t{size} * 8) {}
  bool Read(int count, uint64_t* value) {
    if (pos_ + static_cast<uint64_t>(count) > size_bits_) return false;
    uint64_t v = 0;
    for (int i = 0; i < count; ++i, ++pos_) {
      v = (v << 1) | ((in_[pos_ >> 3] >> (7 - (pos_ & 7))) & 1);
    }
    *value = v;
    return true;
  }
  size_t NextWholeByte() const { return static_cast<size_t>((pos_ + 7) >> 3); }

 private:
  const uint8_t* in_;
  uint64_t size_bits_;
  uint64_t pos_ = 0;
};

struct Header {
  uint64_t decoded_size = 0;
  std::array<uint16_t, kArchiveHuffmanLeaves> weights{};
  size_t code_start = 0;
};

bool ReadWeight(HeaderBits& bits, uint64_t* magnitude, bool* negative) {
  uint64_t k, sign;
  if (!bits.Read(3, &k) || !bits.Read(1, &sign)) return false;
  *negative = sign != 0;
  return bits.Read(static_cast<int>(k * 2 + 2), magnitude);
}

bool ReadHeader(const uint8_t* in, size_t size, Header* h) {
  HeaderBits bits(in, size);
  uint64_t n, m, coded_size;
  if (!bits.Read(6, &n) || !bits.Read(static_cast<int>(n + 1), &h->decoded_size)) return false;
  if (!bits.Read(6, &m) || !bits.Read(static_cast<int>(m + 1), &coded_size)) return false;
  uint16_t previous = 0;
  for (int v = 0; v < kArchiveHuffmanLeaves; ++v) {
    uint64_t magnitude;
    bool negative;
    if (!ReadWeight(bits, &magnitude, &negative)) return false;
    if (v == 0) {
      previous = static_cast<uint16_t>(magnitude);
    } else {
      previous = static_cast<uint16_t>(negative ? previous - magnitude : previous + magnitude);
    }
    h->weights[v] = previous;
  }
  h->code_start = bits.NextWholeByte();
  return true;
}

struct TableEntry {
  int16_t node;
  uint8_t depth;
};

// Each entry: the node that the entry's bits (first bit lowest) lead to from the root,
// stopping at a leaf or after kTableBits bits, and the bits taken. The tree is walked
// once to that depth; a node reached by `path` after `depth` bits stands for every
// entry whose low `depth` bits are `path`.
void FillTable(const ArchiveHuffmanTree& tree, TableEntry* table) {
  struct Step {
    int node;
    int depth;
    uint32_t path;
  };
  Step pending[kTableBits + 2];
  int count = 0;
  pending[count++] = {kRoot, 0, 0};
  while (count > 0) {
    const Step s = pending[--count];
    if (s.node < kArchiveHuffmanLeaves || s.depth == kTableBits) {
      for (uint32_t index = s.path; index < (1u << kTableBits); index += 1u << s.depth) {
        table[index] = {static_cast<int16_t>(s.node), static_cast<uint8_t>(s.depth)};
      }
      continue;
    }
    pending[count++] = {tree.child0[s.node], s.depth + 1, s.path};
    pending[count++] = {tree.child1[s.node], s.depth + 1, s.path | (1u << s.depth)};
  }
}

}  // namespace

void BuildArchiveHuffmanTree(const std::array<uint16_t, kArchiveHuffmanLeaves>& weights,
                             ArchiveHuffmanTree* tree) {
  // Taking the lowest (weight, node number) twice is exactly the scan in node order that
  // keeps the first node found on ties. Joined nodes are made in order of weight and of
  // number, so the lowest is always at the front of one of two queues: the leaves sorted
  // once by (weight, number), and the joined nodes as they are made.
  // (weight, number) in one word each, so a plain sort orders the leaves.
  std::array<uint32_t, kArchiveHuffmanLeaves> leaves;
  for (int v = 0; v < kArchiveHuffmanLeaves; ++v) {
    tree->weight[v] = weights[v];
    tree->child0[v] = tree->child1[v] = -1;
    leaves[v] = (uint32_t{weights[v]} << 8) | static_cast<uint32_t>(v);
  }
  std::sort(leaves.begin(), leaves.end());
  for (uint32_t& leaf : leaves) leaf &= 0xFF;
  size_t next_leaf = 0;
  int next_joined = kArchiveHuffmanLeaves;
  auto take_lowest = [&](int made_until) {
    const bool leaf_left = next_leaf < leaves.size();
    const bool joined_left = next_joined < made_until;
    if (leaf_left && (!joined_left || tree->weight[leaves[next_leaf]] <= tree->weight[next_joined])) {
      return static_cast<int>(leaves[next_leaf++]);
    }
    return next_joined++;
  };
  for (int node = kArchiveHuffmanLeaves; node < kArchiveHuffmanNodes; ++node) {
    const int smallest = take_lowest(node);
    const int second = take_lowest(node);
    tree->weight[node] = tree->weight[smallest] + tree->weight[second];
    tree->child0[node] = static_cast<int16_t>(smallest);
    tree->child1[node] = static_cast<int16_t>(second);
  }
}

int64_t Archive_HuffmanDecode(const uint8_t* in, size_t in_size, uint8_t* out, size_t out_capacity) {
  Header h;
  if (!ReadHeader(in, in_size, &h)) return -1;
  if (h.decoded_size > static_cast<uint64_t>(INT64_MAX)) return -1;
  if (!out) return static_cast<int64_t>(h.decoded_size);
  if (h.decoded_size > out_capacity) return -1;

  ArchiveHuffmanTree tree;
  BuildArchiveHuffmanTree(h.weights, &tree);
  TableEntry table[1 << kTableBits];
  FillTable(tree, table);

  const uint8_t* code = in + h.code_start;
  const size_t code_size = h.code_start <= in_size ? in_size - h.code_start : 0;
  const uint64_t code_bits = uint64_t{code_size} * 8;
  constexpr uint64_t kTableMask = (1u << kTableBits) - 1;
  uint64_t bp = 0;
  uint8_t* o = out;
  uint8_t* const o_end = out + static_cast<size_t>(h.decoded_size);
  // Walks on from a node bit by bit; false when the codes run out.
  auto walk = [&](int node) {
    while (node >= kArchiveHuffmanLeaves) {
      if (bp >= code_bits) return false;
      const int bit = (code[bp >> 3] >> (bp & 7)) & 1;
      node = bit ? tree.child1[node] : tree.child0[node];
      ++bp;
    }
    *o++ = static_cast<uint8_t>(node);
    return true;
  };
  // Well inside the input one 64-bit load (at least 57 fresh bits) serves six table
  // steps of at most 9 bits; a code longer than the table reaches finishes bit by bit.
  constexpr int kStepsPerLoad = 6;
  while (o_end - o >= kStepsPerLoad && (bp >> 3) + 8 <= code_size) {
    uint64_t word;
    std::memcpy(&word, code + (bp >> 3), 8);
    word >>= bp & 7;
    int inner = -1;
    for (int k = 0; k < kStepsPerLoad; ++k) {
      const TableEntry e = table[word & kTableMask];
      word >>= e.depth;
      bp += e.depth;
      if (e.node >= kArchiveHuffmanLeaves) {
        inner = e.node;
        break;
      }
      *o++ = static_cast<uint8_t>(e.node);
    }
    if (inner >= 0 && !walk(inner)) return -1;
  }
  // Near the end of the input or the output: one code at a time, the table only
  // where its two-byte look-ahead stays inside the input.
  while (o < o_end) {
    int node = kRoot;
    if ((bp >> 3) + 2 <= code_size) {
      const uint64_t word = (code[bp >> 3] | (code[(bp >> 3) + 1] << 8)) >> (bp & 7);
      const TableEntry& e = table[word & kTableMask];
      node = e.node;
      bp += e.depth;
    }
    if (!walk(node)) return -1;
  }
  return static_cast<int64_t>(h.decoded_size);
}

}  // namespace data
