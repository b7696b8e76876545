/*
 * Assembles the files of a small game in memory and writes them in the chosen packing.
 * GameDataFiles makes one map from path to bytes, and WriteGameFolder either writes its entries as
 * they are or groups them into archives, so each packing holds the same content. Writing stops at
 * the first failure and leaves behind what was already written.
 */
#include "support/game_folder_writer.h"

#include "support/archive_writer.h"
#include "support/common_event_writer.h"
#include "support/data_file_writer.h"
#include "support/database_writer.h"

namespace testsupport {

namespace {

constexpr int kSettingByteUseMidi = 3;

// Takes the paths that begin with the prefix and strips it: with "BasicData/", the file
// BasicData/Game.dat is stored as Game.dat.
std::vector<archive_test::FileSpec> ArchiveEntries(const std::map<std::string, std::vector<uint8_t>>& files,
                                                   const std::string& prefix) {
  std::vector<archive_test::FileSpec> entries;
  for (const auto& [path, bytes] : files) {
    if (path.compare(0, prefix.size(), prefix) != 0) continue;
    entries.push_back({path.substr(prefix.size()), bytes});
  }
  return entries;
}

std::vector<uint8_t> Archive(const std::vector<archive_test::FileSpec>& entries,
                             const GameFolderContents& c) {
  archive_test::ArchiveOptions options;
  options.data_kind = c.archive_kind_code;
  options.key_string = c.archive_key;
  // The two flags have opposite senses. The key text is handed over either way.
  options.no_key = !c.archive_enciphered;
  return archive_test::BuildArchive(entries, options);
}

}  // namespace

GameDatContents GameFolderContents::StartableGameDat() {
  GameDatContents game_dat = DefaultGameDat();
  // DefaultGameDat sets this byte to 1.
  game_dat.bytes[kSettingByteUseMidi] = 0;
  return game_dat;
}

std::map<std::string, std::vector<uint8_t>> GameDataFiles(const GameFolderContents& contents) {
  // Extra files go in first, so Game.dat and the database files written below replace extras of
  // the same path. Only the common-event file gives way to an extra one.
  std::map<std::string, std::vector<uint8_t>> files = contents.extra_files;
  files["BasicData/Game.dat"] = BuildGameDat(contents.game_dat);
  // The title start cannot run a game without its common-event file, even an empty one.
  files.try_emplace("BasicData/CommonEvent.dat", CommonEventFile({}));
  // The system database holds the three sound lists (types 1 to 3) that start-up grows.
  database_writer::StoredType sound_list;
  // Two fields, filled in the single item by one number and one file name.
  sound_list.field_codes = {2000, 1000};
  sound_list.items = {{{100}, {"sound.ogg"}}};
  // Types count from 0, so four are needed to reach type 3; type 0 is just a further copy of the
  // list.
  files["BasicData/SysDataBase.dat"] =
      database_writer::DatFile({sound_list, sound_list, sound_list, sound_list});
  // One definition for each of the four types in the .dat file, so that the pair agrees.
  files["BasicData/SysDataBase.project"] =
      database_writer::ProjectFile(std::vector<database_writer::StoredDefinition>(4));
  // The other two databases have no types at all.
  for (const char* base : {"BasicData/DataBase", "BasicData/CDataBase"}) {
    files[std::string(base) + ".dat"] = database_writer::DatFile({});
    files[std::string(base) + ".project"] = database_writer::ProjectFile({});
  }
  return files;
}

bool WriteGameFolder(const std::string& game_folder, const GameFolderContents& contents) {
  const auto files = GameDataFiles(contents);
  const std::string data_folder = game_folder + contents.data_folder_name + "/";
  switch (contents.packing) {
    case GamePacking::kLoose:
      for (const auto& [path, bytes] : files) {
        if (!WriteFileBytes(data_folder + path, bytes)) return false;
      }
      return true;
    // The archive lies beside the place of the data folder, in the game folder itself, and keeps
    // full paths such as BasicData/Game.dat.
    case GamePacking::kWholeArchive:
      return WriteFileBytes(game_folder + contents.data_folder_name + ".zelt",
                            Archive(ArchiveEntries(files, ""), contents));
    case GamePacking::kPerFolderArchives: {
      // Collects the entries of each folder first, because an archive is built from its complete
      // list in one go.
      std::map<std::string, std::vector<archive_test::FileSpec>> by_folder;
      for (const auto& [path, bytes] : files) {
        size_t slash = path.find('/');
        // A file directly in the data folder belongs to no folder archive, so it stays loose
        // there.
        if (slash == std::string::npos) {
          if (!WriteFileBytes(data_folder + path, bytes)) return false;
          continue;
        }
        // Only the first folder names the archive: BasicData/a/b.txt goes into BasicData.zelt as
        // a/b.txt.
        by_folder[path.substr(0, slash)].push_back({path.substr(slash + 1), bytes});
      }
      for (const auto& [folder, entries] : by_folder) {
        if (!WriteFileBytes(data_folder + folder + ".zelt", Archive(entries, contents))) return false;
      }
      return true;
    }
  }
  // Reached only with a value outside the enum.
  return false;
}

}  // namespace testsupport
