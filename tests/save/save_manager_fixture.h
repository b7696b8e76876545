/*
 * Puts the program's globals under the control of one fixture object, then hands each test a fresh
 * save manager. SetUp fixes the folders, writes and loads the databases there, and only then makes
 * the variable store, installs the hooks and renews the manager. While a test drives the global
 * manager, opened files are counted in files_, calls outside the game state are logged in
 * services_, flushes before reports are counted in kit_, and a game end raises game_exits_. The
 * hooks point into the fixture, so TearDown has to remove them before it is destroyed.
 */
#pragma once
// A game folder with the three databases (changeable type 0: an integer and a text
// field), the manager's real snapshots, stand-ins that log what a load into the live
// game calls outside the game state, a file layer that counts the files it opens, and
// the live game put back after each test.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "base/data_folder.h"
#include "base/error_report.h"
#include "base/start_up_values.h"
#include "base/test_play_mode.h"
#include "catalogue/localize.h"
#include "data/database.h"
#include "data/database_files.h"
#include "data/game_save_stream.h"
#include "data/game_settings.h"
#include "interpreter/game_variable_store.h"
#include "interpreter/main_interpreter.h"
#include "map/game_map.h"
#include "map/game_player.h"
#include "pictures/game_picture_list.h"
#include "platform/file_source.h"
#include "platform/files.h"
#include "platform/files_testing.h"
#include "platform/testing.h"
#include "save/game_save_manager.h"
#include "save/game_save_state.h"
#include "save/save_file_testing.h"
#include "state/game_input_replay.h"
#include "state/game_screen.h"
#include "state/game_system_state.h"
#include "support/acknowledging_report_kit.h"
#include "support/database_writer.h"
#include "support/temp_folder.h"

