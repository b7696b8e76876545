// Saves while the folders around them change from outside, or through the game's own
// file commands, at awkward moments: in the middle of a write, within a frame, a folder
// replaced by another, a link to nothing named like a save. Whatever the moment, a read
// answers with what the file holds and a write never puts another file's values or a
// fresh game over a save.

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <utility>

#include "save_manager_fixture.h"

namespace save_test {
namespace {

namespace fs = std::filesystem;
using platform::testing::SafeWriteStep;

class SaveOutsideChangesTest : public SaveManagerTest {
 protected:
  // Slot 1 holds 11 and slot 2 holds 22 in normal variable 1, read once.
  void SaveTwoSlots() {
    VariableStore.SetInt(Normal(1), 11);
    ASSERT_TRUE(SaveManager.SaveSlot(1, kPrefix));
    VariableStore.SetInt(Normal(1), 22);
    ASSERT_TRUE(SaveManager.SaveSlot(2, kPrefix));
    SaveManager = Game_SaveManager();
    EXPECT_EQ(SaveManager.ReadSlotNumber(1, Normal(1), kPrefix), 11);
    EXPECT_EQ(SaveManager.ReadSlotNumber(2, Normal(1), kPrefix), 22);
    SaveManager.FlushPending();
  }
  // Runs `change` once, when a safe write of the game reaches its sync.
  void ChangeDuringTheNextWrite(std::function<void()> change) {
    change_ = std::move(change);
    platform::testing::SetSafeWriteStepHook([this](SafeWriteStep step) {
      if (step == SafeWriteStep::kBeforeSync && change_) std::exchange(change_, nullptr)();
    });
  }
  void TearDown() override {
    platform::testing::SetSafeWriteStepHook(nullptr);
    SaveManagerTest::TearDown();
  }
  std::function<void()> change_;
  // What the files hold, read afresh.
  void ExpectFile(int32_t slot, int32_t first, int32_t second) {
    SaveManager = Game_SaveManager();
    SCOPED_TRACE("slot " + std::to_string(slot));
    EXPECT_EQ(SaveManager.ReadSlotNumber(slot, Normal(1), kPrefix), first);
    EXPECT_EQ(SaveManager.ReadSlotNumber(slot, Normal(2), kPrefix), second);
  }
};

// A backup of the Save folder lands while the game writes its save: the save, a read of
// it while the backup stays and a value written then all reach the file.
TEST_F(SaveOutsideChangesTest, ABackupLandingWhileTheGameSavesTakesNothingFromTheSave) {
  SaveTwoSlots();
  ChangeDuringTheNextWrite([&] { fs::copy(folder_ / "Save", folder_ / "save", fs::copy_options::recursive); });
  VariableStore.SetInt(Normal(1), 33);
  ASSERT_TRUE(SaveManager.SaveSlot(1, kPrefix));
  SaveManager.FlushPending();
  EXPECT_EQ(SaveManager.ReadSlotNumber(1, Normal(1), kPrefix), 33);
  SaveManager.WriteSlotNumber(1, Normal(2), 55, kPrefix);
  SaveManager.FlushPending();
  fs::remove_all(folder_ / "save");
  ExpectFile(1, 33, 55);
}

// A flush writes two slots; a copy of the second, named by case alone, lands while the
// first is written. Both slots keep their saves and their values.
TEST_F(SaveOutsideChangesTest, ACopyLandingDuringAFlushLeavesEveryWaitingWriteItsFile) {
  SaveTwoSlots();
  SaveManager.WriteSlotNumber(1, Normal(2), 101, kPrefix);
  SaveManager.WriteSlotNumber(2, Normal(2), 202, kPrefix);
  ChangeDuringTheNextWrite([&] { fs::copy_file(folder_ / "Save/SaveData02.sav", folder_ / "Save/savedata02.sav"); });
  SaveManager.FlushPending();
  fs::remove(folder_ / "Save/savedata02.sav");
  ExpectFile(1, 11, 101);
  ExpectFile(2, 22, 202);
}

// Within one frame: the game copies slot 1 over slot 2 with its own file command, or a
// copy named by case lands from outside a moment before the game reads through its
// exact name. The next read answers with the file as it is now, and a value written
// then joins that file.
TEST_F(SaveOutsideChangesTest, AChangeWithinAFrameIsSeenByTheNextRead) {
  SaveTwoSlots();
  ASSERT_TRUE(platform::CopyFile(SlotFile(1), SlotFile(2)));
  EXPECT_EQ(SaveManager.ReadSlotNumber(2, Normal(1), kPrefix), 11);
  SaveManager.WriteSlotNumber(2, Normal(2), 77, kPrefix);
  SaveManager.FlushPending();
  ExpectFile(2, 11, 77);

  SaveTwoSlots();
  fs::copy_file(folder_ / "Save/SaveData02.sav", folder_ / "Save/savedata01.sav");
  // The listings take in changes from outside within a millisecond.
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(SaveManager.ReadSlotNumber(0, Normal(1), "Save/savedata01.sav"), 22);
  SaveManager.WriteSlotNumber(0, Normal(2), 5, "Save/savedata01.sav");
  SaveManager.FlushPending();
  ExpectFile(1, 11, 0);
  SaveManager = Game_SaveManager();
  EXPECT_EQ(SaveManager.ReadSlotNumber(0, Normal(1), "Save/savedata01.sav"), 22);
  EXPECT_EQ(SaveManager.ReadSlotNumber(0, Normal(2), "Save/savedata01.sav"), 5);
}

// The folder of a save moves away and another takes its place, holding two files that
// fold alike, while the old folder still changes: the new folder is read afresh, so the
// two files keep values of their own.
TEST_F(SaveOutsideChangesTest, AFolderReplacedByAnotherIsReadAfresh) {
  const std::string sub = "Save/Sub/";
  VariableStore.SetInt(Normal(1), 44);
  ASSERT_TRUE(SaveManager.SaveSlot(0, "A.sav"));
  VariableStore.SetInt(Normal(1), 66);
  ASSERT_TRUE(SaveManager.SaveSlot(0, "B.sav"));
  VariableStore.SetInt(Normal(1), 11);
  ASSERT_TRUE(SaveManager.SaveSlot(0, sub + "Sys.sav"));
  SaveManager = Game_SaveManager();
  EXPECT_EQ(SaveManager.ReadSlotNumber(0, Normal(1), sub + "Sys.sav"), 11);
  SaveManager.FlushPending();

  fs::rename(folder_ / "Save", folder_ / "Old");
  fs::create_directories(folder_ / "Save/Sub");
  fs::copy_file(folder_ / "A.sav", folder_ / "Save/Sub/Sys.sav");
  fs::copy_file(folder_ / "B.sav", folder_ / "Save/Sub/sys.sav");
  folder_.Write("Old/Sub/noise", "x");
  SaveManager.FlushPending();
  EXPECT_EQ(SaveManager.ReadSlotNumber(0, Normal(1), sub + "Sys.sav"), 44);
  EXPECT_EQ(SaveManager.ReadSlotNumber(0, Normal(1), sub + "sys.sav"), 66);
  SaveManager.WriteSlotNumber(0, Normal(2), 5, sub + "sys.sav");
  SaveManager.FlushPending();
  SaveManager = Game_SaveManager();
  EXPECT_EQ(SaveManager.ReadSlotNumber(0, Normal(1), sub + "Sys.sav"), 44);
  EXPECT_EQ(SaveManager.ReadSlotNumber(0, Normal(2), sub + "Sys.sav"), 0);
  EXPECT_EQ(SaveManager.ReadSlotNumber(0, Normal(1), sub + "sys.sav"), 66);
  EXPECT_EQ(SaveManager.ReadSlotNumber(0, Normal(2), sub + "sys.sav"), 5);
}

// A value waits for the flush while the file it was written into is renamed or removed
// from outside, or the game's own copy command puts another save in its place, within
// the frame. The name then reaches another file (the other of two that fold alike, or
// the copy): the value is dropped, never written over that file with the values of the
// file it was made on.
TEST_F(SaveOutsideChangesTest, AWaitingValueNeverGoesOverAnotherFileItsNameNowReaches) {
  const auto put_pair = [&] {
    VariableStore.SetInt(Normal(1), 11);
    ASSERT_TRUE(SaveManager.SaveSlot(0, "Save/Sys.sav"));
    VariableStore.SetInt(Normal(1), 22);
    ASSERT_TRUE(SaveManager.SaveSlot(0, "Save/Made.sav"));
    fs::rename(folder_ / "Save/Made.sav", folder_ / "Save/sys.sav");
    SaveManager = Game_SaveManager();
  };
  const auto file = [&](const std::string& name, int32_t n) {
    SaveManager = Game_SaveManager();
    return SaveManager.ReadSlotNumber(0, Normal(n), name);
  };
  // sys.sav renamed to a spelling that sorts after Sys.sav: its name now opens Sys.sav.
  put_pair();
  EXPECT_EQ(SaveManager.ReadSlotNumber(0, Normal(1), "Save/Sys.sav"), 11);
  SaveManager.WriteSlotNumber(0, Normal(2), 200, "Save/sys.sav");
  fs::rename(folder_ / "Save/sys.sav", folder_ / "Save/sYs.sav");
  SaveManager.FlushPending();
  EXPECT_EQ(file("Save/Sys.sav", 1), 11);
  EXPECT_EQ(file("Save/Sys.sav", 2), 0);
  EXPECT_EQ(file("Save/sYs.sav", 1), 22);
  fs::remove_all(folder_ / "Save");

  // Both wait, and Sys.sav is removed: sys.sav keeps its own values.
  put_pair();
  SaveManager.WriteSlotNumber(0, Normal(2), 100, "Save/Sys.sav");
  SaveManager.WriteSlotNumber(0, Normal(2), 200, "Save/sys.sav");
  fs::remove(folder_ / "Save/Sys.sav");
  SaveManager.FlushPending();
  EXPECT_EQ(file("Save/sys.sav", 1), 22);
  EXPECT_EQ(file("Save/sys.sav", 2), 200);

  // The game writes a value into slot 2, then copies slot 1 over it: slot 2 is the copy.
  SaveTwoSlots();
  SaveManager.WriteSlotNumber(2, Normal(2), 77, kPrefix);
  ASSERT_TRUE(platform::CopyFile(SlotFile(1), SlotFile(2)));
  SaveManager.FlushPending();
  ExpectFile(2, 11, 0);
  EXPECT_TRUE(TakeReportedErrorsForTest().empty());
}

// A flush writes two slots and the first write fails, its report made while a copy of
// the second named by case has landed: the second is still written with its own save
// and value.
TEST_F(SaveOutsideChangesTest, AFailedWriteInAFlushLeavesTheOthersTheirFiles) {
  SaveTwoSlots();
  SaveManager.WriteSlotNumber(1, Normal(2), 101, kPrefix);
  SaveManager.WriteSlotNumber(2, Normal(2), 202, kPrefix);
  ChangeDuringTheNextWrite([&] {
    fs::copy_file(folder_ / "Save/SaveData02.sav", folder_ / "Save/savedata02.sav");
    platform::testing::FailFileCall(platform::testing::FileCall::kSync, 1, 1, EIO);
  });
  platform::testing::ClearFileFaults();
  SaveManager.FlushPending();
  EXPECT_EQ(TakeReportedErrorsForTest().size(), 1u);
  fs::remove(folder_ / "Save/savedata02.sav");
  ExpectFile(1, 11, 0);
  ExpectFile(2, 22, 202);
}

// A link to nothing named like a save by case alone opens nothing: both spellings reach
// the save, and the values written through each in one frame all reach it.
// (whether it sorts before the save or after it): both spellings reach the save, and
// the values written through each in one frame all reach it; nothing is made through
// the link.
TEST_F(SaveOutsideChangesTest, ALinkToNothingBesideASaveIsNoFileOfItsOwn) {
  for (const char* link : {"Save/savedata01.sav", "Save/SAVEDATA01.sav"}) {
    SCOPED_TRACE(link);
    fs::remove_all(folder_ / "Save");
    VariableStore.SetInt(Normal(1), 11);
    ASSERT_TRUE(SaveManager.SaveSlot(1, kPrefix));
    fs::create_symlink(folder_ / "nowhere", folder_ / link);
    SaveManager = Game_SaveManager();
    SaveManager.WriteSlotNumber(0, Normal(2), 2, "Save/SaveData01.sav");
    SaveManager.WriteSlotNumber(0, Normal(3), 3, "save/savedata01.SAV");
    SaveManager.FlushPending();
    ExpectFile(1, 11, 2);
    EXPECT_EQ(SaveManager.ReadSlotNumber(1, Normal(3), kPrefix), 3);
    EXPECT_FALSE(fs::exists(folder_ / "nowhere"));
  }
}

}  // namespace
}  // namespace save_test
