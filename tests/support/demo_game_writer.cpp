#include "support/demo_game_writer.h"

#include <vector>

#include "support/common_event_writer.h"
#include "support/database_writer.h"
#include "support/game_folder_writer.h"

namespace testsupport {

namespace {

constexpr int kSettingStringTitle = 0;
// System database types: the three sound lists (1 to 3), the start position (7) and
// the sizes of the ten variable sets (14 to 23; each item one variable).
constexpr int kSystemTypes = 24;
constexpr int kStartPositionType = 7;
constexpr int kNormalVariablesType = 14;
constexpr int kNormalVariables = 100;

// The system database with a start position, so a new game knows where it begins,
// and 100 normal variables for its scripts.
bool WriteSystemDatabase(const std::string& data_folder) {
  database_writer::StoredType sound_list;
  sound_list.field_codes = {2000, 1000};
  sound_list.items = {{{100}, {"sound.ogg"}}};
  std::vector<database_writer::StoredType> types(kSystemTypes, sound_list);
  database_writer::StoredType start;
  start.field_codes = {1000, 1001, 1002};
  start.items = {{{1, 10, 7}, {}}};  // map 1, tile (10, 7)
  types[kStartPositionType] = start;
  for (int t = kStartPositionType + 1; t < kSystemTypes; ++t) types[t] = database_writer::StoredType();
  database_writer::StoredType variables;
  variables.field_codes = {1000};
  variables.items.assign(kNormalVariables, {{0}, {}});
  types[kNormalVariablesType] = variables;
  return database_writer::WriteDatabaseFiles(
      data_folder, "BasicData/SysDataBase", database_writer::DatFile(types),
      database_writer::ProjectFile(std::vector<database_writer::StoredDefinition>(kSystemTypes)));
}

}  // namespace

bool WriteDemoGame(const std::string& game_folder) {
  GameFolderContents game;
  game.game_dat.strings[kSettingStringTitle] = "Demo game";
  game.extra_files["BasicData/CommonEvent.dat"] = EmptyCommonEventFile();
  return WriteGameFolder(game_folder, game) && WriteSystemDatabase(game_folder + game.data_folder_name + "/");
}

}  // namespace testsupport
