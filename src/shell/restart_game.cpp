/*
 * Shuts the program down step by step and starts it again, through a RestartServices object that
 * is either the one a test set or a local default.
 */
#include "shell/restart_game.h"

#include "base/file_utilities.h"
#include "base/shell_globals.h"
#include "platform/system.h"
#include "save/game_save_manager.h"
#include "state/game_system_state.h"

namespace {

// Not owned: the object must live until another pointer or null replaces it.
RestartServices* services_for_test = nullptr;

}  // namespace

void RestartServices::FlushPendingSaves() { SaveManager.FlushPendingAsTheGameEnds(); }
void RestartServices::EndKit() { platform::End(); }
void RestartServices::StartAgain() { platform::RestartProcess(); }

void RunRestart(RestartServices& s) {
  // Values that scripts wrote into save files, and a running download, are not left
  // behind by the process's end.
  s.FlushPendingSaves();
  s.AbortDownload();
  if (s.DebugWindowOpen()) s.DestroyDebugWindow();
  s.DeleteKitResources();
  s.EndKit();
  s.WriteGameIni(0, SystemState.FrameMode);
  s.SetCurrentFolder(GetExeFolderUtf8());
  for (const std::string& font : PrivateFontList) s.RemovePrivateFont(font);
  // Must stay last, since the real service ends the process and no later step would run.
  s.StartAgain();
}

void RestartGame() {
  if (services_for_test != nullptr) {
    RunRestart(*services_for_test);
    return;
  }
  RestartServices services;
  RunRestart(services);
}

void SetRestartServicesForTest(RestartServices* services) { services_for_test = services; }
