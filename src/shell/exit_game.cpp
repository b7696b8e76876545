#include "shell/exit_game.h"

#include <cstdlib>

#include "base/shell_globals.h"
#include "data/archive_file_system.h"
#include "net/game_download.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/fonts.h"
#include "platform/graphics.h"
#include "platform/input.h"
#include "platform/masks.h"
#include "platform/sound.h"
#include "platform/system.h"
#include "save/game_save_manager.h"
#include "shell/game_ini.h"
#include "sound/midi_binding.h"
#include "state/game_system_state.h"
#include "testplay/debug_window.h"

void RunExitSteps(ExitServices& s) {
  // The end-game command and a save file that ends the game come here straight from
  // their frame: a value written earlier in it still waits for the frame's flush.
  s.FlushPendingSaves();
  if (s.DebugWindowOpen()) s.DestroyDebugWindow();
  // The download worker goes before anything it might still touch.
  s.AbortDownload();
  for (const std::string& path : PreloadedArchiveList) s.ReleaseArchive(path);
  s.DeleteKitResources();
  if (MidiAllowed == 1) {
    s.EnsureMidiPlayer();
    s.ClearMidiList();
  }
  // Before the file was read the values in memory are start values, not the player's
  // settings: such a run leaves the file alone.
  if (GameIniWasRead) s.WriteGameIni(0, SystemState.FrameMode);
  s.Sleep(kExitSettleMilliseconds);
  if (!GameFolder.empty()) s.SetCurrentFolder(GameFolder);
  for (const std::string& font : PrivateFontList) s.RemovePrivateFont(font);
}

void RunExitSteps() {
  ExitServices services;
  RunExitSteps(services);
}

void ExitGame(int status) {
  RunExitSteps();
  platform::End();
  std::exit(status);
}

void ExitGame() { ExitGame(0); }

void ExitServices::FlushPendingSaves() { SaveManager.FlushPendingAsTheGameEnds(); }
bool ExitServices::DebugWindowOpen() { return ::DebugWindowOpen == 1; }
void ExitServices::DestroyDebugWindow() { ::DestroyDebugWindow(); }
void ExitServices::AbortDownload() { Download.Abort(); }
void ExitServices::ReleaseArchive(const std::string& path) { data::ReleaseArchive(path); }

void ExitServices::DeleteKitResources() {
  platform::DeleteMaskScreen();
  platform::DeleteAllImages();
  platform::DeleteAllFontHandles();
  platform::DeleteAllSounds();
  // A string input still open at the window's close or a restart: its interpreter's
  // destructor, run by the process's end, then finds nothing left to delete.
  platform::DeleteAllKeyInputs();
}

void ExitServices::EnsureMidiPlayer() { ::EnsureMidiPlayer(); }
void ExitServices::ClearMidiList() { ::ClearMidiList(); }
void ExitServices::WriteGameIni(int32_t start, int32_t frame_mode) {
  ::WriteGameIni(start, frame_mode);
  LogHeldGameIniNote();
}
void ExitServices::Sleep(int ms) { platform::WaitMilliseconds(ms); }
void ExitServices::SetCurrentFolder(const std::string& folder) { platform::SetCurrentFolder(folder); }
void ExitServices::RemovePrivateFont(const std::string& path) { platform::RemovePrivateFont(path); }
