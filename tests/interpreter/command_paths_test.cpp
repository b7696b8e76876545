// The guard of every file name an event command is given: the hostile names are
// refused against the game folder, wherever the current folder points.
#include "interpreter/command_paths.h"

#include <gtest/gtest.h>

#include "base/data_folder.h"
#include "base/shell_globals.h"
#include "platform/files.h"
#include "platform/testing.h"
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
TEST_F(CommandPathsTest, ANestedDataFolderProtectsTheArchiveOfEveryFolderOnTheWay) {
  const std::string data_folder = DataFolder;
  DataFolder = "Sub/Data/";
  struct Case {
    const char* name;
    bool is_protected;
  } cases[] = {
      {"Sub.zelt", true},         {"sub.ZELT. ", true},      {"Sub/Data.zelt", true},
      {"SUB\\data.zelt", true},   {"Sub/Data/Map.zelt", true}, {"\xC0\xAE/Sub.zelt", false},
      {"Data.zelt", false},       {"Sub/Other.zelt", false}, {"Other/Data.zelt", false},
      {"Save/Sub.zelt", false},   {"Sub.zelt.txt", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsProtectedDataFile(c.name), c.is_protected) << c.name;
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
