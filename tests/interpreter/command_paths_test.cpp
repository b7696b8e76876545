// The guard of every file name an event command is given: the hostile names are
// refused against the game folder, wherever the current folder points.
#include "interpreter/command_paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "base/data_folder.h"
#include "base/shell_globals.h"
#include "data/archive_file_system.h"
#include "platform/files.h"
#include "platform/folder_listings.h"
#include "platform/testing.h"
#include "support/archive_writer.h"
#include "support/data_file_writer.h"
#include "support/hostile_paths.h"

namespace {

class CommandPathsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old_folder_ = platform::GetCurrentFolder();
    platform::testing::SetExecutableFolder(paths_.game_folder());
    platform::SetCurrentFolder(paths_.game_folder());
  }
  void TearDown() override {
    platform::SetCurrentFolder(old_folder_);
    platform::testing::SetExecutableFolder("");
  }

  static bool Usable(const std::string& name) { return IsCommandPathAllowed(name) && !IsProtectedDataFile(name); }

  test_support::HostilePaths paths_;
  std::string old_folder_;
};

TEST_F(CommandPathsTest, RefusesEveryHostileNameAndKeepsTheAllowedOnes) {
  for (const std::string& name : paths_.RefusedNames()) EXPECT_FALSE(Usable(name)) << name;
  for (const auto& allowed : test_support::HostilePaths::AllowedNames()) {
    EXPECT_TRUE(Usable(allowed.name)) << allowed.name;
    EXPECT_EQ(CommandPathInGameFolder(allowed.name), paths_.game_folder() + allowed.written_as);
  }
}

TEST_F(CommandPathsTest, TheGameFolderIsTheRootWhateverTheCurrentFolder) {
  // From the sibling, "link/x.txt" would lie inside the current folder.
  ASSERT_TRUE(platform::SetCurrentFolder(paths_.sibling_folder()));
  EXPECT_FALSE(IsCommandPathAllowed("link/x.txt"));
  EXPECT_TRUE(IsCommandPathAllowed("out/t.txt"));
  EXPECT_EQ(CommandPathInGameFolder("out\\t.txt"), paths_.game_folder() + "out/t.txt");
}

// Links inside the game folder are followed wherever they stand on a name's way: into
// the folder, out of it, to nothing (a write would make the file it names), to
// themselves, and one the file layer takes for a folder's name by letter case.
TEST_F(CommandPathsTest, LinksOnTheWayAreFollowed) {
  namespace fs = std::filesystem;
  const std::string game = paths_.game_folder();
  fs::create_directories(game + "Save");
  fs::create_directories(game + "lnk");
  fs::create_symlink(game + "Save", game + "In");
  fs::create_symlink("..", game + "Save/Up");
  fs::create_symlink(paths_.sibling_folder() + "gone", game + "Gone");
  fs::create_symlink("Loop", game + "Loop");
  fs::create_symlink(paths_.sibling_folder(), game + "Lnk");  // sorts before "lnk"
  struct Case {
    const char* name;
    bool allowed;
  } cases[] = {
      {"In/x.sav", true},
      {"Save/Up/x.txt", true},
      {"Save/Up/link/x.txt", false},
      {"Save/Up/Lnk/x", false},
      {"Gone", false},
      {"Loop/x.txt", false},
      {"lnk/x.txt", true},
      {"Lnk/x.txt", false},
      {"LNK/x.txt", false},
      // The link to nothing opens nothing, so this spelling makes a file of its own.
      {"gone", true},
  };
  // Alone, and through kept listings as the save commands check their files.
  platform::FolderListings listings;
  for (platform::FolderListings* through : {static_cast<platform::FolderListings*>(nullptr), &listings}) {
    for (const Case& c : cases) EXPECT_EQ(IsCommandPathAllowed(c.name, through), c.allowed) << c.name;
  }
}

