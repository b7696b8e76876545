// The Ogg Opus loader.

#include "fuzz_clean_state.h"
#include "sound_fuzz_driver.h"
#include "support/sound_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_support::StartFromCleanState();
  // Built on the first input only, then reused by later ones; its tags carry a loop start of 100
  // and a length of 500.
  static const std::vector<uint8_t> seed = test_support::MakeOggOpus(4000, {"LOOPSTART=100", "LOOPLENGTH=500"});
  return sound_fuzz::Run(data, size, seed);
}
