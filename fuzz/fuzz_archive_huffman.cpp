// The Huffman decoder on arbitrary streams.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz_clean_state.h"
#include "data/archive_huffman.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_support::StartFromCleanState();
  const int64_t decoded = data::Archive_HuffmanDecode(data, size, nullptr, 0);
  if (decoded < 0 || decoded > (1 << 20)) return 0;
  std::vector<uint8_t> out(static_cast<size_t>(decoded));
  data::Archive_HuffmanDecode(data, size, out.data(), out.size());
  return 0;
}
