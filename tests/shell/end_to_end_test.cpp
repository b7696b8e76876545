// The real program, headless, on the demo game.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>
#include <string>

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

}  // namespace
