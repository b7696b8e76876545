#include "shell/exit_game.h"

#include <cstdlib>

#include "data/archive_file_system.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/fonts.h"
#include "platform/system.h"
#include "shell/game_ini.h"
#include "shell/game_system_state.h"
#include "shell/shell_globals.h"
#include "sound/midi_binding.h"
#include "testplay/debug_window.h"

namespace {
constexpr int kExitSettleMilliseconds = 100;
}

void RunExitSteps() {
  if (DebugWindowIsOpen()) DestroyDebugWindow();
  for (const std::string& path : PreloadedArchiveList) data::ReleaseArchive(path);
  if (MidiAllowed == 1) {
    EnsureMidiPlayer();
    ClearMidiList();
  }
  // Before the file was read the values in memory are start values, not the player's
  // settings: such a run leaves the file alone.
  if (GameIniWasRead) WriteGameIni(0, SystemState.FrameMode);
  platform::WaitMilliseconds(kExitSettleMilliseconds);
  if (!GameFolder.empty()) platform::SetCurrentFolder(GameFolder);
  for (const std::string& font : PrivateFontList) platform::RemovePrivateFont(font);
}

void ExitGame() {
  RunExitSteps();
  platform::End();
  std::exit(0);
}
