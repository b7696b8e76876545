// Mask images from any bytes: decoded, turned into mask values and combined.
#include <cstddef>
#include <cstdint>

#include "fuzz_clean_state.h"
#include "platform/masks.h"
#include "platform/system.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_support::StartFromCleanState();
  // Set up on the first input only and kept for later ones; a failed mode change skips the mask
  // screen.
  static bool ready = platform::SetScreenMode(64, 48) == 0 && platform::CreateMaskScreen() == 0;
  (void)ready;
  int mask = platform::CreateMaskFromMemory(data, size);
  if (mask >= 1) {
    int w = 0, h = 0;
    platform::GetMaskSize(mask, &w, &h);
    // Starts above and left of the origin, so clipping runs: a 100x80 mask goes to -50, -40.
    platform::DrawMask(-w / 2, -h / 2, mask, platform::kMaskOr);
    platform::DeleteMask(mask);
  }
  return 0;
}
