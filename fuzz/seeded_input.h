#pragma once
// Turns a fuzz input into file bytes: with bit 0 of the first byte set, the rest of
// the input as it is; otherwise one of four well-formed seed files (bits 1 and 2) with
// the input from its third byte written over it at an offset the second byte picks,
// and, with bit 7 set, cut short by the third byte. Runs without a corpus so still
// reach the records behind a valid header.

#include <cstddef>
#include <cstdint>
#include <vector>

inline std::vector<uint8_t> SeededInput(const uint8_t* data, size_t size,
                                        const std::vector<uint8_t> (&seeds)[4]) {
  if (size < 3) return {};
  if (data[0] & 1) return std::vector<uint8_t>(data + 1, data + size);
  std::vector<uint8_t> bytes = seeds[(data[0] >> 1) & 3];
  if (bytes.empty()) return bytes;
  const size_t at = (static_cast<size_t>(data[1]) * 2) % bytes.size();
  if (at + size - 2 > bytes.size()) bytes.resize(at + size - 2);
  for (size_t i = 2; i < size; ++i) bytes[at + i - 2] = data[i];
  if (data[0] & 0x80) bytes.resize(bytes.size() - data[2] % bytes.size());
  return bytes;
}
