// The Huffman decoder on arbitrary streams.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "fuzz_clean_state.h"
#include "data/archive_huffman.h"

namespace {

constexpr size_t kMaxDecoded = 1 << 20;

// One output buffer for the whole run: a fresh megabyte per input cost more than the
// decoding. Each input's output ends where the buffer ends, so a write past its decoded
// size still meets the sanitizer's guard.
uint8_t* OutputEndingAtBufferEnd(size_t size) {
  static const std::unique_ptr<uint8_t[]> buffer = std::make_unique_for_overwrite<uint8_t[]>(kMaxDecoded);
  return buffer.get() + (kMaxDecoded - size);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_support::StartFromCleanState();
  const int64_t decoded = data::Archive_HuffmanDecode(data, size, nullptr, 0);
  if (decoded < 0 || decoded > static_cast<int64_t>(kMaxDecoded)) return 0;
  uint8_t* out = OutputEndingAtBufferEnd(static_cast<size_t>(decoded));
  data::Archive_HuffmanDecode(data, size, out, static_cast<size_t>(decoded));
  return 0;
}
