/*
 * Builds whole archives and key files in memory, along with the LZ and Huffman streams inside
 * them, so tests have known bytes to read. BuildArchive turns the file paths into a tree, fixes
 * the offsets of directories and entries, and then writes names, file data and tables that refer
 * to one another by those offsets. File data goes through LZ, then Huffman, then the XOR key, each
 * step optional, and a reader has to undo them in reverse. The block of names and tables is coded
 * the same way and put last, behind a 64-byte header and the data. The layout handed back tells
 * the caller where each piece landed.
 */
#include "support/archive_writer.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/text_conversion.h"

namespace archive_test {
namespace {

// Serves twice: as the key string when the options give none, and as the tail MakeKey adds to a
// text shorter than four bytes.
constexpr std::string_view kPadding = "QMPZKTRV";
// All 64 bits set. In an entry it says that a coding was not used, in the directory table that
// there is no parent.
constexpr uint64_t kNone = ~uint64_t{0};
constexpr size_t kEntryKeyTextMax = 2040;

// Appends the lowest byte first and drops whatever lies above width: 0x1234 at width 2 gives 34
// 12. Width may be 8 at most, or the shift would leave the 64 bits.
void PutLe(std::vector<uint8_t>* out, uint64_t value, int width) {
  for (int i = 0; i < width; ++i) out->push_back(static_cast<uint8_t>(value >> (i * 8)));
}

// Tells whether a byte opens a two-byte character. Code page 932 has two ranges because A0 to DF
// between them are not lead bytes.
bool IsLead(uint32_t cp, uint8_t b) {
  if (cp == 932) return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
  if (cp == 936 || cp == 949 || cp == 950) return b >= 0x81 && b <= 0xFE;
  return false;
}

// Bytes in one text unit. Double-byte code pages count as 1, and SearchForm steps over their pairs
// itself.
size_t Width(uint32_t cp) {
  if (cp == 1200 || cp == 1201) return 2;
  if (cp == 32766 || cp == 32767) return 4;
  return 1;
}

// One file or directory of the tree. The pointers own nothing: the nodes belong to a vector in
// BuildArchive, and file points into the caller's list, so neither may be kept past that call.
struct Node {
  std::string name;  // UTF-8
  std::string path;  // UTF-8 from the root
  bool directory = false;
  const FileSpec* file = nullptr;
  std::vector<Node*> children;
  Node* parent = nullptr;
  // Byte offsets within the file table and the directory table; the second has a meaning for
  // directories only.
  uint64_t entry_offset = 0;
  uint64_t directory_offset = 0;
};

// ---- Huffman ----

struct Tree {
  // 256 leaves, indexed by byte value, and the 255 nodes that join them make 511; the last, 510,
  // is the root.
  uint64_t weight[511];
  int child[511][2];
  int parent[511];
};

// The tree of the plain scan (the first node found with the lowest weight, then the
// lowest among the others), found without scanning: nodes are joined in order of weight,
// so the lowest free node is the first of the leaves in (weight, value) order or the
// first joined node not yet taken, whichever is lower, a leaf on equal weights.
void BuildTree(const std::array<uint16_t, 256>& weights, Tree* t) {
  // The encoded stream carries the weights and not the tree, so a reader must arrive at this very
  // tree. Another choice between equal weights would change the codes.
  int order[256];
  for (int v = 0; v < 256; ++v) {
    t->weight[v] = weights[v];
    t->child[v][0] = t->child[v][1] = -1;
    order[v] = weights[v] * 256 + v;  // sorts by weight, then value
  }
  std::sort(order, order + 256);
  for (int& v : order) v %= 256;
  int leaf = 0, joined = 256;
  for (int node = 256; node < 511; ++node) {
    int pair[2];
    for (int& chosen : pair) {
      // When joined equals node, no joined node is free yet and a leaf must be taken, as for both
      // picks at node 256. At least two nodes are free before each join, so one side can always
      // supply the pick.
      const bool take_leaf = leaf < 256 && (joined == node || t->weight[order[leaf]] <= t->weight[joined]);
      chosen = take_leaf ? order[leaf++] : joined++;
    }
    t->weight[node] = t->weight[pair[0]] + t->weight[pair[1]];
    t->child[node][0] = pair[0];
    t->child[node][1] = pair[1];
    t->parent[pair[0]] = t->parent[pair[1]] = node;
  }
  // Ends the walks from a leaf up to the root.
  t->parent[510] = -1;
}

// Collects bits from the highest down and fills each byte from its top: Put(5, 3) on an empty
// collector gives 0xA0. The Huffman codes themselves are packed the other way round.
class MsbBits {
 public:
  void Put(uint64_t value, int count) {
    for (int i = count - 1; i >= 0; --i) {
      if (bit_ == 0) bytes.push_back(0);
      if ((value >> i) & 1) bytes.back() |= static_cast<uint8_t>(0x80 >> bit_);
      bit_ = (bit_ + 1) & 7;
    }
  }
  std::vector<uint8_t> bytes;

