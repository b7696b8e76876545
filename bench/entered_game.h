#pragma once
// The benchmarks that run parts of a game in their own process, without GameMain, enter
// its folder as the program's start does: the folders, the databases and fresh values.

#include <string>

#include "base/data_folder.h"
#include "base/shell_globals.h"
#include "data/database_files.h"
#include "data/game_settings.h"
#include "interpreter/game_variable_store.h"
#include "platform/files.h"
#include "platform/testing.h"
#include "state/game_screen.h"
#include "support/demo_game_writer.h"

namespace bench_support {

// Enters the demo game written into `game` (a folder path ending in "/").
inline void EnterDemoGame(const std::string& game) {
  GameFolder = game;
  DataFolder = "Data/";
  DataFolderPath = GameFolder + DataFolder;
  platform::SetCurrentFolder(game);
  platform::testing::SetExecutableFolder(game);
  Game_Settings::SetString(0, testsupport::kDemoTitle);
  LoadDatabases(false);
  VariableStore = Game_VariableStore();
  Screen.SceneState = 1;
}

}  // namespace bench_support
