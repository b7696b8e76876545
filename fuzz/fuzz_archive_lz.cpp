// The LZ decoder on arbitrary streams: it must fail cleanly, never stray outside its
// buffers.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz_clean_state.h"
#include "data/archive_lz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_support::StartFromCleanState();
  const int64_t decoded = data::Archive_LzDecode(data, size, nullptr, 0);
  if (decoded < 0 || decoded > (1 << 20)) return 0;
  std::vector<uint8_t> out(static_cast<size_t>(decoded));
  data::Archive_LzDecode(data, size, out.data(), out.size());
  return 0;
}
