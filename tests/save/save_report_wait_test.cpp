// A report raised within a save operation waits for the player, who may never answer:
// the process may be killed, or its terminal closed, while the panel shows. Whatever
// waited for the frame's flush must be on the disk by then, since the disk at that
// moment is all that a fresh run finds.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/file_utilities.h"
#include "base/shell_globals.h"
#include "save_manager_fixture.h"

namespace save_test {
namespace {

namespace fs = std::filesystem;

// Keeps what the save files hold when the first report starts to wait.
class DiskAtTheWaitKit : public FlushingReportKit {
 public:
  int ProcessMessages() override {
    if (at_the_wait.empty()) {
      for (const std::string& file : files) {
        std::vector<uint8_t> bytes;
        platform::ReadWholeFile(file, &bytes);
        at_the_wait.push_back(bytes);
      }
    }
    return end_the_game;
  }
  // Non-zero: the player ends the game at the first panel.
  int end_the_game = 0;
  std::vector<std::string> files;
  // Per file; empty for a file that was missing.
  std::vector<std::vector<uint8_t>> at_the_wait;
};

class SaveReportWaitTest : public SaveManagerTest {
 protected:
  void SetUp() override {
    SaveManagerTest::SetUp();
    disk_.files = {SlotFile(1), SlotFile(2)};
    SetErrorReportKitForTest(&disk_);
  }
  // Slot 1 holds 11 and 100 in normal variables 1 and 2, and 55 waits for variable 2.
  void FiftyFiveWaits() {
    VariableStore.SetInt(Normal(1), 11);
    VariableStore.SetInt(Normal(2), 100);
    ASSERT_TRUE(SaveManager.SaveSlot(1, kPrefix));
    SaveManager.WriteSlotNumber(1, Normal(2), 55, kPrefix);
    ASSERT_FALSE(SaveManager.PendingWrites.empty());
  }
  void DamageSlot2() {
    fs::create_directories(folder_ / "Save");
    ASSERT_TRUE(platform::WriteBinaryFile(SlotFile(2), std::string(100, 'x').data(), 100));
  }
  // Its header is checked while the stream reads it: the report comes from within the
  // reader.
  void AnotherGameInSlot2() {
    Game_Settings::SetString(0, "Another Quest");
    ASSERT_TRUE(SaveManager.SaveSlot(2, kPrefix));
    Game_Settings::SetString(0, kGameTitle);
  }

