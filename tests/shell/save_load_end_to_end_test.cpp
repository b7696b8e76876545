// The real program, headless: an automatic common event saves a slot, changes the
// values it saved and loads the slot; the loaded values start a second automatic
// common event, which writes what it finds to a file and ends the game.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "headless_run.h"
#include "support/common_event_writer.h"
#include "support/demo_game_writer.h"
#include "support/temp_folder.h"

namespace {

using testsupport::Command;

constexpr int32_t Nv(int32_t n) { return 2'000'000 + n; }
constexpr int32_t Sv(int32_t n) { return 3'000'000 + n; }
constexpr int32_t kAutomaticWhileEqual = 0x21;
constexpr int32_t kWriteFile = 0x600;
constexpr int32_t kSave = 0;
constexpr int32_t kLoad = 1;

testsupport::StoredCommonEvent SaveThenLoad() {
  testsupport::StoredCommonEvent e;
  e.number = 0;
  e.name = "Save then load";
  e.start_byte = kAutomaticWhileEqual;
  e.condition_variable = Nv(0);
  e.condition_value = 0;
  e.commands = {
      Command({121, Nv(1), 42, 0, 0}), Command({121, Nv(0), 1, 0, 0}), Command({220, kSave, 1}),
      Command({121, Nv(1), 7, 0, 0}),  Command({121, Nv(0), 2, 0, 0}), Command({220, kLoad, 1}),
      // Never reached: the load leaves the script.
      Command({121, Nv(1), 99, 0, 0}), Command({0}),
  };
  return e;
}

testsupport::StoredCommonEvent WriteAndEnd() {
  testsupport::StoredCommonEvent e;
  e.number = 1;
  e.name = "Write and end";
  e.start_byte = kAutomaticWhileEqual;
  e.condition_variable = Nv(0);
  e.condition_value = 1;
  e.commands = {
      Command({122, Sv(0), 0, 0}, 0, {"\\v[1]"}),
      Command({122, Sv(0), kWriteFile, 0}, 0, {"out/loaded.txt"}),
      Command({175}),
      Command({0}),
  };
  return e;
}

TEST(SaveLoadEndToEnd, ALoadedSaveRunsOnFromItsValues) {
  const char* bin = std::getenv("GAME_BINARY_DIR");
  if (!bin) GTEST_SKIP() << "GAME_BINARY_DIR not set";
  test_support::TempFolder folder;
  ASSERT_TRUE(testsupport::WriteDemoGame(folder.path()));
  std::filesystem::remove(folder / "Save/SaveData01.sav");
  const std::vector<uint8_t> events = testsupport::CommonEventFile({SaveThenLoad(), WriteAndEnd()});
  folder.Write("Data/BasicData/CommonEvent.dat", std::string(events.begin(), events.end()));
  folder.Write("input.txt", "");
  const std::string command = shell_test::HeadlessRunCommand(folder, bin, 600, "input.txt");
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status)) << folder.Read("log.txt");
  ASSERT_EQ(WEXITSTATUS(status), 0) << folder.Read("log.txt");

  EXPECT_EQ(folder.Read("out/loaded.txt"), "42");
  EXPECT_TRUE(std::filesystem::exists(folder / "Save/SaveData01.sav"));
  EXPECT_EQ(folder.Read("Game_ErrorLog.txt"), "");
}

}  // namespace
