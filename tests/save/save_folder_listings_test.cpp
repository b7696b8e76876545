// What a frame of save reads costs in folder listings, and what it sees, where the
// system gives no change notices (the user's watches used up) as well as where it does:
// a settled folder is never read again, a changing one at most once a frame, the game's
// own save for a moment only, one whose times a tool sets not at all; a change from
// outside is seen in the next frame, also where the folder's or the file's time is put
// back; many folders in use stay kept, and a save rewritten in place through another
// of its names, however old that name, is read afresh.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "save_manager_fixture.h"

namespace save_test {
namespace {

namespace fs = std::filesystem;

constexpr int kSlots = 20;

class SaveFolderListingsTest : public SaveManagerTest {
 protected:
  void TearDown() override {
    platform::testing::RefuseChangeNotices(false);
    platform::testing::SetFolderReadHook(nullptr);
    SaveManagerTest::TearDown();
  }
  void CountFolderReads() {
    platform::testing::SetFolderReadHook([this](const std::string& folder) { ++reads_[folder]; });
  }
  // Everything in the game folder changed an hour ago, as folders nothing writes into.
  void Settle() {
    const auto then = fs::file_time_type::clock::now() - std::chrono::hours(1);
    for (const auto& entry : fs::recursive_directory_iterator(folder_.path()))
      fs::last_write_time(entry, then);
    fs::last_write_time(folder_.path(), then);
  }
  // Bytes of a save whose normal variable 1 holds `value`, written aside.
  std::string SaveBytes(int32_t value) {
    VariableStore.SetInt(Normal(1), value);
    EXPECT_TRUE(SaveManager.SaveSlot(0, "scratch.sav"));
    const std::string bytes = folder_.Read("scratch.sav");
    fs::remove(folder_ / "scratch.sav");
    return bytes;
  }
  // A frame of a save menu: value 1 of every slot (each odd slot saved with 11 times its
  // number, slot 1 with `first`), then the frame's flush.
  void ReadMenu(int32_t first) {
    for (int slot = 1; slot <= kSlots; ++slot) {
      SCOPED_TRACE("slot " + std::to_string(slot));
      const int32_t saved = slot == 1 ? first : slot % 2 == 1 ? slot * 11 : 0;
      EXPECT_EQ(SaveManager.ReadSlotNumber(slot, Normal(1), kPrefix), saved);
    }
    SaveManager.FlushPending();
  }
  std::map<std::string, int> reads_;
};

// A save menu of 20 slots, half saved, without notices. Settled folders are read in the
// first frame and never again; a Save folder that something writes into between frames
// (a screenshot, and a slot rewritten from outside) is read at most once a frame, and
// every frame's reads answer with what the files hold.
TEST_F(SaveFolderListingsTest, WithoutNoticesAFolderIsListedAtMostOnceAFrameAndASettledOneNever) {
  for (const bool busy : {false, true}) {
    SCOPED_TRACE(busy ? "busy" : "settled");
    fs::remove_all(folder_ / "Save");
    for (int slot = 1; slot <= kSlots; slot += 2) {
      VariableStore.SetInt(Normal(1), slot * 11);
      ASSERT_TRUE(SaveManager.SaveSlot(slot, kPrefix));
    }
    const std::string slot1_later = SaveBytes(12);
    Settle();
    platform::testing::RefuseChangeNotices(true);
    SaveManager = Game_SaveManager();
    CountFolderReads();
    for (int frame = 0; frame < 3; ++frame) {
      SCOPED_TRACE("frame " + std::to_string(frame));
      reads_.clear();
      ReadMenu(frame == 2 && busy ? 12 : 11);
      for (const auto& [folder, count] : reads_) {
        SCOPED_TRACE(folder);
        // The first frame opens every file once, which may read the Save folder for each
        // empty slot; the keys read it once more.
        const int most = frame == 0 ? (folder == folder_ / "Save" ? kSlots / 2 + 1 : 1) : busy ? 1 : 0;
        EXPECT_LE(count, most);
      }
      if (busy) {
        folder_.Write("Save/shot" + std::to_string(frame) + ".png", "beside the saves");
        if (frame == 1) folder_.Write("Save/SaveData01.sav", slot1_later);
      }
    }
    platform::testing::SetFolderReadHook(nullptr);
    platform::testing::RefuseChangeNotices(false);
  }
  EXPECT_TRUE(TakeReportedErrorsForTest().empty());
}

// Without notices, each change from outside to a save or beside it is seen by the reads
// of the next frame, in a folder that had settled and in one that had just changed.
TEST_F(SaveFolderListingsTest, WithoutNoticesAChangeFromOutsideIsSeenInTheNextFrame) {
  const std::string save = folder_ / "Save/SaveData01.sav";
  const std::pair<const char*, std::function<void(const std::string& other)>> changes[] = {
      {"a copy named by case lands",
       [&](const std::string& other) { folder_.Write("Save/savedata01.sav", other); }},
      {"another save renamed over it",
       [&](const std::string& other) {
         folder_.Write("Save/other", other);
         fs::rename(folder_ / "Save/other", save);
       }},
      {"rewritten in place", [&](const std::string& other) { folder_.Write("Save/SaveData01.sav", other); }},
  };
  for (const bool settled : {true, false}) {
    for (const auto& [change, make] : changes) {
      SCOPED_TRACE(std::string(change) + (settled ? ", settled" : ", just changed"));
      fs::remove_all(folder_ / "Save");
      const std::string other = SaveBytes(22);
      VariableStore.SetInt(Normal(1), 11);
      ASSERT_TRUE(SaveManager.SaveSlot(1, kPrefix));
      if (settled) Settle();
      platform::testing::RefuseChangeNotices(true);
      SaveManager = Game_SaveManager();
      EXPECT_EQ(SaveManager.ReadSlotNumber(0, Normal(1), "Save/savedata01.sav"), 11);
      SaveManager.FlushPending();
      const auto save_time = fs::last_write_time(save);
      make(other);
      // A change within the same step of file times as the save itself.
      if (fs::exists(save) && std::string(change) == "rewritten in place") {
        fs::last_write_time(save, save_time + std::chrono::seconds(1));
      }
      SaveManager.FlushPending();
      EXPECT_EQ(SaveManager.ReadSlotNumber(0, Normal(1), "Save/savedata01.sav"), 22);
      platform::testing::RefuseChangeNotices(false);
    }
  }
}

// A folder read while it had just changed may miss a change made within the same step
// of file times, which leaves its stamp as it was: without notices it is read again at
// each frame until it has settled.
TEST_F(SaveFolderListingsTest, WithoutNoticesAFolderThatJustChangedIsReadAgainThoughItsStampStays) {
  VariableStore.SetInt(Normal(1), 11);
  ASSERT_TRUE(SaveManager.SaveSlot(1, kPrefix));
  const std::string other = SaveBytes(22);
  platform::testing::RefuseChangeNotices(true);
  SaveManager = Game_SaveManager();
  EXPECT_EQ(SaveManager.ReadSlotNumber(0, Normal(1), "Save/savedata01.sav"), 11);
  SaveManager.FlushPending();
  const auto stamp = fs::last_write_time(folder_ / "Save");
  folder_.Write("Save/savedata01.sav", other);
  fs::last_write_time(folder_ / "Save", stamp);
  SaveManager.FlushPending();
  EXPECT_EQ(SaveManager.ReadSlotNumber(0, Normal(1), "Save/savedata01.sav"), 22);
}

// Without notices, the game's own save changes its Save folder, which is read again
// until its new time has settled: by the step of the file system's times, a moment
// where times have a sub-second part, not for seconds at every frame. Half a second of
// frames at 60 a second after the save.
TEST_F(SaveFolderListingsTest, WithoutNoticesTheGamesOwnSaveCostsAFewListingsNotOneAFrame) {
  for (int i = 0; i < 200; ++i) folder_.Write("Save/shot" + std::to_string(i) + ".png", "beside the saves");
  for (int slot = 1; slot <= kSlots; slot += 2) {
    VariableStore.SetInt(Normal(1), slot * 11);
    ASSERT_TRUE(SaveManager.SaveSlot(slot, kPrefix));
  }
  Settle();
  platform::testing::RefuseChangeNotices(true);
  SaveManager = Game_SaveManager();
  ReadMenu(11);
  CountFolderReads();
  VariableStore.SetInt(Normal(1), 11);
  ASSERT_TRUE(SaveManager.SaveSlot(1, kPrefix));
  std::vector<int> listed;
  auto next = std::chrono::steady_clock::now();
  for (int frame = 0; frame < 30; ++frame) {
    SCOPED_TRACE("frame " + std::to_string(frame));
    reads_.clear();
    ReadMenu(11);
    listed.push_back(reads_[folder_ / "Save"]);
    next += std::chrono::microseconds(16667);
    std::this_thread::sleep_until(next);
  }
  int total = 0;
  for (size_t frame = 0; frame < listed.size(); ++frame) {
    total += listed[frame];
    // A quarter of a second on, its time has long settled.
    if (frame >= listed.size() / 2) {
      EXPECT_EQ(listed[frame], 0) << "frame " << frame;
    }
  }
  EXPECT_GE(total, 1);
  EXPECT_LE(total, 8);
}

// With notices, a tool that sets the Save folder's times (a backup restoring them, a
// sync) changes none of its entries: the folder is not listed again, now or later, and
// its notices still tell of every change that follows.
TEST_F(SaveFolderListingsTest, WithNoticesAFolderWhoseTimesAreSetIsNotListedAgain) {
  for (int slot = 1; slot <= kSlots; slot += 2) {
    VariableStore.SetInt(Normal(1), slot * 11);
    ASSERT_TRUE(SaveManager.SaveSlot(slot, kPrefix));
  }
  const std::string slot1_later = SaveBytes(12);
  Settle();
  SaveManager = Game_SaveManager();
  ReadMenu(11);
  CountFolderReads();
  const std::string save_folder = folder_ / "Save";
  const auto stamp = fs::last_write_time(save_folder);
  for (int frame = 0; frame < 4; ++frame) {
    SCOPED_TRACE("frame " + std::to_string(frame));
    reads_.clear();
    // Touched (both times set), its modification time alone put back, touched with a
    // file written beside, then a slot rewritten.
    if (frame == 1) {
      fs::last_write_time(save_folder, stamp);
    } else {
      ASSERT_EQ(::utimensat(AT_FDCWD, save_folder.c_str(), nullptr, 0), 0);
    }
    if (frame == 2) folder_.Write("Save/shot.png", "beside the saves");
    if (frame == 3) folder_.Write("Save/SaveData01.sav", slot1_later);
    SaveManager.FlushPending();  // the end of the frame the change came in
    ReadMenu(frame == 3 ? 12 : 11);
    EXPECT_EQ(reads_[save_folder], 0);
  }
  EXPECT_TRUE(TakeReportedErrorsForTest().empty());
}

// Without notices, a save that lands in a settled Save folder whose time is then put
// back to the very value it had (a sync tool keeping folder times) is seen by the next
// frame, and a value written into it joins what it holds.
TEST_F(SaveFolderListingsTest, WithoutNoticesASaveLandingInAFolderWhoseTimeIsPutBackIsSeen) {
  VariableStore.SetInt(Normal(1), 11);
  ASSERT_TRUE(SaveManager.SaveSlot(1, kPrefix));
  const std::string third = SaveBytes(33);
  Settle();
  platform::testing::RefuseChangeNotices(true);
  SaveManager = Game_SaveManager();
  EXPECT_EQ(SaveManager.ReadSlotNumber(3, Normal(1), kPrefix), 0);
  SaveManager.FlushPending();
  const auto stamp = fs::last_write_time(folder_ / "Save");
  folder_.Write("Save/SaveData03.sav", third);
  fs::last_write_time(folder_ / "Save", stamp);
  SaveManager.FlushPending();
  EXPECT_EQ(SaveManager.ReadSlotNumber(3, Normal(1), kPrefix), 33);
  SaveManager.WriteSlotNumber(3, Normal(2), 44, kPrefix);
  SaveManager.FlushPending();
  SaveManager = Game_SaveManager();
  EXPECT_EQ(SaveManager.ReadSlotNumber(3, Normal(1), kPrefix), 33);
  EXPECT_EQ(SaveManager.ReadSlotNumber(3, Normal(2), kPrefix), 44);
}

// A game reads a save in each of 100 folders every frame, past the most folders kept
// for lookups that no longer run: every folder stays kept while in use, with notices
// and without, and the values read are the files'.
TEST_F(SaveFolderListingsTest, AHundredFoldersInUseAreListedOnlyInTheFirstFrame) {
  constexpr int kFolders = 100;
  const std::string save = SaveBytes(5);
  for (int i = 0; i < kFolders; ++i) folder_.Write("Save/F" + std::to_string(i) + "/Sys.sav", save);
  Settle();
  for (const bool notices : {true, false}) {
    SCOPED_TRACE(notices ? "notices" : "no notices");
    platform::testing::RefuseChangeNotices(!notices);
    SaveManager = Game_SaveManager();
    CountFolderReads();
    // Enough frames for folders that went unused for a while to be let go.
    for (int frame = 0; frame < 5; ++frame) {
      SCOPED_TRACE("frame " + std::to_string(frame));
      reads_.clear();
      for (int i = 0; i < kFolders; ++i) {
        EXPECT_EQ(SaveManager.ReadSlotNumber(0, Normal(1), "Save/F" + std::to_string(i) + "/Sys.sav"), 5);
      }
      SaveManager.FlushPending();
      int listed = 0;
      for (const auto& [folder, count] : reads_) listed += count;
      if (frame > 0) {
        EXPECT_EQ(listed, 0);
      }
    }
    platform::testing::SetFolderReadHook(nullptr);
  }
}

// A backup made with hard links is edited in place: the save it shares its file with
// changes with no notice of its own folder. The next frame reads the save afresh, and
// a value written then joins what the file holds now rather than the older snapshot.
TEST_F(SaveFolderListingsTest, ASaveRewrittenInPlaceThroughAnotherNameIsReadAfresh) {
  for (const char* name : {"Save/SaveData01.sav", "Sys.sav"}) {
    for (const bool notices : {true, false}) {
      SCOPED_TRACE(std::string(name) + (notices ? ", notices" : ", no notices"));
      fs::remove_all(folder_ / "Backup");
      fs::create_directories(folder_ / "Backup");
      const std::string changed = SaveBytes(22);
      VariableStore.SetInt(Normal(1), 11);
      ASSERT_TRUE(SaveManager.SaveSlot(0, name));
      const std::string link = folder_ / "Backup/linked.sav";
      fs::create_hard_link(folder_ / name, link);
      platform::testing::RefuseChangeNotices(!notices);
      SaveManager = Game_SaveManager();
      EXPECT_EQ(SaveManager.ReadSlotNumber(0, Normal(1), name), 11);
      SaveManager.FlushPending();

      const auto before = fs::last_write_time(link);
      std::ofstream(link, std::ios::binary | std::ios::trunc) << changed;
      fs::last_write_time(link, before + std::chrono::seconds(1));
      SaveManager.FlushPending();
      EXPECT_EQ(SaveManager.ReadSlotNumber(0, Normal(1), name), 22);
      SaveManager.WriteSlotNumber(0, Normal(2), 33, name);
      SaveManager.FlushPending();

      SaveManager = Game_SaveManager();
      EXPECT_EQ(SaveManager.ReadSlotNumber(0, Normal(1), name), 22);
      EXPECT_EQ(SaveManager.ReadSlotNumber(0, Normal(2), name), 33);
      platform::testing::RefuseChangeNotices(false);
    }
  }
}

// A save changed from outside so that what the game kept of it looks the same: a save
// editor rewrites it in place with as many bytes and puts its time back, or a hard link
// to it is made while the game runs, after the game read it, and the save is rewritten
// through that (the notices tell of the new name only). With notices and without, the
// next read sees the change, and a value written then joins it, not the older snapshot.
TEST_F(SaveFolderListingsTest, ASaveChangedWithItsTimePutBackOrThroughANewLinkIsReadAfresh) {
  const std::string save = folder_ / "Save/SaveData01.sav";
  const std::pair<const char*, std::function<void(const std::string& edited)>> changes[] = {
      {"edited in place, its time put back",
       [&](const std::string& edited) {
         const auto time = fs::last_write_time(save);
         std::ofstream(save, std::ios::binary | std::ios::trunc) << edited;
         fs::last_write_time(save, time);
       }},
      {"rewritten through a link made after the read",
       [&](const std::string& edited) {
         const std::string link = folder_ / "Save/Backup01.sav";
         fs::create_hard_link(save, link);
         std::ofstream(link, std::ios::binary | std::ios::trunc) << edited;
       }},
  };
  for (const auto& [change, make] : changes) {
    for (const bool notices : {true, false}) {
      SCOPED_TRACE(std::string(change) + (notices ? ", notices" : ", no notices"));
      fs::remove_all(folder_ / "Save");
      const std::string edited = SaveBytes(22);
      VariableStore.SetInt(Normal(1), 11);
      ASSERT_TRUE(SaveManager.SaveSlot(1, kPrefix));
      ASSERT_EQ(fs::file_size(save), edited.size());
      platform::testing::RefuseChangeNotices(!notices);
      SaveManager = Game_SaveManager();
      EXPECT_EQ(SaveManager.ReadSlotNumber(1, Normal(1), kPrefix), 11);
      SaveManager.FlushPending();

      make(edited);
      SaveManager.FlushPending();
      EXPECT_EQ(SaveManager.ReadSlotNumber(1, Normal(1), kPrefix), 22);
      SaveManager.WriteSlotNumber(1, Normal(2), 33, kPrefix);
      SaveManager.FlushPending();

      SaveManager = Game_SaveManager();
      EXPECT_EQ(SaveManager.ReadSlotNumber(1, Normal(1), kPrefix), 22);
      EXPECT_EQ(SaveManager.ReadSlotNumber(1, Normal(2), kPrefix), 33);
      platform::testing::RefuseChangeNotices(false);
    }
  }
}

}  // namespace
}  // namespace save_test
