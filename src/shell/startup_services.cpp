/*
 * Carries out the steps of start-up on the real program. Most methods hand over a single call,
 * while a few join several whose order counts, such as loading the databases and then building
 * their name maps. The order between methods is left to the caller. GameFolder and DataFolder are
 * globals read at the moment of each call, so they must hold their final values before the archive
 * steps run.
 */
#include "shell/startup_services.h"

#include <iostream>

#include "base/data_folder.h"
#include "base/shell_globals.h"
#include "data/archive_file_system.h"
#include "data/archive_key_text.h"
#include "data/database_files.h"
#include "data/database_name_maps.h"
#include "data/game_settings.h"
#include "net/downloaded_data.h"
#include "pictures/graphics_restore.h"
#include "platform/clock.h"
#include "platform/fonts.h"
#include "platform/presentation.h"
#include "platform/system.h"
#include "shell/main_loop.h"
#include "sound/midi_binding.h"
#include "state/game_system_state.h"
#include "testplay/debug_window.h"

std::string KitStartupServices::SystemLanguageName() { return platform::SystemLanguageName(); }

int KitStartupServices::DesktopColorDepth() { return platform::DesktopColorDepth(); }

// The line goes out as given, so the caller brings its own line break. The flush gets it written
// even if a later step ends the program abruptly.
void KitStartupServices::WriteKitLog(std::string_view line) { std::clog << line << std::flush; }

void KitStartupServices::SetUseArchives(bool use) { data::SetUseArchives(use); }

void KitStartupServices::ApplyDownloadedData() { ::ApplyDownloadedData(); }

std::string KitStartupServices::BuildArchiveKeyText(int mode, std::string* extension) {
  return data::BuildArchiveKeyText(mode, extension, DataFolder);
}

std::string KitStartupServices::ArchiveKindKeyText(int kind) { return data::ArchiveKindKeyText(kind); }

void KitStartupServices::ConfigureArchiveLayer(std::string_view extension_without_dot,
                                               std::string_view key_text) {
  // The extension comes without its dot here, whereas PreloadArchives passes one with the dot.
  data::SetArchiveExtension(extension_without_dot);
  data::SetArchiveKeyString(key_text);
  data::SetLooseFilesFirst(false);
  data::SetArchiveSearchFolder(GameFolder);
}

int KitStartupServices::LoadGameSettings(std::string_view path) { return Game_Settings::Load(path, true); }

void KitStartupServices::ResetSystemStateForScreen() { SystemState.ResetForScreen(); }

int KitStartupServices::StartKit() { return platform::Start(); }

void KitStartupServices::RegisterPrivateFont(std::string_view path) { platform::AddPrivateFont(path); }

std::vector<std::string> KitStartupServices::PreloadArchives() {
  // The whole-folder archive is looked for as ".zelt" whatever extension the key file
  // named, as the archives preloaded are always of that extension.
  const uint64_t budget = data::ArchivePreloadBudget(platform::AvailablePhysicalMemory());
  // The budget comes from the memory free at this moment. The callback lets window messages be
  // handled while the archives are read.
  return data::PreloadArchivesAtStartup(GameFolder, DataFolder, ".zelt", budget,
                                        [] { platform::ProcessMessages(); });
}

void KitStartupServices::CreateDebugWindow() { ::CreateDebugWindow(); }

bool KitStartupServices::LoadMidiPlayer() { return LoadMidiPlayerLibrary(); }

void KitStartupServices::OpenMidiDevice(int device) {
  // The player has to be there before a device is opened for it.
  EnsureMidiPlayer();
  ::OpenMidiDevice(device);
}

void KitStartupServices::LoadDatabases() {
  ::LoadDatabases(false);
  // The maps are built from the loaded databases, so this has to follow the load.
  BuildDatabaseNameMaps();
}

void KitStartupServices::BuildMapScene() { ::BuildMapScene(); }

// Only registers the function; it runs later, when the platform calls it back.
void KitStartupServices::RegisterGraphicsRestore() { platform::SetGraphicsRestoreCallback(OnDeviceRestore); }

int KitStartupServices::RunTitleAndMainLoop() { return ::RunTitleAndMainLoop(); }
