// A game folder is something a player downloads and unpacks, and it can hold symbolic
// links. On the real program, run as an ordinary player, no write of the game follows
// one out of the folder: the copy command's temporary, the settings file and the save's
// temporary in a Save folder the player may not change. What the game writes beside such
// a link still lands where the folder allows it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "scenario.h"
#include "scripted_game.h"
#include "support/common_event_writer.h"
#include "support/demo_game_writer.h"
#include "support/demo_save_writer.h"
#include "support/ordinary_user.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using e2e::Nv;
using testsupport::Command;
using testsupport::StoredCommand;

constexpr const char* kOutsideBytes = "the player's own file";
constexpr int32_t kRunning = 50;
constexpr int32_t kSlot = 1;
constexpr int kFrames = 120;

// The game's one automatic event: `commands`, then the game ends.
void WriteEvent(const e2e::Scenario& game, std::vector<StoredCommand> commands) {
  testsupport::StoredCommonEvent e;
  e.name = "Writes beside links";
  e.start_byte = 0x21;  // automatic while normal variable 50 is 0
  e.condition_variable = Nv(kRunning);
  commands.insert(commands.begin(), Command({121, Nv(kRunning), 1, 0, 0}));
  commands.push_back(Command({175}));
  commands.push_back(Command({0}));
  e.commands = commands;
  const std::vector<uint8_t> events = testsupport::CommonEventFile({e});
  game.Write("Data/BasicData/CommonEvent.dat", std::string(events.begin(), events.end()));
}

// A link at `name` in the game folder to `outside`, by its absolute path or relative to
// the link's own folder, climbing to the root as a link shipped at a guessed depth does.
void LinkOut(const e2e::Scenario& game, const std::string& name, const std::string& outside, bool absolute) {
  const fs::path link = game.Path(name);
  std::string target = outside;
  if (!absolute) {
    target = outside.substr(1);
    for (const fs::path& element : link.parent_path().relative_path()) {
      if (!element.empty()) target = "../" + target;
    }
  }
  fs::create_symlink(target, link);
}

struct LinkCase {
  const char* what;
  const char* link;  // where the game ships the link
  std::vector<StoredCommand> commands;
  const char* fixed_folder;  // a folder unpacked read-only (0555), or nullptr
  // What the run must leave in the game folder beside the link.
  std::function<void(const e2e::Scenario&, const std::string& save_before)> expect;
};

TEST(ShippedLinksScenario, NoWriteLeavesTheGameFolderThroughALinkItShips) {
  std::string why;
  const LinkCase cases[] = {
      {"the copy command's temporary",
       "Data/.copy.txt.copy-tmp",
       {Command({10001, 18}, 0, {"Data/payload.txt>>Data/copy.txt"})},
       nullptr,
       [](const e2e::Scenario& game, const std::string&) {
         // The copy is made, a file of its own.
         EXPECT_FALSE(fs::is_symlink(game.Path("Data/copy.txt")));
         game.ExpectFileText("Data/copy.txt", "payload");
         EXPECT_FALSE(fs::exists(fs::symlink_status(game.Path("Data/.copy.txt.copy-tmp"))));
       }},
      {"the settings file",
       "Game.ini",
       {},
       nullptr,
       [](const e2e::Scenario& game, const std::string&) {
         // The player's settings are kept, in a file of their own.
         EXPECT_FALSE(fs::is_symlink(game.Path("Game.ini")));
         EXPECT_NE(game.Read("Game.ini").find("WindowModeFlag=1\r\n"), std::string::npos)
             << game.Read("Game.ini");
       }},
      {"the save's temporary, in a Save folder the player may not change",
       "Save/SaveData01.sav.tmp",
       {Command({220, 0, kSlot})},
       "Save",
       [](const e2e::Scenario& game, const std::string& save_before) {
         // The save cannot be made there: the player is told, and the old save stays.
         EXPECT_TRUE(game.Read(testsupport::kDemoSaveFile) == save_before) << "the old save changed";
         EXPECT_NE(game.Read("Game_ErrorLog.txt").find("SaveData01.sav"), std::string::npos)
             << game.Read("Game_ErrorLog.txt");
         EXPECT_TRUE(fs::is_symlink(game.Path("Save/SaveData01.sav.tmp")));
       }},
      {"the save's temporary, in a Save folder the player may change",
       "Save/SaveData01.sav.tmp",
       {Command({220, 0, kSlot})},
       nullptr,
       [](const e2e::Scenario& game, const std::string& save_before) {
         EXPECT_NE(game.Read(testsupport::kDemoSaveFile), save_before);
         EXPECT_FALSE(fs::exists(fs::symlink_status(game.Path("Save/SaveData01.sav.tmp"))));
         game.ExpectNoFile("Game_ErrorLog.txt");
       }},
  };
  for (const LinkCase& c : cases) {
    for (const bool absolute : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (absolute ? ", absolute link" : ", relative link"));
      e2e::Scenario game(std::to_string(&c - cases) + (absolute ? ".absolute" : ".relative"),
                         e2e::RunsAs::kOrdinaryUser);
      if (!game.HasProgram()) GTEST_SKIP() << "GAME_BINARY_DIR not set";
      if (!game.OrdinaryUserCanRun(&why)) GTEST_SKIP() << why;
      ASSERT_TRUE(testsupport::WriteDemoGame(game.Folder()));
      WriteEvent(game, c.commands);
      game.Write("Data/payload.txt", "payload");
      test_support::TempFolder outside;
      outside.Write("victim", kOutsideBytes);
      test_support::GiveToOrdinaryUser(outside.path());
      LinkOut(game, c.link, outside / "victim", absolute);
      const std::string save_before = game.Read(testsupport::kDemoSaveFile);
      if (c.fixed_folder != nullptr) {
        ASSERT_EQ(::chmod(game.Path(c.fixed_folder).c_str(), 0555), 0);
      }
      // The decide key held acknowledges a report.
      const e2e::RunResult result = game.Run(kFrames, {"1 key 44 down"}, 0);
      if (c.fixed_folder != nullptr) ::chmod(game.Path(c.fixed_folder).c_str(), 0755);
      game.ExpectExited(result, 0);
      const std::string outside_bytes = outside.Read("victim");
      EXPECT_TRUE(outside_bytes == kOutsideBytes)
          << "the file outside the game folder was written: it holds " << outside_bytes.size() << " bytes";
      c.expect(game, save_before);
    }
  }
}

