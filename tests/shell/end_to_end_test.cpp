// The real program, headless, on the demo game.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "headless_run.h"
#include "support/archive_writer.h"
#include "support/demo_game_writer.h"
#include "support/temp_folder.h"

namespace {

uint32_t BigEndian32(const std::string& bytes, size_t at) {
  uint32_t v = 0;
  for (size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<uint8_t>(bytes[at + i]);
  return v;
}

TEST(EndToEnd, DemoGameRunsItsFrameLoopAndExitsCleanly) {
  const char* bin = std::getenv("GAME_BINARY_DIR");
  if (!bin) GTEST_SKIP() << "GAME_BINARY_DIR not set";
  test_support::TempFolder folder;
  ASSERT_TRUE(testsupport::WriteDemoGame(folder.path()));
  const std::string command = "cd " + folder.path() +
                              " && ZELT_VIDEO=headless ZELT_AUDIO=null ZELT_CLOCK=frames "
                              "ZELT_EXIT_AFTER_FRAMES=120 ZELT_SCREENSHOT=" +
                              (folder / "shot.png") + " timeout 120 " + bin + "/Game --game " +
                              folder.path() + " > " + (folder / "log.txt") + " 2>&1";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status)) << folder.Read("log.txt");
  ASSERT_EQ(WEXITSTATUS(status), 0) << folder.Read("log.txt");

  // The player's settings are written at exit, with the start flag cleared.
  const std::string ini = folder.Read("Game.ini");
  EXPECT_TRUE(ini.starts_with("Start=0\r\n")) << ini;
  EXPECT_NE(ini.find("\r\nFrameSkip=0\r\n"), std::string::npos) << ini;
  // A run without problems leaves no error log.
  EXPECT_EQ(folder.Read("Game_ErrorLog.txt"), "");

  const std::string png = folder.Read("shot.png");
  ASSERT_GE(png.size(), 24u) << folder.Read("log.txt");
  EXPECT_EQ(png.substr(1, 3), "PNG");
  EXPECT_EQ(BigEndian32(png, 16), 640u);
  EXPECT_EQ(BigEndian32(png, 20), 480u);
}

std::string ArchiveBytes(uint16_t kind_code, uint16_t version = 8) {
  archive_test::ArchiveOptions options;
  options.data_kind = kind_code;
  options.version = version;
  options.no_key = true;
  const std::vector<uint8_t> bytes = archive_test::BuildArchive({{"BasicData/x", {1}}}, options);
  return std::string(bytes.begin(), bytes.end());
}

// A start that stops after its message must not tell the launcher or script that
// started the game that all went well.
TEST(EndToEnd, AStartThatFailsEndsWithAFailureStatusAfterItsMessage) {
  const char* bin = std::getenv("GAME_BINARY_DIR");
  if (!bin) GTEST_SKIP() << "GAME_BINARY_DIR not set";
  struct Case {
    const char* what;
    std::map<std::string, std::string> files;
    const char* message_ends_with;  // the message box names what stopped the start
    // The demo game without its common events, which the title start cannot do without.
    // Its start has read Game.ini: the exit writes it with the start flag cleared, where
    // a start stopped before that leaves the player's file as it was.
    bool game_without_common_events = false;
  };
  const Case cases[] = {
      {"no data folder", {}, "Data/"},
      {"a whole-folder archive that is no game data", {{"Data.zelt", std::string(100, 'x')}}, "Data.zelt"},
      {"a whole-folder archive of an unknown kind", {{"Data.zelt", ArchiveBytes(5)}}, "Data.zelt"},
      {"a whole-folder archive too old", {{"Data.zelt", ArchiveBytes(0, 6)}}, "Data.zelt"},
      {"archives of two kinds in the data folder",
       {{"Data/a.zelt", ArchiveBytes(0)}, {"Data/b.zelt", ArchiveBytes(300)}},
       "b.zelt"},
      {"an archive of an unknown kind in the data folder", {{"Data/a.zelt", ArchiveBytes(9)}}, "a.zelt"},
      {"an archive too old in the data folder", {{"Data/a.zelt", ArchiveBytes(0, 5)}}, "a.zelt"},
      {"no common events", {}, "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test_support::TempFolder folder;
    for (const auto& [name, bytes] : c.files) folder.Write(name, bytes);
    if (c.game_without_common_events) {
      ASSERT_TRUE(testsupport::WriteDemoGame(folder.path()));
      std::filesystem::remove(folder / "Data/BasicData/CommonEvent.dat");
    }
    const std::string players_ini = "WindowModeFlag=1\r\nFrameSkip=1\r\n";
    folder.Write("Game.ini", players_ini);
    folder.Write("input.txt", "");
    const int status = std::system(shell_test::HeadlessRunCommand(folder, bin, 30, "input.txt").c_str());
    const std::string log = folder.Read("log.txt");
    ASSERT_TRUE(WIFEXITED(status)) << log;
    EXPECT_EQ(WEXITSTATUS(status), 255) << log;
    // The message comes first, as before: a box, here a line on standard error.
    const size_t box = log.find('[');
    ASSERT_NE(box, std::string::npos) << log;
    const std::string line = log.substr(box, log.find('\n', box) - box);
    EXPECT_TRUE(line.ends_with(c.message_ends_with)) << line;
    const std::string ini = folder.Read("Game.ini");
    if (c.game_without_common_events) {
      EXPECT_TRUE(ini.starts_with("Start=0\r\n")) << ini;
    } else {
      EXPECT_EQ(ini, players_ini);
    }
  }
}

}  // namespace