// Nothing is kept from one name to the next: a folder replaced by a link out between two
// frames is refused from then on, and allowed again once it is a folder again.
TEST_F(CommandPathsTest, AFolderThatBecomesALinkIsRefusedFromThenOn) {
  namespace fs = std::filesystem;
  const std::string game = paths_.game_folder();
  fs::create_directories(game + "Save");
  const char* names[] = {"Save/SaveData01.sav", "save\\SAVEDATA01.sav", "Save/New/x.sav"};
  // Kept listings take the change in by the next frame.
  platform::FolderListings listings;
  const auto expect = [&](bool save_allowed, bool new_allowed) {
    listings.Refresh();
    for (const char* name : names) {
      const bool allowed = name == names[2] ? new_allowed : save_allowed;
      EXPECT_EQ(IsCommandPathAllowed(name), allowed) << name;
      EXPECT_EQ(IsCommandPathAllowed(name, &listings), allowed) << name << " through kept listings";
    }
  };
  expect(true, true);
  fs::rename(game + "Save", game + "Kept");
  fs::create_symlink(paths_.sibling_folder(), game + "Save");
  expect(false, false);
  fs::remove(game + "Save");
  fs::rename(game + "Kept", game + "Save");
  expect(true, true);
  // A link out named like the missing save but for letter case, made beside it from
  // outside: the file layer would open it for the save's name.
  fs::create_directories(paths_.sibling_folder());
  std::ofstream(paths_.sibling_folder() + "x.sav") << "outside";
  fs::create_symlink(paths_.sibling_folder() + "x.sav", game + "Save/savedata01.sav");
  expect(false, true);
  fs::remove(game + "Save/savedata01.sav");
  expect(true, true);
}