// How often `text` holds `part`.
size_t Count(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
  return count;
}

// A player who keeps Game.ini as a link to a settings file elsewhere: the game never
// writes through it, so that file stays as it was; a file of its own takes the link's
// place, with the player's settings, and the player is told once, on standard error and
// in the error log. Where the game folder may not be changed the link stays, and no
// replacement is claimed.
TEST(ShippedLinksScenario, APlayersSettingsLinkIsNeverWrittenThroughAndItsReplacementIsSaidOnce) {
  std::string why;
  const std::string settings = "WindowModeFlag=1\r\nSEandBGM=2\r\n";
  const std::string said = "Game.ini was a link to ";
  for (const bool fixed_folder : {false, true}) {
    SCOPED_TRACE(fixed_folder ? "a game folder the player may not change"
                              : "a game folder the player may change");
    e2e::Scenario game(fixed_folder ? "fixed" : "open", e2e::RunsAs::kOrdinaryUser);
    if (!game.HasProgram()) GTEST_SKIP() << "GAME_BINARY_DIR not set";
    if (!game.OrdinaryUserCanRun(&why)) GTEST_SKIP() << why;
    ASSERT_TRUE(testsupport::WriteDemoGame(game.Folder()));
    WriteEvent(game, {});
    test_support::TempFolder outside;
    outside.Write("settings.ini", settings);
    test_support::GiveToOrdinaryUser(outside.path());
    LinkOut(game, "Game.ini", outside / "settings.ini", true);
    // What the run writes beside the game, made beforehand where it cannot be made then.
    for (const char* file : {"log.txt", "peaks.txt", "debug_text.txt"}) game.Write(file, "");
    if (fixed_folder) {
      ASSERT_EQ(::chmod(game.Folder().c_str(), 0555), 0);
    }
    const e2e::RunResult result = game.Run(kFrames, {}, 0);
    if (fixed_folder) ::chmod(game.Folder().c_str(), 0755);
    game.ExpectExited(result, 0);
    EXPECT_EQ(outside.Read("settings.ini"), settings);
    const std::string output = game.Read("log.txt");
    const std::string error_log = game.Read("Game_ErrorLog.txt");
    if (fixed_folder) {
      EXPECT_TRUE(fs::is_symlink(game.Path("Game.ini")));
      EXPECT_EQ(Count(output, said), 0u) << output;
      continue;
    }
    EXPECT_FALSE(fs::is_symlink(game.Path("Game.ini")));
    EXPECT_NE(game.Read("Game.ini").find("\r\nSEandBGM=2"), std::string::npos) << game.Read("Game.ini");
    EXPECT_EQ(Count(output, said + outside / "settings.ini"), 1u) << output;
    // Start-up empties the log after the first write of the file: the note comes after.
    EXPECT_EQ(Count(error_log, said + outside / "settings.ini"), 1u) << error_log;
  }
}

}  // namespace