 private:
  // Next free position in the last byte, counted from the top; 0 means that a new byte must be
  // started.
  int bit_ = 0;
};

// Zero still takes one bit, so a width of 0 never occurs: 255 needs 8 bits and 256 needs 9. The
// bound on n keeps the shift below 64.
int BitsFor(uint64_t value) {
  int n = 1;
  while (n < 64 && (value >> n) != 0) ++n;
  return n;
}

// Three bits choose the width 2k + 2, then come the sign and the magnitude. For 5 the width 2 is
// too small, so k is 1 and the bits are 001 0 0101. The widest form has 16 bits, enough for the
// weights and their differences.
void PutSigned(MsbBits* bits, uint64_t magnitude, bool negative) {
  int k = 0;
  while (k < 7 && BitsFor(magnitude) > 2 * k + 2) ++k;
  bits->Put(static_cast<uint64_t>(k), 3);
  bits->Put(negative ? 1 : 0, 1);
  bits->Put(magnitude, 2 * k + 2);
}

// ---- CRC and keys ----

uint32_t Crc(const std::string& bytes) {
  return static_cast<uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

// ---- Scramble generator ----

struct CrtGenerator {
  uint32_t state;
  int Next() {
    state = state * 214013u + 2531011u;
    return static_cast<int>((state >> 16) & 0x7FFF);
  }
};

}  // namespace

// Overwrites in place without growing or checking, so offset + width must lie within the bytes.
void PokeLe(std::vector<uint8_t>* bytes, uint64_t offset, uint64_t value, int width) {
  for (int i = 0; i < width; ++i) (*bytes)[offset + i] = static_cast<uint8_t>(value >> (i * 8));
}

// Counts steps of 100 ns from 1601, which is 11644473600 seconds before the Unix epoch. Second 0
// becomes 116444736000000000.
uint64_t FileTimeFromUnix(int64_t seconds) {
  return static_cast<uint64_t>(seconds + 11644473600LL) * 10000000ULL;
}

// UTF-16 is written unit by unit in the byte order of the code page, so a surrogate pair stays two
// units. The first two code pages take the UTF-8 bytes as they are.
std::string NameBytes(std::string_view utf8, uint32_t cp) {
  if (cp == 65001 || cp == 32764) return std::string(utf8);
  if (cp == 1200 || cp == 1201) {
    std::u16string u = platform::Utf8ToUtf16(utf8);
    std::string out;
    for (char16_t c : u) {
      if (cp == 1200) {
        out += static_cast<char>(c & 0xFF);
        out += static_cast<char>(c >> 8);
      } else {
        out += static_cast<char>(c >> 8);
        out += static_cast<char>(c & 0xFF);
      }
    }
    return out;
  }
  return platform::Utf8ToCodePage(utf8, static_cast<int>(cp));
}

// Raises a to z and leaves all other letters alone. Both the stored names and the key texts use
// this form, so a change here alters the keys as well.
std::string SearchForm(std::string_view utf8, uint32_t cp) {
  std::string s = NameBytes(utf8, cp);
  const size_t w = Width(cp);
  for (size_t i = 0; i < s.size();) {
    // The second byte of a pair can look like a small letter: in code page 932 the bytes 83 61 are
    // one character, and raising 61 would turn it into another.
    if (w == 1 && IsLead(cp, static_cast<uint8_t>(s[i])) && i + 1 < s.size()) {
      i += 2;
      continue;
    }
    // The letter sits in the low byte of a unit: first for little-endian units.
    const size_t low = (cp == 1201 || cp == 32767) ? i + w - 1 : i;
    // A wide unit counts as a small letter only if its other bytes are zero. U+3061 has 61 in its
    // low byte and must stay as it is.
    bool others_zero = true;
    for (size_t k = i; k < i + w; ++k) others_zero = others_zero && (k == low || s[k] == 0);
    if (others_zero && s[low] >= 'a' && s[low] <= 'z') s[low] = static_cast<char>(s[low] - 32);
    i += w;
  }
  return s;
}

// Splits the text into its even and odd bytes and takes four bytes from the CRC of the first and
// the low three from that of the second. "ABCDE" gives "ACE" and "BD".
std::array<uint8_t, 7> MakeKey(std::string_view text) {
  std::string t(text);
  if (t.size() < 4) t += kPadding;
  std::string even, odd;
  for (size_t i = 0; i < t.size(); ++i) (i % 2 ? odd : even) += t[i];
  const uint32_t a = Crc(even), b = Crc(odd);
  return {static_cast<uint8_t>(a),       static_cast<uint8_t>(a >> 8), static_cast<uint8_t>(a >> 16),
          static_cast<uint8_t>(a >> 24), static_cast<uint8_t>(b),      static_cast<uint8_t>(b >> 8),
          static_cast<uint8_t>(b >> 16)};
}

// The position sets where in the seven-byte key the run begins: position 10 starts at key byte 3.
// A second call with the same arguments restores the bytes.
void XorWithKey(uint8_t* bytes, size_t length, uint64_t position, const std::array<uint8_t, 7>& key) {
  for (size_t i = 0; i < length; ++i) bytes[i] ^= key[(position + i) % 7];
}

// ---- LZ ----

std::vector<uint8_t> LzStream(uint32_t decoded_size, uint8_t escape, const std::vector<uint8_t>& codes) {
  std::vector<uint8_t> out;
  PutLe(&out, decoded_size, 4);
  PutLe(&out, codes.size() + 9, 4);
  out.push_back(escape);
  out.insert(out.end(), codes.begin(), codes.end());
  return out;
}

std::vector<uint8_t> LzEncode(const std::vector<uint8_t>& data) {
  size_t counts[256] = {};
  for (uint8_t b : data) ++counts[b];
  // The rarest byte, the lowest one on a tie, because each literal equal to the escape costs two
  // bytes.
  const uint8_t escape = static_cast<uint8_t>(std::min_element(counts, counts + 256) - counts);
  // The greatest length is 4 plus the 13 bits a length code can hold, 8191. The greatest distance,
  // less one, still fits three bytes.
  constexpr size_t kMaxLength = 8195, kMaxDistance = 1 << 24, kChain = 16;
  // A table sized to the input keeps small inputs (fuzzing, tests) cheap.
  int hash_bits = 8;
  while (hash_bits < 16 && (size_t{1} << hash_bits) < data.size()) ++hash_bits;
  // head holds the newest position for each hash and previous links it to older ones; -1 ends a
  // chain.
  std::vector<int64_t> head(size_t{1} << hash_bits, -1), previous(data.size(), -1);
  // Reads four bytes, so callers first check that i + 4 stays within the data.
  auto hash = [&](size_t i) {
    uint32_t v;
    std::memcpy(&v, &data[i], 4);
    return (v * 2654435761u) >> (32 - hash_bits);
  };
  auto insert = [&](size_t i) {
    if (i + 4 > data.size()) return;
    const uint32_t h = hash(i);
    previous[i] = head[h];
    head[h] = static_cast<int64_t>(i);
  };
  std::vector<uint8_t> codes;
  size_t i = 0;
  while (i < data.size()) {
    size_t best_length = 0, best_distance = 0;
    if (i + 4 <= data.size()) {
      int64_t candidate = head[hash(i)];
      for (size_t tries = 0; candidate >= 0 && tries < kChain; ++tries) {
        const size_t c = static_cast<size_t>(candidate);
        // Chains run from new to old, so the remaining candidates would be farther away still.
        if (i - c > kMaxDistance) break;
        size_t n = 0;
        // A match may run past i into the bytes it is producing, so a reader must copy forward one
        // byte at a time.
        const size_t limit = std::min(kMaxLength, data.size() - i);
        while (n < limit && data[c + n] == data[i + n]) ++n;
        // Only a longer match replaces the best, so the nearest wins among equals.
        if (n > best_length) {
          best_length = n;
          best_distance = i - c;
        }
        candidate = previous[c];
      }
    }
    if (best_length >= 4) {
      const uint32_t length_code = static_cast<uint32_t>(best_length - 4);
      const uint32_t distance_code = static_cast<uint32_t>(best_distance - 1);
      const uint32_t distance_bytes = distance_code < 0x100 ? 0 : distance_code < 0x10000 ? 1 : 2;
      // Bits 3 to 7 hold the low five bits of the length code, bit 2 announces a further length
      // byte, and bits 0 and 1 the distance bytes less one. Eight bytes of 41 become the literal
      // 41 and a match of length 7 at distance 1: e is 24, and with escape 0 the codes are 41 00
      // 19 00.
      const uint32_t e = ((length_code & 31) << 3) | (length_code >= 32 ? 4 : 0) | distance_bytes;
      codes.push_back(escape);
      // Stepping over the escape's value keeps the doubled escape free to mean a literal. e is at
      // most 254, so adding one still fits a byte.
      codes.push_back(static_cast<uint8_t>(e >= escape ? e + 1 : e));
      if (length_code >= 32) codes.push_back(static_cast<uint8_t>(length_code >> 5));
      for (uint32_t k = 0; k <= distance_bytes; ++k) {
        codes.push_back(static_cast<uint8_t>(distance_code >> (k * 8)));
      }
      // Each position the match covers goes into the chains, so later matches can start inside it.
      for (size_t k = 0; k < best_length; ++k) insert(i + k);
      i += best_length;
    } else {
      codes.push_back(data[i]);
      if (data[i] == escape) codes.push_back(escape);
      insert(i);
      ++i;
    }
  }
  return LzStream(static_cast<uint32_t>(data.size()), escape, codes);
}

// ---- Huffman ----

std::vector<uint8_t> HuffmanEncodeWithWeights(const std::vector<uint8_t>& data,
                                              const std::array<uint16_t, 256>& weights) {
  // On the stack: fuzzers build several trees for every input.
  Tree tree_storage;
  Tree* tree = &tree_storage;
  BuildTree(weights, tree);
  // Each leaf's code, root first, bit k of the code at bit k of `bits`.
  struct Code {
    // 256 bits are enough: with 256 leaves no code is longer than 255.
    uint64_t bits[4];
    int length;
  };
  Code codes[256];
  for (int v = 0; v < 256; ++v) {
    Code& code = codes[v];
    int depth = 0;
    for (int node = v; tree->parent[node] >= 0; node = tree->parent[node]) ++depth;
    code = Code{{0, 0, 0, 0}, depth};
    int k = depth;
    // The walk goes from the leaf upwards, so k counts down and the branch at the root lands in
    // bit 0.
    for (int node = v; tree->parent[node] >= 0; node = tree->parent[node]) {
      --k;
      if (tree->child[tree->parent[node]][1] == node) code.bits[k / 64] |= uint64_t{1} << (k % 64);
    }
  }
  // Codes are packed least significant bit first, whole words at a time.
  std::vector<uint8_t> code_bytes;
  uint64_t pending = 0;
  int pending_bits = 0;
  // Fewer than 8 bits are pending between calls and at most 32 are added, so the 64-bit store
  // cannot overflow.
  auto put = [&](uint64_t bits, int count) {
    pending |= bits << pending_bits;
    pending_bits += count;
    while (pending_bits >= 8) {
      code_bytes.push_back(static_cast<uint8_t>(pending));
      pending >>= 8;
      pending_bits -= 8;
    }
  };
  for (uint8_t b : data) {
    const Code& code = codes[b];
    // Pieces start at multiples of 32, so none crosses from one 64-bit word into the next.
    for (int k = 0; k < code.length; k += 32) {
      const int count = std::min(32, code.length - k);
      const uint64_t word = code.bits[k / 64] >> (k % 64);
      put(word & ((uint64_t{1} << count) - 1), count);
    }
  }
  if (pending_bits > 0) code_bytes.push_back(static_cast<uint8_t>(pending));
  MsbBits header;
  // Sizes are written as their width less one in 6 bits, then the value: 300 gives 8, then 300 in
  // 9 bits.
  const int n = BitsFor(data.size());
  header.Put(static_cast<uint64_t>(n - 1), 6);
  header.Put(data.size(), n);
  const int m = BitsFor(code_bytes.size());
  header.Put(static_cast<uint64_t>(m - 1), 6);
  header.Put(code_bytes.size(), m);
  PutSigned(&header, weights[0], false);
  // After the first weight, only the difference from the value before is written.
  for (int v = 1; v < 256; ++v) {
    const int diff = static_cast<int>(weights[v]) - static_cast<int>(weights[v - 1]);
    PutSigned(&header, static_cast<uint64_t>(diff < 0 ? -diff : diff), diff < 0);
  }
  // The header fills whole bytes, its last one padded with zero bits, so the codes begin on a byte
  // boundary.
  std::vector<uint8_t> out = std::move(header.bytes);
  out.insert(out.end(), code_bytes.begin(), code_bytes.end());
  return out;
}

std::vector<uint8_t> HuffmanEncode(const std::vector<uint8_t>& data) {
  uint64_t counts[256] = {};
  for (uint8_t b : data) ++counts[b];
  const uint64_t most = *std::max_element(counts, counts + 256);
  std::array<uint16_t, 256> weights{};
  for (int v = 0; v < 256; ++v) {
    // Scales the counts to 16 bits when the largest does not fit. With a largest count of 131070,
    // 100 becomes 50 and 1 would become 0, so it is raised to 1. Empty data skips the division.
    uint64_t w = most > 65535 ? counts[v] * 65535 / most : counts[v];
    if (counts[v] && w == 0) w = 1;
    weights[v] = static_cast<uint16_t>(w);
  }
  return HuffmanEncodeWithWeights(data, weights);
}

// ---- Archives ----

std::vector<uint8_t> BuildArchive(const std::vector<FileSpec>& files, const ArchiveOptions& options,
                                  ArchiveLayout* layout_out) {
  const uint32_t cp = options.code_page;
  const std::string key_string = options.key_string.value_or(std::string(kPadding)).substr(0, 63);
  // Each node is allocated on its own, so pointers to it survive the growth of the vector.
  std::vector<std::unique_ptr<Node>> nodes;
  nodes.push_back(std::make_unique<Node>());
  Node* root = nodes[0].get();
  root->directory = true;
  // An existing child is returned as it is, so a path listed twice keeps its first place but takes
  // the later file's data.
  auto child_named = [&](Node* dir, const std::string& name, bool directory) -> Node* {
    for (Node* c : dir->children) {
      if (c->name == name) return c;
    }
    nodes.push_back(std::make_unique<Node>());
    Node* n = nodes.back().get();
    n->name = name;
    n->path = dir->path.empty() ? name : dir->path + "/" + name;
    n->directory = directory;
    n->parent = dir;
    dir->children.push_back(n);
    return n;
  };
  for (const FileSpec& f : files) {
    Node* dir = root;
    size_t start = 0;
    for (;;) {
      const size_t slash = f.path.find('/', start);
      if (slash == std::string::npos) {
        // A path that ends in a slash makes the directory and no file.
        if (start < f.path.size()) child_named(dir, f.path.substr(start), false)->file = &f;
        break;
      }
      dir = child_named(dir, f.path.substr(start, slash - start), true);
      start = slash + 1;
    }
  }
  // Directories in breadth-first order; each one's entries lie back to back.
  std::vector<Node*> directories{root};
  // The list grows during the loop, hence the index. A record is 32 bytes, four fields of 8, and
  // the table is later written in this same order.
  for (size_t i = 0; i < directories.size(); ++i) {
    directories[i]->directory_offset = i * 32;
    for (Node* c : directories[i]->children) {
      if (c->directory) directories.push_back(c);
    }
  }
  uint64_t next_entry = 72;  // entry 0 names the root
  std::vector<uint64_t> first_entry(directories.size());
  for (size_t i = 0; i < directories.size(); ++i) {
    // An empty directory gets the offset at which the next one's entries begin.
    first_entry[i] = next_entry;
    for (Node* c : directories[i]->children) {
      c->entry_offset = next_entry;
      next_entry += 72;
    }
  }
  // Names.
  std::vector<uint8_t> names;
  std::map<const Node*, uint64_t> name_offset;
  for (const auto& n : nodes) {
    name_offset[n.get()] = names.size();
    std::string search = SearchForm(n->name, cp), written = NameBytes(n->name, cp);
    // Padding to four bytes always leaves a zero at the end: 5 bytes become 8, and 4 bytes become
    // 8 too.
    const size_t padded = (search.size() / 4 + 1) * 4;
    search.resize(padded, '\0');
    written.resize(padded, '\0');
    uint32_t parity = 0;
    for (unsigned char c : search) parity += c;
    PutLe(&names, padded / 4, 2);
    PutLe(&names, parity & 0xFFFF, 2);
    names.insert(names.end(), search.begin(), search.end());
    names.insert(names.end(), written.begin(), written.end());
  }
  // File data, in entry order.
  std::vector<uint8_t> data_area;
  ArchiveLayout layout;
  std::vector<uint8_t> file_table(next_entry, 0);
  // The address is relative to the data area for a file and to the directory table for a
  // directory.
  auto put_entry = [&](const Node* n, uint64_t at, uint64_t address, uint64_t size, uint64_t lz,
                       uint64_t huffman) {
    std::vector<uint8_t> e;
    PutLe(&e, name_offset[n], 8);
    PutLe(&e, n->directory ? 0x10 : 0x20, 8);
    PutLe(&e, n->file ? n->file->creation_time : 0, 8);
    PutLe(&e, 0, 8);
    PutLe(&e, n->file ? n->file->write_time : 0, 8);
    PutLe(&e, address, 8);
    PutLe(&e, size, 8);
    PutLe(&e, lz, 8);
    PutLe(&e, huffman, 8);
    std::copy(e.begin(), e.end(), file_table.begin() + static_cast<long>(at));
  };
  put_entry(root, 0, 0, 0, kNone, kNone);
  for (Node* dir : directories) {
    for (Node* n : dir->children) {
      if (n->directory) {
        layout.entry_offset[n->path] = n->entry_offset;
        put_entry(n, n->entry_offset, n->directory_offset, 0, kNone, kNone);
        continue;
      }
      const FileSpec& f = *n->file;
      const bool lz = f.coding == Coding::kLz || f.coding == Coding::kLzHuffman;
      const bool huffman = f.coding == Coding::kHuffman || f.coding == Coding::kLzHuffman;
      std::vector<uint8_t> source = lz ? LzEncode(f.data) : f.data;
      const uint64_t lz_size = lz ? source.size() : kNone;
      std::vector<uint8_t> stored = source;
      uint64_t huffman_size = kNone;
      if (huffman) {
        // Longer sources have only their first and last half coded, and the middle follows
        // uncoded. With a span of 10 and 30000 bytes, 20480 are coded and 9520 follow as they are;
        // huffman_size counts the coded part alone.
        const uint64_t half = uint64_t{options.huffman_span} * 1024;
        if (options.huffman_span == 255 || source.size() <= half * 2) {
          stored = HuffmanEncode(source);
          huffman_size = stored.size();
        } else {
          std::vector<uint8_t> ends(source.begin(), source.begin() + static_cast<long>(half));
          ends.insert(ends.end(), source.end() - static_cast<long>(half), source.end());
          stored = HuffmanEncode(ends);
          huffman_size = stored.size();
          stored.insert(stored.end(), source.begin() + static_cast<long>(half),
                        source.end() - static_cast<long>(half));
        }
      }
      // The coders emit a header even for empty input, so an empty file drops its stream and is
      // marked as uncoded.
      if (f.data.empty()) stored.clear();
      if (!options.no_key && !stored.empty()) {
        // The key text is the key string, the file's name, then its directories from the innermost
        // outwards, without the root: for a/b/c.txt the names add "C.TXT", "B", "A".
        std::string text = key_string + SearchForm(n->name, cp);
        for (const Node* d = dir; d->parent; d = d->parent) text += SearchForm(d->name, cp);
        if (text.size() > kEntryKeyTextMax) text.resize(kEntryKeyTextMax);
        // The key's phase comes from the decoded size, not from the stored one.
        XorWithKey(stored.data(), stored.size(), f.data.size(), MakeKey(text));
      }
      layout.entry_offset[n->path] = n->entry_offset;
      // Counted from the start of the archive, while the entry's own address leaves out the
      // 64-byte header.
      layout.data_offset[n->path] = 64 + data_area.size();
      layout.stored_size[n->path] = stored.size();
      put_entry(n, n->entry_offset, data_area.size(), f.data.size(), f.data.empty() ? kNone : lz_size,
                f.data.empty() ? kNone : huffman_size);
      data_area.insert(data_area.end(), stored.begin(), stored.end());
    }
  }
  // Directory table.
  std::vector<uint8_t> directory_table;
  for (size_t i = 0; i < directories.size(); ++i) {
    const Node* d = directories[i];
    layout.directory_offset[d->path] = d->directory_offset;
    PutLe(&directory_table, d == root ? 0 : d->entry_offset, 8);
    PutLe(&directory_table, d->parent ? d->parent->directory_offset : kNone, 8);
    PutLe(&directory_table, d->children.size(), 8);
    PutLe(&directory_table, first_entry[i], 8);
  }
  std::vector<uint8_t> block = names;
  // Table offsets count from the start of the uncoded block, and entry offsets from the start of
  // the file table.
  layout.file_table = block.size();
  block.insert(block.end(), file_table.begin(), file_table.end());
  layout.directory_table = block.size();
  block.insert(block.end(), directory_table.begin(), directory_table.end());
  layout.header_block_size = block.size();

  std::vector<uint8_t> stored_block = options.plain_header ? block : HuffmanEncode(LzEncode(block));
  // The block uses the key string alone and starts at key byte 0.
  if (!options.no_key) XorWithKey(stored_block.data(), stored_block.size(), 0, MakeKey(key_string));

  std::vector<uint8_t> out;
  PutLe(&out, options.magic, 2);
  PutLe(&out, options.version, 2);
  // The size before coding; the stored block simply runs to the end of the archive.
  PutLe(&out, block.size(), 4);
  PutLe(&out, 64, 8);
  PutLe(&out, 64 + data_area.size(), 8);
  PutLe(&out, layout.file_table, 8);
  PutLe(&out, layout.directory_table, 8);
  // Replaces only the number written here; the names keep the encoding of cp.
  PutLe(&out, options.stored_code_page ? options.stored_code_page : cp, 4);
  const uint32_t flags =
      (options.no_key ? 1u : 0u) | (options.plain_header ? 2u : 0u) | (uint32_t{options.data_kind} << 16);
  PutLe(&out, flags, 4);
  out.push_back(options.huffman_span);
  out.resize(64, 0);
  out.insert(out.end(), data_area.begin(), data_area.end());
  layout.header_block_start = out.size();
  out.insert(out.end(), stored_block.begin(), stored_block.end());
  if (layout_out) *layout_out = layout;
  return out;
}

// ---- Key files ----

std::vector<uint8_t> BuildKeyFile(std::string_view key_text, uint8_t selector, uint8_t seed,
                                  bool valid_check) {
  constexpr size_t kSeedAt = 3, kLengthAt = 9, kSelectorAt = 13, kRegionAt = 16, kRegionSize = 512,
                   kFirst = 7, kSpan = 480, kCheckAt = kRegionAt + kRegionSize;
  std::vector<uint8_t> out(kCheckAt + 1);
  // Filler depends on the seed alone, so equal arguments give equal files.
  CrtGenerator filler{0x1234u + seed};
  for (uint8_t& b : out) b = static_cast<uint8_t>(filler.Next());
  out[kSeedAt] = seed;
  out[kLengthAt] = static_cast<uint8_t>(key_text.size());
  out[kSelectorAt] = selector;
  // Spreads the letters evenly through the region: ten letters get a step of 48 and land at 7, 55
  // and so on up to 439.
  const size_t step = key_text.empty() ? 1 : kSpan / key_text.size();
  for (size_t i = 0; i < key_text.size(); ++i) {
    out[kRegionAt + kFirst + i * step] = static_cast<uint8_t>(key_text[i]);
  }
  // Runs after the letters are placed, since it covers the whole region, filler included. The
  // shift leaves values from 0 to 7, so only the low three bits change; seed 0 leaves the region
  // as it is.
  if (seed != 0) {
    CrtGenerator g{seed};
    for (size_t i = 0; i < kRegionSize; ++i) out[kRegionAt + i] ^= static_cast<uint8_t>(g.Next() >> 12);
  }
  out[kCheckAt] = valid_check ? 0xA7 : 0x00;
  return out;
}

}  // namespace archive_test