TEST_F(CommandPathsTest, ProtectsDataFilesArchivesAndTheKeyFile) {
  struct Case {
    const char* name;
    bool is_protected;
  } cases[] = {
      {"Data/BasicData/DataBase.dat", true}, {"data\\basicdata\\CDataBase.project", true},
      {"MyBasicData/a.project", true},       {"basicdata/x.DAT.txt", true},
      {"BasicData/a.txt", false},            {"BasicData.dat", false},
      {"out/x.dat", false},
      // As the file layer resolves them: trailing dots and spaces do not count, and
      // letters fold (a long s, a Kelvin sign), so each of these reaches the real file.
      {"Data/BasicData /Game.dat", true},    {"Data/BasicData/Game.dat. ", true},
      {"Data/Ba\u017Ficdata/Game.dat", true}, {"Data/BasicData /notes.txt", false},
      {"Data.zelt.", true},                  {"data.ZELT ", true},
      {"Game.pa\u212A", true},              {"Data/List.bin...", true},
      // Archives, wherever they stand for a folder: beside the data folder and inside it.
      {"Data.zelt", true},                   {"Data/BasicData.ZELT", true},
      {"Data/Picture/Chara.zelt", true},     {"Data.zelt.txt", false},
      {".zelt", false},                      {"Data/.zelt", false},
      // Elsewhere a name with the extension is an ordinary file.
      {"Save/Global.zelt", false},           {"Other.zelt", false},
      {"Sub/Data.zelt", false},
      // The key file, in the game folder and in the data folder only.
      {"Game.zelt", true},                   {"list.DATA", true},
      {"Data/BasicData2.resource", true},    {"Data\\.\\GameFile.bin", true},
      {"Save/List.data", false},             {"Data/BasicData/../List.pak", true},
      {"Game.txt", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsProtectedDataFile(c.name), c.is_protected) << c.name;
}

// A key file may pick another archive extension; the data folder may have another name.
TEST_F(CommandPathsTest, TheArchivesFollowTheExtensionAndTheDataFolderInUse) {
  const std::string extension = ArchiveExtension, data_folder = DataFolder;
  ArchiveExtension = ".bin";
  DataFolder = "Game/Files/";
  struct Case {
    const char* name;
    bool is_protected;
  } cases[] = {
      {"Game/Files.bin", true},   {"game/files.BIN.", true}, {"Game/Files/Picture.bin", true},
      {"Save/Global.bin", false}, {"Save/notes.bin", false}, {"Global.bin", false},
      {"Data.bin", false},        {"Game/Other.bin", false}, {"Files.bin", false},
      {"Game.bin", true},         {"Game/Files/List.bin", true},
  };
  for (const Case& c : cases) EXPECT_EQ(IsProtectedDataFile(c.name), c.is_protected) << c.name;
  ArchiveExtension = extension;
  DataFolder = data_folder;
}

// On the way to a data file the file layer looks for the archive of every folder from
// the game folder down, so with the data folder "Sub/Data" a "Sub.zelt" would hide it.
// "Sub./Data" opens the same folders, and so has the same archives on its way.
TEST_F(CommandPathsTest, ANestedDataFolderProtectsTheArchiveOfEveryFolderOnTheWay) {
  const std::string data_folder = DataFolder;
  for (const char* nested : {"Sub/Data/", "Sub./Data/", "sub/DATA../"}) {
    SCOPED_TRACE(nested);
    DataFolder = nested;
    struct Case {
      const char* name;
      bool is_protected;
    } cases[] = {
        {"Sub.zelt", true},       {"sub.ZELT. ", true},        {"Sub/Data.zelt", true},
        {"SUB\\data.zelt", true}, {"Sub/Data/Map.zelt", true}, {"\xC0\xAE/Sub.zelt", false},
        {"Data.zelt", false},     {"Sub/Other.zelt", false},   {"Other/Data.zelt", false},
        {"Save/Sub.zelt", false}, {"Sub.zelt.txt", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsProtectedDataFile(c.name), c.is_protected) << c.name;
    // No folder "Sub" exists: the file layer looks for the archive of "Sub." as written.
    EXPECT_EQ(IsProtectedDataFile("Sub..zelt"), std::string(nested) == "Sub./Data/");
  }
  DataFolder = data_folder;
}

// The archive protected on the way to a nested data folder is the one the file layer
// reads the game's data from: beside the folder it opens for the element, in any
// spelling it opens that archive by, and no other. While the folder does not exist,
// the archive of the element as written is read, and the one of the folder made for
// it later is protected too.
TEST_F(CommandPathsTest, TheArchiveOnTheWayIsTheOneTheFileLayerReads) {
  const std::string data_folder = DataFolder;
  constexpr const char* kKey = "synthetic test key";
  data::SetArchiveExtension("zelt");
  data::SetArchiveKeyString(std::string_view(kKey));
  data::SetLooseFilesFirst(false);
  data::SetUseArchives(true);
  archive_test::ArchiveOptions options;
  options.key_string = kKey;
  const std::string in_archive = "from the archive";
  const std::vector<uint8_t> archive = archive_test::BuildArchive(
      {{"Data/BasicData/Game.dat", {in_archive.begin(), in_archive.end()}}}, options);
  struct Case {
    const char* folder;  // on disk
    const char* data_folder;
    const char* archive;
  } cases[] = {
      {"", "Sub./Data/", "Sub..zelt"},     {"", "Sub./Data/", "Sub.zelt"},
      {"", "Sub/Data/", "Sub.zelt"},       {"", "Sub/Data/", "Sub..zelt"},
      {"Sub", "Sub/Data/", "Sub.zelt"},    {"Sub", "Sub./Data/", "Sub.zelt"},
      {"Sub", "Sub./Data/", "sub.ZELT."},  {"Sub", "Sub./Data/", "Sub..zelt"},
      {"Sub.", "Sub./Data/", "Sub..zelt"}, {"Sub.", "Sub./Data/", "Sub.zelt"},
      {"Sub.", "Sub/Data/", "Sub..zelt"},  {"Sub.", "Sub/Data/", "Sub.zelt"},
  };
  const std::string game = paths_.game_folder();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.folder) + " on disk, " + c.data_folder + ", " + c.archive);
    DataFolder = c.data_folder;
    const bool folder_exists = *c.folder != '\0';
    if (folder_exists) {
      ASSERT_TRUE(
          testsupport::WriteFileBytes(game + c.folder + "/Data/BasicData/Game.dat", {'l', 'o', 'o', 's', 'e'}));
    }
    ASSERT_TRUE(testsupport::WriteFileBytes(game + c.archive, archive));
    std::vector<uint8_t> read;
    const bool read_at_all = data::ArchiveFs_ReadWholeFile(game + c.data_folder + "BasicData/Game.dat", &read);
    ASSERT_TRUE(read_at_all || !folder_exists);
    const bool read_from_archive = std::string(read.begin(), read.end()) == in_archive;
    if (folder_exists) {
      EXPECT_EQ(IsProtectedDataFile(c.archive), read_from_archive);
    } else {
      EXPECT_TRUE(IsProtectedDataFile(c.archive) || !read_from_archive);
      EXPECT_EQ(IsProtectedDataFile(c.archive), std::string(c.archive) == "Sub.zelt" ||
                                                    std::string(c.data_folder) == "Sub./Data/");
    }
    data::ArchiveFs_CloseUnused(true);
    std::filesystem::remove(game + c.archive);
    if (folder_exists) std::filesystem::remove_all(game + c.folder);
  }
  data::SetUseArchives(false);
  data::SetArchiveKeyString(std::nullopt);
  data::SetArchiveExtension("");
  DataFolder = data_folder;
}

TEST_F(CommandPathsTest, TheMergeFolderLiesInsideTheDataFolder) {
  struct Case {
    const char* name;
    bool inside;
  } cases[] = {
      {"Data/_NetDownloadData/BasicData/x.dat", true}, {"data\\_netdownloaddata\\a.png", true},
      {"Data/_NetDownloadData", false},              {"_NetDownloadData/BasicData/x.dat", false},
      {"Data/Sub/_NetDownloadData/x.dat", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsInDownloadMergeFolder(c.name), c.inside) << c.name;
}

}  // namespace
