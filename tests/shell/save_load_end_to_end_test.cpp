// The real program, headless: an automatic common event saves a slot, changes the
// values it saved and loads the slot; the loaded values start a second automatic
// common event, which writes what it finds to a file and ends the game.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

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
  test_support::TempFolder root;
  const std::string game = root / "game/";
  ASSERT_TRUE(testsupport::WriteDemoGame(game));
  std::filesystem::remove(game + "Save/SaveData01.sav");
  const std::vector<uint8_t> events = testsupport::CommonEventFile({SaveThenLoad(), WriteAndEnd()});
  root.Write("game/Data/BasicData/CommonEvent.dat", std::string(events.begin(), events.end()));
  root.Write("input.txt", "");
  const std::string command = "cd " + game +
                              " && ZELT_VIDEO=headless ZELT_AUDIO=null ZELT_CLOCK=frames "
                              "ZELT_EXIT_AFTER_FRAMES=600 ZELT_INPUT=" +
                              (root / "input.txt") + " timeout 120 " + bin + "/Game --game " + game + " > " +
                              (root / "log.txt") + " 2>&1";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status)) << root.Read("log.txt");
  ASSERT_EQ(WEXITSTATUS(status), 0) << root.Read("log.txt");

  EXPECT_EQ(root.Read("game/out/loaded.txt"), "42");
  EXPECT_TRUE(std::filesystem::exists(game + "Save/SaveData01.sav"));
  EXPECT_EQ(root.Read("game/Game_ErrorLog.txt"), "");
}

}  // namespace
