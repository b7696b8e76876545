#pragma once
// The demo game written into a temporary folder and started in this process up to its
// first frame; everything it changed is put back after the test.

#include <string>

#include "base/data_folder.h"
#include "base/shell_globals.h"
#include "data/database_files.h"
#include "data/game_data_file_stream.h"
#include "data/game_save_stream.h"
#include "data/game_settings.h"
#include "interpreter/common_events.h"
#include "interpreter/game_variable_store.h"
#include "interpreter/main_interpreter.h"
#include "map/game_map.h"
#include "map/game_player.h"
#include "platform/files.h"
#include "shell/game_scene.h"
#include "shell/title_start.h"
#include "shell_fixture.h"
#include "state/game_screen.h"
#include "state/game_system_state.h"
#include "support/demo_game_writer.h"
#include "support/temp_folder.h"
#include "text/game_font_cache.h"

namespace shell_test {

class DemoGameTest : public ShellTest {
 protected:
  void TearDown() override {
    SetDatabaseExitHandler(nullptr);
    SetDataFileExitHandler(nullptr);
    Screen = Game_Screen();
    SystemState = Game_SystemState();
    RenewMainInterpreter(MainInterpreter);
    Map = Game_Map();
    Player = Game_Player();
    VariableStore = Game_VariableStore();
    SaveStream = Game_SaveStream();
    CommonEventTable.assign(1, Game_CommonEvent());
    CommonEventNameMap.clear();
    FontCache = Game_FontCache();
    Game_Settings::SetDefaults();
    GameFolder = game_folder_;
    DataFolderPath = data_folder_path_;
    platform::SetCurrentFolder(previous_folder_);
    ShellTest::TearDown();
  }

  // Writes the demo game, loads its databases and runs the title start.
  void StartDemo(Game_Scene& scene) {
    WriteAndEnterDemoGame();
    ASSERT_TRUE(RunTitleStart(scene));
    scene.Reset();
  }

  // Writes the demo game, makes it the running game's folder and loads its databases.
  void WriteAndEnterDemoGame() {
    ASSERT_TRUE(testsupport::WriteDemoGame(folder_.path()));
    SetDatabaseExitHandler([](int) { FAIL() << "database files"; });
    SetDataFileExitHandler([](int) { FAIL() << "data files"; });
    GameFolder = folder_.path();
    DataFolderPath = GameFolder + DataFolder;
    ASSERT_TRUE(platform::SetCurrentFolder(GameFolder));
    LoadDatabases(false);
  }

  test_support::TempFolder folder_;

 private:
  std::string previous_folder_ = platform::GetCurrentFolder();
  std::string game_folder_ = GameFolder;
  std::string data_folder_path_ = DataFolderPath;
};

}  // namespace shell_test