namespace save_test {

inline constexpr const char* kGameTitle = "Demo Quest";
inline constexpr const char* kPrefix = "Save/SaveData";
inline constexpr int kSystemTypes = 16;
// Used as an index into the system types, so it must stay below kSystemTypes.
inline constexpr int kNormalVariableSizeType = 14;
// Makes Normal(0) to Normal(19) the ids backed by the written database.
inline constexpr int kNormalVariables = 20;
// Normal variable n and string variable n.
inline constexpr int32_t Normal(int32_t n) { return variable_id::kNumberSets + n; }

class CountingFileSource final : public platform::FileSource {
 public:
  bool ReadWhole(std::string_view path, std::vector<uint8_t>* bytes) override {
    // Counted before the read, so a try at a missing file counts too. The key is the path exactly
    // as passed in; Exists leaves the count alone.
    ++opened[std::string(path)];
    return platform::ReadWholeFile(path, bytes);
  }
  bool Exists(std::string_view path) override { return platform::FileExists(path); }
  std::map<std::string, int> opened;
};

class LoggingRestoreServices : public SaveRestoreServices {
 public:
  void StopSound(int32_t kind) override { log.push_back("stop " + std::to_string(kind)); }
  void ClearGraphicCache() override { log.push_back("clear graphic cache"); }
  void DeleteAllImages() override { log.push_back("delete images"); }
  void MakeTransitionBuffers() override { log.push_back("transition buffers"); }
  void ChooseDefaultFonts() override {
    // The flag is read at the moment of the call, so the log also shows whether the reset was
    // still pending by then.
    log.push_back(Screen.ResetPending ? "default fonts, reset pending" : "default fonts");
  }
  void ClearFonts() override { log.push_back("clear fonts"); }
  void LoadIcons() override { log.push_back("icons"); }
  void ClearPictures() override {
    log.push_back("clear pictures");
    // Unlike the other overrides, which only log, this one also changes the live game.
    PictureList.Clear(false);
  }
  void ReloadCommonEvents() override { log.push_back("common events"); }
  void ForgetSoundEffects() override { log.push_back("forget effects"); }
  void LoadDatabases() override { log.push_back("databases"); }
  void LoadTransition(int32_t number, int32_t frames, uint8_t flag) override {
    // to_string widens the byte to an int, so a call with 2, 30 and 1 logs "transition 2 30 1",
    // not a raw character.
    log.push_back("transition " + std::to_string(number) + " " + std::to_string(frames) + " " +
                  std::to_string(flag));
  }
  void SetSlotFont(int slot, const std::string& name) override {
    log.push_back("font " + std::to_string(slot) + " " + name);
  }
  std::vector<std::string> log;
};

// Flushes the pending saves before each report, as the real report does.
class FlushingReportKit : public test_support::AcknowledgingReportKit {
 public:
  void FlushPendingSaves() override {
    ++flushes;
    // When a flush itself raises the report, this enters FlushPending again from inside it, so the
    // manager has to stand being re-entered here.
    SaveManager.FlushPending();
  }
  int flushes = 0;
};

class SaveManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LanguageIndex = 0;
    platform::SetCurrentFolder(folder_.path());
    platform::testing::SetExecutableFolder(folder_.path());
    DataFolder = "Data/";
    Game_Settings::SetString(0, kGameTitle);
    // FAIL returns only from the lambda: the test is marked failed, but the loading code that
    // called the handler runs on.
    SetDatabaseExitHandler([](int) { FAIL() << "database files"; });
    // A failed assertion in there leaves only that helper and SetUp continues; GoogleTest then
    // skips the test body but still runs TearDown.
    WriteDatabases();
    LoadDatabases(false);
    VariableStore = Game_VariableStore();
    SetSaveClockForTest([] { return int64_t{7}; });
    // Returns instead of ending the process, so a test can go on to check the count and the
    // reports.
    SetSaveFileExitForTest([this] { ++game_exits_; });
    SetErrorReportKitForTest(&kit_);
    SetSaveRestoreServicesForTest(&services_);
    platform::InstallFileSource(&files_);
    platform::testing::ClearFileFaults();
    SaveManager = Game_SaveManager();
    Screen.SceneState = 1;  // the map scene runs, so reports are shown
    // Drops whatever the set-up reported, so a test that expects no reports sees only its own.
    TakeReportedErrorsForTest();
  }
  void TearDown() override {
    // Goes first, so that writes a test left pending are discarded and cannot reach a file later.
    SaveManager = Game_SaveManager();
    platform::InstallFileSource(nullptr);
    SetSaveRestoreServicesForTest(nullptr);
    SetErrorReportKitForTest(nullptr);
    SetSaveFileExitForTest(nullptr);
    SetSaveClockForTest(nullptr);
    SetDatabaseExitHandler(nullptr);
    platform::testing::ClearFileFaults();
    Screen = Game_Screen();
    SystemState = Game_SystemState();
    RenewMainInterpreter(MainInterpreter);
    VariableStore = Game_VariableStore();
    Map = Game_Map();
    Player = Game_Player();
    PictureList = Game_PictureList();
    ChangeableDatabase = Game_Database();
    SystemDatabase = Game_Database();
    UserDatabase = Game_Database();
    InputReplay = Game_InputReplay();
    ReplayPlaybackActive = 0;
    ReplayPlaybackEnded = 0;
    TestPlayMode = 0;
    FrameModeSetting = 0;
    // A test may have aimed the stream at a local buffer that is gone by now.
    SaveStream = Game_SaveStream();
    Game_Settings::SetString(0, "");
    platform::testing::SetExecutableFolder("");
    platform::SetCurrentFolder(previous_folder_);
    LanguageIndex = 1;
  }

  void WriteDatabases() {
    database_writer::StoredType type;
    type.field_codes = {1000, 2000};
    // One data row, 5 and "five": its two values match the two field codes above, and the
    // definition below names two fields and one row to fit.
    type.items = {{{5}, {"five"}}};
    database_writer::StoredDefinition definition;
    definition.type_name = "things";
    definition.field_names = {"number", "text"};
    definition.data_names = {"first"};
    const std::string data = folder_ / "Data/";
    ASSERT_TRUE(database_writer::WriteDatabaseFiles(data, "BasicData/CDataBase", database_writer::DatFile({type}),
                                                    database_writer::ProjectFile({definition})));
    // System type 14 sizes the normal variables.
    std::vector<database_writer::StoredType> system_types(kSystemTypes);
    std::vector<database_writer::StoredDefinition> system_definitions(kSystemTypes);
    for (auto& t : system_types) {
      t.field_codes = {1000};
      t.items = {{{0}, {}}};
    }
    // Replaces the single row given in the loop by 20 rows of zero, one for each normal variable.
    system_types[kNormalVariableSizeType].items.assign(kNormalVariables, {{0}, {}});
    ASSERT_TRUE(database_writer::WriteDatabaseFiles(data, "BasicData/SysDataBase",
                                                    database_writer::DatFile(system_types),
                                                    database_writer::ProjectFile(system_definitions)));
    ASSERT_TRUE(database_writer::WriteDatabaseFiles(data, "BasicData/DataBase", database_writer::DatFile({}),
                                                    database_writer::ProjectFile({})));
  }

  std::string SlotFile(int32_t slot) { return Game_SaveManager::SlotFileName(slot, kPrefix); }
  // What the manager keeps a slot's snapshot and flags by.
  Game_SaveManager::FileKey SlotKey(int32_t slot) { return SaveManager.KeyOf(SlotFile(slot)); }
  // Indexing the map adds a zero for a path never opened, so an untouched slot gives 0.
  int Opened(int32_t slot) { return files_.opened[SlotFile(slot)]; }
  bool Exists(const std::string& path) { return platform::FileExists(path); }

  test_support::TempFolder folder_;
  // Taken while the fixture is constructed, before SetUp moves the current folder, so TearDown can
  // go back there before folder_ is destroyed.
  std::string previous_folder_ = platform::GetCurrentFolder();
  CountingFileSource files_;
  LoggingRestoreServices services_;
  FlushingReportKit kit_;
  int game_exits_ = 0;
};

}  // namespace save_test
