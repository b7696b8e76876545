// The loop tags read from the start of any sound file, with the loop points they give.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz_clean_state.h"
#include "sound/game_sound.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_support::StartFromCleanState();
  static Game_Sound sound;
  sound.loopStartSample.clear();
  sound.loopEndSample.clear();
  sound.ScanLoopTags(1, std::vector<uint8_t>(data, data + size));
  if (sound.loopEndSample.count(1) && sound.loopEndSample[1] < 0) __builtin_trap();
  return 0;
}
