// The real program, headless, on a game whose automatic common event computes with the
// variable command, loops and branches, builds a text with the string command, writes
// it to a file, reads it back, writes a second file and tries two refused names. Every
// expected byte is worked out here by hand.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/common_event_writer.h"
#include "support/demo_game_writer.h"
#include "support/headless_game_run.h"
#include "support/temp_folder.h"

namespace {

using testsupport::Command;

constexpr int32_t Nv(int32_t n) { return 2'000'000 + n; }
constexpr int32_t Sv(int32_t n) { return 3'000'000 + n; }
// Variable operation flags: assignment in bits 8..11, calculation in bits 12..15.
constexpr int32_t kAdd = 0x100;
constexpr int32_t kModulo = 0x500;
constexpr int32_t kTimes = 0x2000;
// String operation flags: the operation in bits 8..11, the source in bits 0..3.
constexpr int32_t kAppend = 0x100;
constexpr int32_t kCutFirstLine = 0x300;
constexpr int32_t kCutFirstCharacter = 0x400;
constexpr int32_t kReadFile = 0x500;
constexpr int32_t kWriteFile = 0x600;
constexpr int32_t kReplace = 0x900;
constexpr int32_t kFromVariable = 1;
constexpr int32_t kEquals = 2 | 0x10;  // right side literal

testsupport::StoredCommonEvent Script() {
  testsupport::StoredCommonEvent e;
  e.name = "Ledger";
  e.start_byte = 0x21;  // automatic while normal variable 50 == 0
  e.condition_variable = Nv(50);
  e.commands = {
      // Normal variable 1 = 1 + 2 + ... + 10 = 55, counted by normal variable 2.
      Command({121, Nv(1), 0, 0, 0}),
      Command({121, Nv(2), 0, 0, 0}),
      Command({179, 10}),
      Command({121, Nv(2), 1, 0, kAdd}, 1),
      Command({121, Nv(1), Nv(2), 0, kAdd}, 1),
      Command({498}),
      // Normal variable 3 = 7^5 mod 1000 = 16807 mod 1000 = 807, reduced each turn.
      Command({121, Nv(3), 1, 0, 0}),
      Command({179, 5}),
      Command({121, Nv(3), Nv(3), 7, kTimes}, 1),
      Command({121, Nv(3), 1000, 0, kModulo}, 1),
      Command({498}),
      // String 6 = "ok" when the sum is right.
      Command({111, 1, Nv(1), 55, kEquals}),
      Command({401, 1}),
      Command({122, Sv(6), 0, 0}, 1, {"ok"}),
      Command({420, 0}),
      Command({122, Sv(6), 0, 0}, 1, {"bad"}),
      Command({499}),
      // "Sum=55;Prod=807;ok", then every "=" becomes ":".
      Command({122, Sv(0), 0, 0}, 0, {"Sum="}),
      Command({122, Sv(0), kAppend, 0}, 0, {"\\v[1];Prod=\\v[3];\\s[6]"}),
      Command({122, Sv(0), kReplace, 0}, 0, {"=", ":"}),
      // String 2 = "X" cut off "XYZ", which leaves "YZ" in string 1.
      Command({122, Sv(1), 0, 0}, 0, {"XYZ"}),
      Command({122, Sv(2), kCutFirstCharacter | kFromVariable, Sv(1)}),
      // String 4 = "first" cut off two lines, which leaves "second" in string 3.
      Command({122, Sv(3), 0, 0}, 0, {"first\nsecond"}),
      Command({122, Sv(4), kCutFirstLine | kFromVariable, Sv(3)}),
      Command({122, Sv(0), kAppend, 0}, 0, {"\nCut:\\s[2]|\\s[1]\nLine:\\s[4]/\\s[3]"}),
      Command({122, Sv(0), kWriteFile, 0}, 0, {"out/result.txt"}),
      // Read back: the file's CR LF pairs lose their CR in the store's expansion.
      Command({122, Sv(5), kReadFile, 0}, 0, {"out/result.txt"}),
      Command({122, Sv(5), kAppend, 0}, 0, {"\nEnd"}),
      Command({122, Sv(5), kWriteFile, 0}, 0, {"out/result2.txt"}),
      Command({122, Sv(5), kWriteFile, 0}, 0, {"../escape.txt"}),
      Command({122, Sv(5), kWriteFile, 0}, 0, {"Data/BasicData/CommonEvent.dat"}),
      Command({175}),
      Command({0}),
  };
  return e;
}

TEST(StringFilesEndToEnd, ScriptWritesReadsAndIsRefusedOutsideTheGame) {
  const char* bin = std::getenv("GAME_BINARY_DIR");
  if (!bin) GTEST_SKIP() << "GAME_BINARY_DIR not set";
  test_support::TempFolder root;
  const std::string game = root / "game/";
  ASSERT_TRUE(testsupport::WriteDemoGame(game));
  const std::vector<uint8_t> events = testsupport::CommonEventFile({Script()});
  root.Write("game/Data/BasicData/CommonEvent.dat", std::string(events.begin(), events.end()));
  // The decide key held from the start acknowledges the refusal's report.
  root.Write("input.txt", "1 key 44 down\n");
  const int status = testsupport::RunGameHeadless(bin, game, root / "input.txt", root / "log.txt");
  ASSERT_TRUE(WIFEXITED(status)) << root.Read("log.txt");
  ASSERT_EQ(WEXITSTATUS(status), 0) << root.Read("log.txt");

  EXPECT_EQ(root.Read("game/out/result.txt"), "Sum:55;Prod:807;ok\r\nCut:X|YZ\r\nLine:first/second");
  EXPECT_EQ(root.Read("game/out/result2.txt"), "Sum:55;Prod:807;ok\r\nCut:X|YZ\r\nLine:first/second\r\nEnd");
  EXPECT_FALSE(std::filesystem::exists(root / "escape.txt"));
  EXPECT_EQ(root.Read("game/Data/BasicData/CommonEvent.dat"), std::string(events.begin(), events.end()));
  // Outside test play only the write into the game's data is reported, with its name.
  const std::string log = root.Read("game/Game_ErrorLog.txt");
  EXPECT_NE(log.find("Data/BasicData/CommonEvent.dat"), std::string::npos) << log;
  EXPECT_EQ(log.find("escape"), std::string::npos) << log;
}

}  // namespace
