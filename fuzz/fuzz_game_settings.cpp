// Game.dat on hostile bytes, served from memory through the file layer.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/error_report.h"
#include "data/game_settings.h"
#include "fuzz_clean_state.h"
#include "support/memory_file_source.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_support::StartFromCleanState();
  static MemoryFileSource file;
  platform::InstallFileSource(&file);
  file.contents.assign(data, data + size);
  Game_Settings::SetDefaults();
  Game_Settings::Load("Data/BasicData/Game.dat", false);
  TakeReportedErrorsForTest();
  return 0;
}
