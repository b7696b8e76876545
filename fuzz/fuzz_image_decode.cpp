// Feeds arbitrary bytes to the image decoders (PNG, JPEG, TIFF, BMP) and draws what
// they accept.
#include <cstddef>
#include <cstdint>

#include "fuzz_clean_state.h"
#include "platform/graphics.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_support::StartFromCleanState();
  static int screen = platform::MakeScreen(64, 64, true);
  int image = platform::CreateImageFromMemory(data, size);
  if (image > 0) {
    platform::SetDrawTarget(screen);
    platform::DrawImageStretched(0, 0, 64, 64, image, true);
    platform::DeleteImage(image);
  }
  return 0;
}
