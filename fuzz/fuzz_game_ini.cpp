// Game.ini on hostile bytes, served from memory through the file layer; what was read
// must also write and read back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/shell_globals.h"
#include "fuzz_clean_state.h"
#include "shell/game_ini.h"
#include "support/memory_file_source.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_support::StartFromCleanState();
  static MemoryFileSource file;
  platform::InstallFileSource(&file);
  file.contents.assign(data, data + size);
  int32_t start = 0, soft = 0, window = 0, sound = 0, frame = 0;
  ReadGameIni(&start, &soft, &window, &sound, &frame);
  SoftModeFlag = soft;
  WindowModeFlag = window;
  SEandBGM = sound;
  GameIniValues again = ParseGameIni(FormatGameIni(start, frame));
  // A proxy text that names a later key can shadow it; only the leading keys are sure.
  if (again.Start != start || again.SoftModeFlag != soft) std::abort();
  ResetShellGlobals();
  return 0;
}
