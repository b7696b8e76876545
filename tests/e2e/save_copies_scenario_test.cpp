// A copy of a save named by letter case alone comes and goes while the program runs, as
// a player's backup of the Save folder or a file copied in does. The game reads the slot
// as a save menu would, the copy comes, the game saves into the slot, the copy goes, and
// the game writes one more value into the slot: the file keeps both the save and that
// value. The game marks each step by a file of its own and waits for the test's answer,
// so that the test acts between two frames of the running program.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "save_readback.h"
#include "scenario.h"
#include "scripted_game.h"
#include "support/common_event_writer.h"
#include "support/demo_game_writer.h"
#include "support/demo_save_writer.h"

namespace {

namespace fs = std::filesystem;
using e2e::Mark;
using e2e::Nv;
using e2e::RunningGame;
using e2e::Sv;
using e2e::WaitForFile;
using testsupport::Command;
using testsupport::StoredCommand;

constexpr int32_t kSave = 0;
// The demo's slot 1 holds normal variable 40; the game saves 33 there and then writes
// 55 into variable 41 of the slot.
constexpr int32_t kSavedVariable = testsupport::kDemoSaveVariable, kWrittenVariable = kSavedVariable + 1;
constexpr int32_t kSavedValue = 33, kWrittenValue = 55;
constexpr int32_t kRunning = 50;

// The game's steps on `slot`; with `read_copy`, before its last write, it reads a value
// through the name of the copy, which sets a damaged copy aside.
testsupport::StoredCommonEvent Steps(int32_t slot, const std::string& read_copy) {
  testsupport::StoredCommonEvent e;
  e.name = "Save beside a copy";
  e.start_byte = 0x21;  // automatic while normal variable 50 is 0
  e.condition_variable = Nv(kRunning);
  std::vector<StoredCommand> c = {Command({121, Nv(kRunning), 1, 0, 0}),
                                  Command({221, Nv(10), slot, Nv(kSavedVariable)})};
  const auto add = [&c](const std::vector<StoredCommand>& more) {
    c.insert(c.end(), more.begin(), more.end());
  };
  add(Mark("Sync/menu.txt", "\\v[10]"));
  add(WaitForFile("Sync/copied.txt"));
  add({Command({121, Nv(kSavedVariable), kSavedValue, 0, 0}), Command({220, kSave, slot})});
  add(Mark("Sync/saved.txt", "saved"));
  add(WaitForFile("Sync/removed.txt"));
  if (!read_copy.empty()) {
    add({Command({122, Sv(2), 0, 0}, 0, {read_copy}), Command({221, Nv(11), Sv(2), Nv(kSavedVariable)})});
  }
  add({Command({121, Nv(kWrittenVariable), kWrittenValue, 0, 0}),
       Command({222, Nv(kWrittenVariable), slot, Nv(kWrittenVariable)}), Command({180, 2}), Command({175}),
       Command({0})});
  e.commands = c;
  return e;
}

struct CopyCase {
  const char* what;
  int32_t slot;
  std::function<void(const e2e::Scenario&)> comes, goes;
  // The name the game reads the copy by, which sets a damaged one aside.
  std::string read_copy;
};

void CopyFolder(const e2e::Scenario& game) {
  fs::copy(game.Path("Save"), game.Path("save"), fs::copy_options::recursive);
}
void RemoveFolderCopy(const e2e::Scenario& game) { fs::remove_all(game.Path("save")); }

TEST(SaveCopiesScenario, TheGamesSaveAndLaterValueStayWhileACopyNamedByCaseComesAndGoes) {
  const CopyCase cases[] = {
      {"a copy of the file", 1,
       [](const e2e::Scenario& g) {
         fs::copy_file(g.Path("Save/SaveData01.sav"), g.Path("Save/savedata01.sav"));
       },
       [](const e2e::Scenario& g) { fs::remove(g.Path("Save/savedata01.sav")); }, ""},
      {"a backup of the folder", 1, CopyFolder, RemoveFolderCopy, ""},
      {"a backup of the folder, the slot missing when the menu read it", 3, CopyFolder, RemoveFolderCopy, ""},
      {"a damaged copy that the game sets aside", 1,
       [](const e2e::Scenario& g) { g.Write("Save/savedata01.sav", std::string(100, 'x')); },
       [](const e2e::Scenario&) {}, "Save/savedata01.sav"},
  };
  for (const CopyCase& c : cases) {
    SCOPED_TRACE(c.what);
    e2e::Scenario game(std::to_string(&c - cases));
    if (!game.HasProgram()) GTEST_SKIP() << "GAME_BINARY_DIR not set";
    // The demo without its title, with its save in slot 1.
    ASSERT_TRUE(testsupport::WriteDemoGame(game.Folder()));
    const std::vector<uint8_t> events = testsupport::CommonEventFile({Steps(c.slot, c.read_copy)});
    game.Write("Data/BasicData/CommonEvent.dat", std::string(events.begin(), events.end()));
    // The decide key held acknowledges the report of a damaged copy.
    game.Write("input.txt", "1 key 44 down\n");
    const std::string slot_file = "Save/SaveData0" + std::to_string(c.slot) + ".sav";
    RunningGame run(game);
    ASSERT_TRUE(run.WaitUntil([&] { return game.Exists("Sync/menu.txt"); })) << game.Read("log.txt");
    EXPECT_EQ(game.Read("Sync/menu.txt"), c.slot == 1 ? std::to_string(testsupport::kDemoSaveValue) : "0");
    c.comes(game);
    game.Write("Sync/copied.txt", "");
    ASSERT_TRUE(run.WaitUntil([&] { return game.Exists("Sync/saved.txt"); })) << game.Read("log.txt");
    c.goes(game);
    game.Write("Sync/removed.txt", "");
    ASSERT_EQ(run.Wait(), 0) << game.Read("log.txt");

    const std::unique_ptr<Game_SaveState> save = e2e::ReadSaveFile(game.Folder(), slot_file);
    ASSERT_NE(save, nullptr);
    EXPECT_EQ(save->Variables.GetInt(Nv(kSavedVariable), 0, &save->Database), kSavedValue);
    EXPECT_EQ(save->Variables.GetInt(Nv(kWrittenVariable), 0, &save->Database), kWrittenValue);
    EXPECT_FALSE(game.Exists("save"));
    if (!c.read_copy.empty()) {
      EXPECT_TRUE(game.Exists(c.read_copy + ".broken"));
    }
  }
}

}  // namespace
