// A start stopped by the common events, on the real program: whatever is wrong with
// "BasicData/CommonEvent.dat", the player hears why the game closed at once, where a
// missing file is told, and whoever started it gets the failed start's status.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "scenario.h"
#include "support/common_event_writer.h"
#include "support/demo_game_writer.h"

namespace {

constexpr const char* kCommonEventFile = "Data/BasicData/CommonEvent.dat";
constexpr int kFailedStart = 255;
// The demo game speaks Japanese.
constexpr const char* kLoadError = "コモンイベントデータの読み込みに失敗しました";
constexpr const char* kDamaged =
    "コモンイベントファイル \"Data/BasicData/CommonEvent.dat\"が破損しています。";

std::string Bytes(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// The demo's own common events, stored with these version and trailer bytes.
std::string DemoEvents(uint8_t version, uint8_t trailer) {
  return Bytes(testsupport::CommonEventFile(testsupport::DemoCommonEventRecords(1), {}, version, trailer));
}

TEST(DamagedCommonEventsScenario, AStartStoppedByTheCommonEventsSaysWhyWhereAMissingFileIsTold) {
  const std::string whole = DemoEvents(0x90, 0x90);
  struct Case {
    const char* what;
    std::optional<std::string> file;  // none: no file at all
    std::string said = std::string("[読み込みエラー] ") + kLoadError;
    std::string logged = kLoadError;
  };
  const Case cases[] = {
      {"missing", std::nullopt},
      {"empty", ""},
      {"cut in its header", whole.substr(0, 6)},
      {"cut within its records", whole.substr(0, whole.size() / 2), std::string("[Error] ") + kDamaged,
       kDamaged},
      {"cut before its trailer", whole.substr(0, whole.size() - 1)},
      {"of an unknown version", DemoEvents(0x91, 0x90)},
      {"with an unknown trailer", DemoEvents(0x90, 0x91)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    e2e::Scenario game(std::to_string(&c - cases));
    if (!game.HasProgram()) GTEST_SKIP() << "GAME_BINARY_DIR not set";
    ASSERT_TRUE(testsupport::WriteDemoGame(game.Folder()));
    std::filesystem::remove(game.Path(kCommonEventFile));
    if (c.file) game.Write(kCommonEventFile, *c.file);
    const e2e::RunResult result = game.Run(60, {}, 0);
    game.ExpectExited(result, kFailedStart);
    // Headless, the message box is a line on standard error; the error log keeps it for
    // a player who only saw the window close.
    game.ExpectLogLine(c.said);
    game.ExpectFileText("Game_ErrorLog.txt", c.logged + "\r\n\r\n\r\n--------------------\r\n");
  }
}

}  // namespace
