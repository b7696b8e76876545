/*
 * Loads a save through the program's own reader by making the process, for one call, look as if it
 * were inside the given game. A guard object switches the global folders, loads the databases, and
 * on leaving puts the folders back and resets the settings to their defaults.
 */
#include "save_readback.h"

#include <gtest/gtest.h>

#include "base/data_folder.h"
#include "base/shell_globals.h"
#include "data/database_files.h"
#include "data/game_settings.h"
#include "platform/files.h"
#include "save/game_save_manager.h"
#include "support/demo_game_writer.h"

namespace e2e {
namespace {

constexpr int kSettingStringTitle = 0;

// The reader looks up the game's folder, title and databases; they are the test's
// again afterwards.
class EnteredGame {
 public:
  explicit EnteredGame(const std::string& game_folder) {
    GameFolder = game_folder;
    DataFolderPath = GameFolder + DataFolder;
    platform::SetCurrentFolder(GameFolder);
    Game_Settings::SetString(kSettingStringTitle, testsupport::kDemoTitle);
    SetDatabaseExitHandler([](int code) { ADD_FAILURE() << "the databases did not load (" << code << ")"; });
    LoadDatabases(false);
  }
  ~EnteredGame() {
    SetDatabaseExitHandler(nullptr);
    Game_Settings::SetDefaults();
    GameFolder = game_folder_;
    DataFolderPath = data_folder_path_;
    platform::SetCurrentFolder(current_folder_);
  }

 private:
  // These initializers run before the constructor's body, so they catch the old values before it
  // overwrites them; the destructor puts back exactly these three.
  std::string game_folder_ = GameFolder;
  std::string data_folder_path_ = DataFolderPath;
  std::string current_folder_ = platform::GetCurrentFolder();
};

}  // namespace

std::unique_ptr<Game_SaveState> ReadSaveFile(const std::string& game_folder, const std::string& path) {
  EnteredGame entered(game_folder);
  Game_SaveManager reader;
  if (!reader.ReadFile(path, false)) return nullptr;
  return std::make_unique<Game_SaveState>(reader.SnapshotOf(path));
}

}  // namespace e2e
