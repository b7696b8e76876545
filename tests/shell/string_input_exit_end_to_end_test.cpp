// The real program, headless, closed while a script waits for typed text: the open
// field is deleted once, by the exit, and the process ends cleanly (built with the
// sanitizers, any second delete or read of freed memory fails the run).
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "support/common_event_writer.h"
#include "support/demo_game_writer.h"
#include "support/headless_game_run.h"
#include "support/temp_folder.h"

namespace {

using testsupport::Command;

constexpr int32_t kStringVariable0 = 3'000'000;
constexpr int32_t kFromKeyboard = 3;
constexpr int32_t kInputLength = 20;

testsupport::StoredCommonEvent AskForAName() {
  testsupport::StoredCommonEvent e;
  e.name = "Name";
  e.start_byte = 0x21;  // automatic while normal variable 50 == 0
  e.condition_variable = 2'000'050;
  e.commands = {Command({122, kStringVariable0, kFromKeyboard, kInputLength}), Command({0})};
  return e;
}

TEST(StringInputExit, ClosingTheWindowWithAnOpenFieldEndsCleanly) {
  const char* bin = std::getenv("GAME_BINARY_DIR");
  if (!bin) GTEST_SKIP() << "GAME_BINARY_DIR not set";
  test_support::TempFolder root;
  const std::string game = root / "game/";
  ASSERT_TRUE(testsupport::WriteDemoGame(game));
  const std::vector<uint8_t> events = testsupport::CommonEventFile({AskForAName()});
  root.Write("game/Data/BasicData/CommonEvent.dat", std::string(events.begin(), events.end()));
  root.Write("input.txt", "20 text Ada\n40 close\n");
  const int status = testsupport::RunGameHeadless(bin, game, root / "input.txt", root / "log.txt");
  const std::string log = root.Read("log.txt");
  ASSERT_TRUE(WIFEXITED(status)) << log;
  EXPECT_EQ(WEXITSTATUS(status), 0) << log;
  EXPECT_EQ(log.find("Sanitizer"), std::string::npos) << log;
  EXPECT_EQ(log.find("free()"), std::string::npos) << log;
  EXPECT_EQ(log.find("runtime error"), std::string::npos) << log;
  EXPECT_TRUE(root.Read("game/Game.ini").starts_with("Start=0\r\n")) << log;
}

}  // namespace
