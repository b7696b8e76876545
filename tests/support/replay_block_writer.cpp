/*
 * Turns entries into block bytes; the short form fills in the present byte and the count, then
 * hands on to the full one.
 */
#include "support/replay_block_writer.h"

namespace replay_block_writer {

namespace {

void PutLittleEndian(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

}  // namespace

std::vector<uint8_t> Block(const std::vector<Entry>& entries) {
  return Block(1, static_cast<uint32_t>(entries.size()), entries);
}

std::vector<uint8_t> Block(uint8_t present, uint32_t count, const std::vector<Entry>& entries) {
  std::vector<uint8_t> out{present};
  PutLittleEndian(out, count);
  for (const Entry& e : entries) {
    out.push_back(e.code);
    // Below code 250 only the value's low byte is kept, so 300 is stored as 44.
    if (e.code < 250) {
      out.push_back(static_cast<uint8_t>(e.value));
    } else {
      PutLittleEndian(out, static_cast<uint32_t>(e.value));
    }
  }
  return out;
}

}  // namespace replay_block_writer
