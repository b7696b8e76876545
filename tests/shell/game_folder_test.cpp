// Which folder is the game's when the program is started without --game: its own
// folder when that holds the data folder named on the command line, or the archive
// standing for it under the extension a key file names.
#include "shell/game_folder.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/archive_writer.h"
#include "support/game_folder_writer.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

constexpr uint8_t kPakSelector = 2;  // the key file's selector for ".pak"

std::string Text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

TEST(GameFolder, OwnFolderHoldsTheNamedDataFolderOrItsArchive) {
  struct Case {
    const char* what;
    std::vector<std::string> folders, files;
    bool with_pak_key;
    const char* data_folder_name;
    bool holds;
  } cases[] = {
      {"Data folder", {"Data"}, {}, false, "Data/", true},
      {"-f folder", {"MyData"}, {}, false, "MyData/", true},
      {"-f folder, Data asked", {"MyData"}, {}, false, "Data/", false},
      {"archive", {}, {"MyData.zelt"}, false, "MyData/", true},
      {"archive under the key file's extension", {}, {"MyData.pak"}, true, "MyData/", true},
      {"other extension without a key file", {}, {"MyData.pak"}, false, "MyData/", false},
      {"an archive of another name", {}, {"Other.zelt"}, false, "MyData/", false},
      {"a file named as the folder", {}, {"MyData"}, false, "MyData/", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test_support::TempFolder folder;
    for (const std::string& name : c.folders) fs::create_directories(folder / name);
    for (const std::string& name : c.files) folder.Write(name, "archive bytes");
    if (c.with_pak_key) folder.Write("List.bin", Text(archive_test::BuildKeyFile("key", kPakSelector, 5)));
    EXPECT_EQ(FolderHoldsGame(folder.path(), c.data_folder_name), c.holds);
  }
}

// The program linked into the game's folder and started from its parent, as a player
// starts a game from a launcher: it finds its data beside itself.
TEST(GameFolder, ProgramStartedFromElsewhereFindsTheGameBesideIt) {
  const char* bin = std::getenv("GAME_BINARY_DIR");
  if (!bin) GTEST_SKIP() << "GAME_BINARY_DIR not set";
  for (bool archive : {false, true}) {
    SCOPED_TRACE(archive ? "MyData.pak with a key file" : "MyData folder");
    test_support::TempFolder root;
    const std::string game = root / "game/";
    testsupport::GameFolderContents contents;
    contents.data_folder_name = "MyData";
    if (archive) {
      contents.packing = testsupport::GamePacking::kWholeArchive;
      contents.archive_enciphered = false;
    }
    ASSERT_TRUE(testsupport::WriteGameFolder(game, contents));
    if (archive) {
      fs::rename(game + "MyData.zelt", game + "MyData.pak");
      root.Write("game/List.bin", Text(archive_test::BuildKeyFile("key", kPakSelector, 5)));
    }
    std::error_code linked;
    fs::create_hard_link(std::string(bin) + "/Game", game + "Game", linked);
    if (linked) fs::copy_file(std::string(bin) + "/Game", game + "Game");

    const std::string command = "cd " + root.path() +
                                " && ZELT_VIDEO=headless ZELT_AUDIO=null ZELT_CLOCK=frames "
                                "ZELT_EXIT_AFTER_FRAMES=5 timeout 120 ./game/Game -f MyData > " +
                                (root / "log.txt") + " 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << root.Read("log.txt");
    EXPECT_EQ(WEXITSTATUS(status), 0) << root.Read("log.txt");
    // Only a start that found its data writes the player's settings, beside the game.
    EXPECT_TRUE(root.Read("game/Game.ini").starts_with("Start=0\r\n")) << root.Read("log.txt");
    EXPECT_FALSE(fs::exists(root / "Game.ini"));
  }
}

}  // namespace
