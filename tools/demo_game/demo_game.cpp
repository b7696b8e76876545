// Writes the demo game into the folder named on the command line: Game.dat, the three
// databases and the common events, as loose files. It grows with every stored format
// the program learns to read.
#include <cstdio>
#include <string>

#include "support/common_event_writer.h"
#include "support/data_file_writer.h"
#include "support/database_writer.h"
#include "support/game_folder_writer.h"

namespace {

constexpr int kSettingStringTitle = 0;
// System database types: the three sound lists (1 to 3) and the start position (7).
constexpr int kSystemTypes = 8;
constexpr int kStartPositionType = 7;

// The system database with a start position, so a new game knows where it begins.
void WriteSystemDatabase(const std::string& data_folder) {
  database_writer::StoredType sound_list;
  sound_list.field_codes = {2000, 1000};
  sound_list.items = {{{100}, {"sound.ogg"}}};
  std::vector<database_writer::StoredType> types(kSystemTypes, sound_list);
  database_writer::StoredType start;
  start.field_codes = {1000, 1001, 1002};
  start.items = {{{1, 10, 7}, {}}};  // map 1, tile (10, 7)
  types[kStartPositionType] = start;
  database_writer::WriteDatabaseFiles(
      data_folder, "BasicData/SysDataBase", database_writer::DatFile(types),
      database_writer::ProjectFile(std::vector<database_writer::StoredDefinition>(kSystemTypes)));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: demo_game OUTPUT_FOLDER\n");
    return 2;
  }
  std::string folder = argv[1];
  if (folder.back() != '/') folder += '/';

  testsupport::GameFolderContents game;
  game.game_dat.strings[kSettingStringTitle] = "Demo game";
  game.extra_files["BasicData/CommonEvent.dat"] = testsupport::EmptyCommonEventFile();
  if (!testsupport::WriteGameFolder(folder, game)) {
    std::fprintf(stderr, "demo_game: cannot write %s\n", folder.c_str());
    return 1;
  }
  WriteSystemDatabase(folder + game.data_folder_name + "/");
  return 0;
}
