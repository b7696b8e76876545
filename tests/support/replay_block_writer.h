#pragma once
// Test-side writer of the replay block of save files: a present byte, an entry count
// and (code, value) entries whose value takes one byte below code 250 and four bytes
// from 250 on. Every part can be set apart, so a test can make a block the program
// would never write (a wrong count, a cut entry, a foreign present byte).

#include <cstdint>
#include <vector>

namespace replay_block_writer {

struct Entry {
  uint8_t code;
  int32_t value;
};

// present 1, the count of `entries`, then the entries.
std::vector<uint8_t> Block(const std::vector<Entry>& entries);
// The same with the present byte and the count given as they are.
std::vector<uint8_t> Block(uint8_t present, uint32_t count, const std::vector<Entry>& entries);

}  // namespace replay_block_writer
