/*
 * Turns a Block into bytes in a fixed order, each list behind its count and each integer with its
 * lowest byte first. One writer object collects the output and looks up the overrides as it goes.
 * An override changes only the number written, while the data after it stays complete, so a reader
 * can be given counts and lengths that disagree with what follows.
 */
#include "support/variable_store_block_writer.h"

namespace variable_store_block {

namespace {

class Writer {
 public:
  Writer(const Block& block, int version) : block_(block), version_(version) {}

  void Int32(int32_t value) {
    const uint32_t u = static_cast<uint32_t>(value);
    // 0x12345678 comes out as 78 56 34 12.
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(u >> shift));
  }
  void Byte(size_t value) { out.push_back(static_cast<uint8_t>(value)); }
  void Count(const std::string& name, size_t actual) {
    auto it = block_.stored_counts.find(name);
    Int32(it != block_.stored_counts.end() ? it->second : static_cast<int32_t>(actual));
  }
  void Text(const std::string& bytes, const int32_t* stored_length = nullptr) {
    if (version_ < kLongLengthsFrom) {
      const int32_t length = stored_length ? *stored_length : static_cast<int32_t>(bytes.size());
      out.push_back(static_cast<uint8_t>(length));
      out.push_back(static_cast<uint8_t>(length >> 8));
      out.insert(out.end(), bytes.begin(), bytes.end());
      return;
    }
    // "ab" becomes 03 00 00 00 61 62 00 here and 02 00 61 62 in the old form. A stored length is
    // written as it is, without the added one for the NUL.
    Int32(stored_length ? *stored_length : static_cast<int32_t>(bytes.size()) + 1);
    out.insert(out.end(), bytes.begin(), bytes.end());
    out.push_back(0);
  }

  std::vector<uint8_t> out;

 private:
  const Block& block_;
  int version_;
};

}  // namespace

std::vector<uint8_t> WriteBlock(const Block& block, int version) {
  Writer w(block, version);
  w.Int32(block.random_state);
  w.Count("M", block.map_self.size());
  for (size_t m = 0; m < block.map_self.size(); ++m) {
    w.Count("E" + std::to_string(m), block.map_self[m].size());
    for (const auto& slots : block.map_self[m]) {
      // Slot counts take a single byte and have no override; 256 slots would be written as 0.
      w.Byte(slots.size());
      for (int32_t v : slots) w.Int32(v);
    }
  }
  w.Count("K", block.sets.size());
  for (size_t k = 0; k < block.sets.size(); ++k) {
    w.Count("N" + std::to_string(k), block.sets[k].size());
    for (int32_t v : block.sets[k]) w.Int32(v);
  }
  w.Count("T", block.strings.size());
  for (size_t i = 0; i < block.strings.size(); ++i) {
    auto it = block.stored_lengths.find(i);
    w.Text(block.strings[i], it != block.stored_lengths.end() ? &it->second : nullptr);
  }
  w.Count("C", block.common_numbers.size());
  for (const auto& numbers : block.common_numbers) {
    w.Byte(numbers.size());
    for (int32_t v : numbers) w.Int32(v);
  }
  w.Count("D", block.common_strings.size());
  for (const auto& strings : block.common_strings) {
    w.Byte(strings.size());
    for (const std::string& text : strings) w.Text(text);
  }
  return w.out;
}

}  // namespace variable_store_block
