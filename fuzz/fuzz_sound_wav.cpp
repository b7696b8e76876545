// The WAV reader.

#include "fuzz_clean_state.h"
#include "sound_fuzz_driver.h"
#include "support/sound_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_support::StartFromCleanState();
  // Being static, the seed is made once, from 2000 samples all equal to 1234, and serves every
  // later input.
  static const std::vector<uint8_t> seed = test_support::MakeWav(8000, 2, 16, std::vector<int16_t>(2000, 1234));
  return sound_fuzz::Run(data, size, seed);
}
