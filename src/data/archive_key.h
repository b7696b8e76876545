#pragma once
// The 7-byte XOR keys that encipher archive header blocks and entries.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace data {

using ArchiveKey = std::array<uint8_t, 7>;

// Stands in for the key string when none is set, and pads key texts shorter than 4.
constexpr std::string_view kArchiveKeyPadding = "QMPZKTRV";
constexpr size_t kArchiveKeyStringMax = 63;
constexpr size_t kArchiveEntryKeyTextMax = 2040;

// CRC-32 as zlib computes it.
uint32_t Crc32(const uint8_t* bytes, size_t length);

ArchiveKey Archive_CreateKey(const uint8_t* text, size_t length);
inline ArchiveKey Archive_CreateKey(std::string_view text) {
  return Archive_CreateKey(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// XORs in place from `key_position`; the same call enciphers and deciphers.
void Archive_KeyXor(uint8_t* bytes, size_t length, uint64_t key_position, const ArchiveKey& key);

}  // namespace data
