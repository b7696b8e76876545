#include "support/demo_game_writer.h"

#include <vector>

#include "support/common_event_writer.h"
#include "support/database_writer.h"
#include "support/game_folder_writer.h"

namespace testsupport {

namespace {

constexpr int kSettingStringTitle = 0;
// System database types: the three sound lists (1 to 3) and the start position (7).
constexpr int kSystemTypes = 8;
constexpr int kStartPositionType = 7;

// The system database with a start position, so a new game knows where it begins.
bool WriteSystemDatabase(const std::string& data_folder) {
  database_writer::StoredType sound_list;
  sound_list.field_codes = {2000, 1000};
  sound_list.items = {{{100}, {"sound.ogg"}}};
  std::vector<database_writer::StoredType> types(kSystemTypes, sound_list);
  database_writer::StoredType start;
  start.field_codes = {1000, 1001, 1002};
  start.items = {{{1, 10, 7}, {}}};  // map 1, tile (10, 7)
  types[kStartPositionType] = start;
  return database_writer::WriteDatabaseFiles(
      data_folder, "BasicData/SysDataBase", database_writer::DatFile(types),
      database_writer::ProjectFile(std::vector<database_writer::StoredDefinition>(kSystemTypes)));
}

// Common event 0: a variable command looped three times, then another one. Start
// type 0, so it runs only when called.
std::vector<uint8_t> DemoCommonEvents() {
  StoredCommonEvent counter;
  counter.name = "DemoCounter";
  counter.start_byte = 0x20;
  counter.commands = {Command({179, 3}), Command({121, 2000001, 1, 0, 0x100}, 1), Command({498}),
                      Command({121, 2000000, 1, 0, 0}), Command({0})};
  return CommonEventFile({counter});
}

}  // namespace

bool WriteDemoGame(const std::string& game_folder) {
  GameFolderContents game;
  game.game_dat.strings[kSettingStringTitle] = "Demo game";
  game.extra_files["BasicData/CommonEvent.dat"] = DemoCommonEvents();
  return WriteGameFolder(game_folder, game) && WriteSystemDatabase(game_folder + game.data_folder_name + "/");
}

}  // namespace testsupport
