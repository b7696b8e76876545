// The real program, headless, on a game whose Game.dat has a format byte this program
// does not know (damaged, or written by a newer tool): the player is told so in a
// message box (the start clears the error log), the file stays as it is, and no other
// Game.dat is looked for.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/common_event_writer.h"
#include "support/game_folder_writer.h"
#include "support/temp_folder.h"

namespace {

constexpr uint8_t kUnknownFormatByte = 0xC4;

TEST(DamagedGameDat, IsReportedWhereThePlayerSeesItAndLeftAlone) {
  const char* bin = std::getenv("GAME_BINARY_DIR");
  if (!bin) GTEST_SKIP() << "GAME_BINARY_DIR not set";
  test_support::TempFolder root;
  const std::string game = root / "game/";
  testsupport::GameFolderContents contents;
  contents.game_dat.format_byte = kUnknownFormatByte;
  contents.extra_files["BasicData/CommonEvent.dat"] = testsupport::CommonEventFile({});
  ASSERT_TRUE(testsupport::WriteGameFolder(game, contents));
  const std::string game_dat = root.Read("game/Data/BasicData/Game.dat");
  const std::string command = "cd " + game +
                              " && ZELT_VIDEO=headless ZELT_AUDIO=null ZELT_CLOCK=frames "
                              "ZELT_EXIT_AFTER_FRAMES=30 timeout 120 " +
                              bin + "/Game --game " + game + " > " + (root / "log.txt") + " 2>&1";
  const int status = std::system(command.c_str());
  const std::string log = root.Read("log.txt");
  ASSERT_TRUE(WIFEXITED(status)) << log;
  ASSERT_EQ(WEXITSTATUS(status), 0) << log;

  // The damage is told once; a missing Game.dat beside the game is not.
  const size_t told = log.find("Game.dat");
  ASSERT_NE(told, std::string::npos) << log;
  EXPECT_EQ(log.find("Game.dat", told + 1), std::string::npos) << log;
  EXPECT_EQ(log.find(game + "Game.dat"), std::string::npos) << log;
  EXPECT_EQ(root.Read("game/Data/BasicData/Game.dat"), game_dat);
  EXPECT_FALSE(std::filesystem::exists(game + "Data/BasicData/Game.dat.broken"));
}

}  // namespace
