// Reads arbitrary bytes, or well-formed save files overwritten in part, as a save file
// with the real reading procedure, the save manager's own snapshot and every block
// reader behind it. Renames find no loose file and the program's exits return, so
// every input runs to the procedure's end.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/error_report.h"
#include "catalogue/localize.h"
#include "data/database.h"
#include "data/database_files.h"
#include "data/game_data_file_stream.h"
#include "data/game_save_stream.h"
#include "data/game_settings.h"
#include "fuzz_clean_state.h"
#include "interpreter/game_variable_store.h"
#include "map/game_map.h"
#include "map/game_player.h"
#include "pictures/game_picture.h"
#include "platform/file_source.h"
#include "platform/graphics.h"
#include "platform/testing.h"
#include "save/game_save_manager.h"
#include "save/save_file_testing.h"
#include "save/save_header.h"
#include "seeded_input.h"
#include "state/game_screen.h"
#include "state/game_system_state.h"
#include "support/acknowledging_report_kit.h"
#include "support/database_writer.h"
#include "support/save_file_writer.h"

namespace {

// No loose file has this name, so nothing is ever renamed.
constexpr const char* kSaveName = "/nonexistent-fuzz-folder/Save/SaveData01.sav";

// The save file under its name, the changeable database's definitions under any other.
class SaveFileSource final : public platform::FileSource {
 public:
  bool ReadWhole(std::string_view path, std::vector<uint8_t>* bytes) override {
    *bytes = path == kSaveName ? save : project;
    return true;
  }
  bool Exists(std::string_view) override { return true; }

  std::vector<uint8_t> save;
  std::vector<uint8_t> project;
};

SaveFileSource files;
// A load that ends the game shows its report; the player acknowledges it at once.
test_support::AcknowledgingReportKit report_kit;
std::vector<uint8_t> seeds[4];

// The blocks of a small game as the real writers write them: a map with one event on
// a route, the hero, variables, one picture and one database type.
std::vector<uint8_t> GameBlocks() {
  Game_Map map;
  map.Events.emplace_back();
  map.Events[0].Id = 1;
  map.Events[0].Route.Commands.resize(2);
  Game_SystemState system;
  Game_VariableStore store;
  store.Strings = {"a", "text"};
  Game_Player hero;
  hero.X = 6;
  Game_Picture picture;
  picture.number = 3;
  picture.sourceName = "Picture/face.png";
  Game_Database database;
  database.types.resize(1);
  database.types[0].field_codes = {1000, 2000};
  database.types[0].items.resize(2);
  std::vector<uint8_t> blocks;
  WriteSaveStreamTwoPass(
      [&] {
        map.Save();
        system.Save();
        store.Save();
        hero.Save();
        SaveFile_WritePictureCount(1);
        picture.WriteSave();
        database.SaveChangeable();
        SaveStream.WriteByte(0);
      },
      &blocks);
  return blocks;
}

void MakeSeeds() {
  save_file_writer::Options plain;
  plain.title = "Demo Quest";
  plain.blocks = GameBlocks();
  save_file_writer::Options scrambled = plain;
  scrambled.seeds = {17, 99, 201};
  save_file_writer::Options code_page = plain;
  code_page.utf8 = false;
  save_file_writer::Options old = plain;
  old.version = 120;
  seeds[0] = save_file_writer::Build(plain);
  seeds[1] = save_file_writer::Build(scrambled);
  seeds[2] = save_file_writer::Build(code_page);
  seeds[3] = save_file_writer::Build(old);
}

}  // namespace

// A report shown on the screen makes the font library's first allocations, which it
// keeps for the whole process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  platform::testing::PrepareTestProcess();
  platform::InstallFileSource(&files);
  SetDatabaseExitHandler([](int) {});
  SetDataFileExitHandler([](int) {});
  SetSaveFileExitForTest([] {});
  SetErrorReportKitForTest(&report_kit);
  Game_Settings::SetString(0, "Demo Quest");
  database_writer::StoredDefinition def;
  def.field_names = {"a", "b"};
  def.data_names = {"d"};
  files.project = database_writer::ProjectFile({def});
  MakeSeeds();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_support::StartFromCleanState();
  files.save = SeededInput(data, size, seeds);
  SaveManager.ReadFile(kSaveName, false);
  if (SaveStream.buffer != nullptr || SaveStream.position != 0) __builtin_trap();
  SaveManager.RereadBody(kSaveName, false);
  SaveManager = Game_SaveManager();
  SaveStream = Game_SaveStream();
  Screen = Game_Screen();
  LanguageIndex = 1;
  platform::DeleteAllImages();
  return 0;
}
