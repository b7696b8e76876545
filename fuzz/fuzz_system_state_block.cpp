// Reads arbitrary bytes as the system-state block of a save file. The first two bytes
// give the format version and the third whether texts are UTF-8, so every version
// gate and both text paths are reached.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "catalogue/localize.h"
#include "data/game_save_stream.h"
#include "fuzz_clean_state.h"
#include "platform/graphics.h"
#include "state/game_system_state.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_support::StartFromCleanState();
  if (size < 3) return 0;
  std::vector<uint8_t> block(data + 3, data + size);
  SaveStream = Game_SaveStream();
  SaveStream.buffer = block.data();
  SaveStream.size = static_cast<int32_t>(block.size());
  SaveStream.format_version = static_cast<int16_t>(data[0] | (data[1] << 8));
  SaveStream.text_is_utf8 = data[2] & 1;
  {
    Game_SystemState state;
    bool ok = state.Load();
    // A block that read whole must write again without trouble.
    if (ok && state.FontSlotNames.size() < 1000) {
      SaveStream = Game_SaveStream();
      SaveStream.dry_run = 1;
      state.Save();
    }
  }
  SaveStream = Game_SaveStream();
  LanguageIndex = 1;
  platform::DeleteAllImages();
  return 0;
}