  DiskAtTheWaitKit disk_;
};

TEST_F(SaveReportWaitTest, TheValuesThatWaitAreOnTheDiskBeforeAReportWithinAnOperationWaits) {
  struct Case {
    const char* what;
    std::function<void()> slot2;
    std::function<void()> operation;
  };
  const auto damaged = [this] { DamageSlot2(); };
  const Case cases[] = {
      {"a read sets a damaged slot aside", damaged,
       [] { EXPECT_EQ(SaveManager.ReadSlotNumber(2, Normal(1), kPrefix), 0); }},
      {"a write sets a damaged slot aside", damaged,
       [] { SaveManager.WriteSlotNumber(2, Normal(1), 9, kPrefix); }},
      {"a load into the live game sets a damaged slot aside", damaged,
       [] { EXPECT_FALSE(SaveManager.LoadSlot(2, true, false, kPrefix)); }},
      {"a read sets a save of another game aside", [this] { AnotherGameInSlot2(); },
       [] { EXPECT_EQ(SaveManager.ReadSlotNumber(2, Normal(1), kPrefix), 0); }},
      // Slot 2's own value waits too: its snapshot is the save's, and is left to it.
      {"a save cannot be written", [] {},
       [] {
         SaveManager.WriteSlotNumber(2, Normal(1), 9, kPrefix);
         platform::testing::ClearFileFaults();
         platform::testing::FailFileCall(platform::testing::FileCall::kSync, 1, 1, EIO);
         EXPECT_FALSE(SaveManager.SaveSlot(2, kPrefix));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(folder_ / "Save");
    c.slot2();
    SaveManager = Game_SaveManager();
    disk_.at_the_wait.clear();
    FiftyFiveWaits();
    c.operation();
    EXPECT_EQ(TakeReportedErrorsForTest().size(), 1u);
    ASSERT_EQ(disk_.at_the_wait.size(), 2u);
    EXPECT_TRUE(disk_.at_the_wait[1].empty()) << "slot 2 written, or left in place, while its operation ran";

    // The process ends at the wait, unseen: no flush; a fresh run finds that disk.
    SaveManager = Game_SaveManager();
    platform::testing::ClearFileFaults();
    const std::vector<uint8_t>& slot1 = disk_.at_the_wait[0];
    ASSERT_TRUE(platform::WriteBinaryFile(SlotFile(1), slot1.data(), slot1.size()));
    EXPECT_EQ(SaveManager.ReadSlotNumber(1, Normal(1), kPrefix), 11);
    EXPECT_EQ(SaveManager.ReadSlotNumber(1, Normal(2), kPrefix), 55);
  }
}

// The disk refuses the waiting value too: its failure is told once, inside the first
// report, and the value is dropped as the flush drops a write that failed.
TEST_F(SaveReportWaitTest, AWaitingValueThatCannotBeWrittenAtAReportIsToldOnceAndDropped) {
  FiftyFiveWaits();
  platform::testing::ClearFileFaults();
  platform::testing::FailFileCall(platform::testing::FileCall::kSync, 1, 2, EIO);
  EXPECT_FALSE(SaveManager.SaveSlot(2, kPrefix));
  EXPECT_EQ(TakeReportedErrorsForTest().size(), 2u);
  EXPECT_FALSE(SaveManager.PendingWrites.contains(SlotKey(1)));
  SaveManager.FlushPending();
  EXPECT_TRUE(TakeReportedErrorsForTest().empty());
}

// The frame's own flush: slot 1, which the player made read-only, fails first and its
// report waits; slot 2's value, next in the list, is on the disk by then.
TEST_F(SaveReportWaitTest, AWriteThatFailsInTheFlushLeavesTheRestOfTheListWrittenBeforeItsReportWaits) {
  VariableStore.SetInt(Normal(1), 22);
  VariableStore.SetInt(Normal(2), 200);
  ASSERT_TRUE(SaveManager.SaveSlot(1, kPrefix));
  ASSERT_TRUE(SaveManager.SaveSlot(2, kPrefix));
  ASSERT_EQ(::chmod(SlotFile(1).c_str(), 0444), 0);
  SaveManager.WriteSlotNumber(1, Normal(2), 55, kPrefix);
  SaveManager.WriteSlotNumber(2, Normal(2), 66, kPrefix);
  SaveManager.FlushPending();
  EXPECT_EQ(TakeReportedErrorsForTest().size(), 1u);
  EXPECT_TRUE(SaveManager.PendingWrites.empty());
  ASSERT_EQ(disk_.at_the_wait.size(), 2u);

  // The process ends at the wait, unseen; a fresh run finds that disk.
  SaveManager = Game_SaveManager();
  const std::vector<uint8_t>& slot2 = disk_.at_the_wait[1];
  ASSERT_TRUE(platform::WriteBinaryFile(SlotFile(2), slot2.data(), slot2.size()));
  EXPECT_EQ(SaveManager.ReadSlotNumber(1, Normal(2), kPrefix), 200);
  EXPECT_EQ(SaveManager.ReadSlotNumber(2, Normal(1), kPrefix), 22);
  EXPECT_EQ(SaveManager.ReadSlotNumber(2, Normal(2), kPrefix), 66);
}

// Two writes of the flush fail, and the player ends the game at the first panel: the
// second failure never gets a panel, but it is in the log as the first is.
TEST_F(SaveReportWaitTest, EveryWriteThatFailsInTheFlushIsInTheLogBeforeTheFirstPanelWaits) {
  for (int32_t slot = 1; slot <= 3; ++slot) {
    VariableStore.SetInt(Normal(1), slot * 100);
    ASSERT_TRUE(SaveManager.SaveSlot(slot, kPrefix));
  }
  ASSERT_EQ(::chmod(SlotFile(1).c_str(), 0444), 0);
  ASSERT_EQ(::chmod(SlotFile(3).c_str(), 0444), 0);
  for (int32_t slot = 1; slot <= 3; ++slot) SaveManager.WriteSlotNumber(slot, Normal(1), slot * 11, kPrefix);
  disk_.files = {folder_ / kErrorLogFileName};
  disk_.end_the_game = 1;
  SaveManager.FlushPending();
  EXPECT_EQ(Screen.SceneState, -1);
  EXPECT_EQ(TakeReportedErrorsForTest().size(), 2u);
  ASSERT_EQ(disk_.at_the_wait.size(), 1u);
  const std::string log(disk_.at_the_wait[0].begin(), disk_.at_the_wait[0].end());
  for (const char* failed : {"Save/SaveData01.sav", "Save/SaveData03.sav"}) {
    EXPECT_NE(log.find(std::string(failed) + "\r\n"), std::string::npos) << failed << " not in\n" << log;
  }
  EXPECT_EQ(log.find("SaveData02"), std::string::npos) << log;
  // Nothing more is logged after the panel: each failure is there once.
  EXPECT_EQ(folder_.Read(kErrorLogFileName), log);
}

// Where no panel may show, a failed write is still told: the flush of the game's end
// logs it and says it on standard error, with no panel even where the scene state would
// let one show (the window's close leaves it as it was); a flush while a return to the
// title is pending logs it alone, since the game goes on.
TEST_F(SaveReportWaitTest, AWriteThatFailsWhereNoPanelMayShowIsLoggedAndOnStandardErrorAsTheGameEnds) {
  struct Case {
    const char* what;
    int32_t scene_state;
    bool game_ends;
  };
  const Case cases[] = {{"the flush of the game's end", 1, true},
                        {"a return to the title pending", 0, false}};
  const std::string failure =
      Localize("エラー：セーブデータが保存できませんでした、ファイルのアクセス権限を確認してください");
  ASSERT_TRUE(SaveManager.SaveSlot(1, kPrefix));
  ASSERT_EQ(::chmod(SlotFile(1).c_str(), 0444), 0);
  // The reports show the file from the game folder on.
  GameFolder = GetExeFolderUtf8();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    platform::DeleteFile(folder_ / kErrorLogFileName);
    SaveManager.WriteSlotNumber(1, Normal(1), 55, kPrefix);
    Screen.SceneState = c.scene_state;
    testing::internal::CaptureStderr();
    if (c.game_ends) {
      SaveManager.FlushPendingAsTheGameEnds();
    } else {
      SaveManager.FlushPending();
    }
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(disk_.at_the_wait.empty()) << "a panel waited";
    EXPECT_EQ(folder_.Read(kErrorLogFileName),
              failure + "\r\nSave/SaveData01.sav\r\n\r\n--------------------\r\n");
    EXPECT_EQ(said, c.game_ends ? "Game: Save/SaveData01.sav: " + failure + "\n" : "");
    EXPECT_TRUE(SaveManager.PendingWrites.empty());
  }
  GameFolder.clear();
}

}  // namespace
}  // namespace save_test
