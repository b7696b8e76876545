#include "data/archive_key.h"

#include <cstring>
#include <vector>

namespace data {
namespace {

struct CrcTable {
  uint32_t entries[256];
  CrcTable() {
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      entries[i] = c;
    }
  }
};

}  // namespace

uint32_t Crc32(const uint8_t* bytes, size_t length) {
  static const CrcTable table;  // built on first use
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = 0; i < length; ++i) c = table.entries[(c ^ bytes[i]) & 0xFF] ^ (c >> 8);
  return ~c;
}

ArchiveKey Archive_CreateKey(const uint8_t* text, size_t length) {
  std::vector<uint8_t> padded;
  if (length < 4) {
    padded.assign(text, text + length);
    padded.insert(padded.end(), kArchiveKeyPadding.begin(), kArchiveKeyPadding.end());
    text = padded.data();
    length = padded.size();
  }
  std::vector<uint8_t> gathered((length + 1) / 2);
  for (size_t i = 0; i < gathered.size(); ++i) gathered[i] = text[i * 2];
  const uint32_t even = Crc32(gathered.data(), gathered.size());
  const size_t odd_count = length / 2;
  for (size_t i = 0; i < odd_count; ++i) gathered[i] = text[i * 2 + 1];
  const uint32_t odd = Crc32(gathered.data(), odd_count);
  return {static_cast<uint8_t>(even),       static_cast<uint8_t>(even >> 8), static_cast<uint8_t>(even >> 16),
          static_cast<uint8_t>(even >> 24), static_cast<uint8_t>(odd),       static_cast<uint8_t>(odd >> 8),
          static_cast<uint8_t>(odd >> 16)};
}

void Archive_KeyXor(uint8_t* bytes, size_t length, uint64_t key_position, const ArchiveKey& key) {
  size_t k = static_cast<size_t>(key_position % 7);
  // The key repeats every 56 bytes in whole 8-byte words, so long runs go a word at a
  // time over a pattern that starts at the right key byte.
  constexpr size_t kPeriod = 56;
  if (length >= kPeriod * 2) {
    uint8_t pattern[kPeriod];
    for (size_t i = 0; i < kPeriod; ++i) pattern[i] = key[(k + i) % 7];
    size_t i = 0;
    for (; i + kPeriod <= length; i += kPeriod) {
      for (size_t w = 0; w < kPeriod; w += 8) {
        uint64_t a, b;
        std::memcpy(&a, bytes + i + w, 8);
        std::memcpy(&b, pattern + w, 8);
        a ^= b;
        std::memcpy(bytes + i + w, &a, 8);
      }
    }
    bytes += i;
    length -= i;  // whole periods keep the key byte where it was
  }
  for (size_t i = 0; i < length; ++i) {
    bytes[i] ^= key[k];
    if (++k == 7) k = 0;
  }
}

}  // namespace data
