/*
 * Checks that writing a save either replaces the whole file or leaves the old one untouched with a
 * single report. Tests on SaveFileWriteTest start with an old save on disk and different content
 * waiting in snapshots_; injected faults, disk space, file modes or field sizes then decide how
 * the write ends. Refusals go through ExpectRefused, which takes the pending reports, so these
 * must be drained before the write under test. The last test uses the plain fixture and rebuilds
 * the expected bytes itself to prove which clock seeds the file.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <ctime>
#include <string>
#include <vector>

#include "save_file_fixture.h"

namespace save_test {
namespace {

using platform::testing::FileCall;

// Expected for each refusal here that is not about space, including fields that are too large.
constexpr const char* kAccess = "エラー：セーブデータが保存できませんでした、ファイルのアクセス権限を確認してください";
constexpr const char* kDiskFull = "セーブ処理エラー：ハードディスク容量が足りませんでした";

class SaveFileWriteTest : public SaveFileTest {
 protected:
  // An old save of another content, the one every failed write must keep.
  void SetUp() override {
    SaveFileTest::SetUp();
    snapshots_.bodies[name_] = Bytes("old game");
    ASSERT_TRUE(SaveManager.WriteFile(name_));
    old_ = FileAt(name_);
    snapshots_.bodies[name_] = std::vector<uint8_t>(300, 'n');
    // ExpectRefused wants no LoadedFlags entry for key_, so the manager that wrote the old save is
    // swapped for a new one.
    SaveManager = Game_SaveManager();
    TakeReportedErrorsForTest();
  }

  // The write failed cleanly: old save as it was, one report, no temporary file.
  void ExpectRefused(const char* report) {
    EXPECT_EQ(FileAt(name_), old_);
    std::vector<ReportedError> reports = TakeReportedErrorsForTest();
    // A failed ASSERT leaves only this helper: the checks below are skipped, but the calling test
    // goes on.
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].first, report);
    if (std::string(report) == kAccess) {
      EXPECT_EQ(reports[0].second, name_);
    }
    EXPECT_FALSE(Exists(name_ + ".tmp"));
    EXPECT_EQ(SaveManager.LoadedFlags.count(key_), 0u);
    // The stream's buffer has to be released on the failure paths too.
    EXPECT_EQ(SaveStream.buffer, nullptr);
  }

  std::vector<uint8_t> old_;
};

TEST_F(SaveFileWriteTest, EveryFailingFileCallKeepsTheOldSave) {
  struct Fault {
    const char* what;
    FileCall call;
    int nth;
    int error;
    const char* report;
  };
  // The error code picks the report: ENOSPC and EDQUOT give kDiskFull whichever call fails, other
  // codes give kAccess. With 100 bytes a call, the 300-byte body plus the rest of the file ends in
  // call 4, so a larger body or limit would move the "last write" row.
  const Fault faults[] = {
      {"create", FileCall::kCreate, 1, EACCES, kAccess},
      {"first write", FileCall::kWrite, 1, EIO, kAccess},
      {"second write", FileCall::kWrite, 2, EIO, kAccess},
      {"last write", FileCall::kWrite, 4, EIO, kAccess},
      {"write on a full disk", FileCall::kWrite, 3, ENOSPC, kDiskFull},
      {"write over quota", FileCall::kWrite, 1, EDQUOT, kDiskFull},
      {"fsync", FileCall::kSync, 1, EIO, kAccess},
      {"close", FileCall::kClose, 1, EIO, kAccess},
      {"close on a full disk", FileCall::kClose, 1, ENOSPC, kDiskFull},
      {"rename", FileCall::kRename, 1, EACCES, kAccess},
  };
  for (const Fault& f : faults) {
    SCOPED_TRACE(f.what);
    platform::testing::ClearFileFaults();
    // Writes of 100 bytes each, so the file takes four calls.
    platform::testing::LimitFileWriteBytes(100);
    platform::testing::FailFileCall(f.call, f.nth, 1, f.error);
    EXPECT_FALSE(SaveManager.WriteFile(name_));
    ExpectRefused(f.report);
  }
  platform::testing::ClearFileFaults();
  // The same short writes without a fault must succeed, which shows that the refusals above came
  // from the faults and not from the limit.
  platform::testing::LimitFileWriteBytes(100);
  EXPECT_TRUE(SaveManager.WriteFile(name_));
  EXPECT_NE(FileAt(name_), old_);
  EXPECT_FALSE(Exists(name_ + ".tmp"));
}

TEST_F(SaveFileWriteTest, FreeSpaceMayFallShortOfTheLengthBy200Bytes) {
  std::vector<uint8_t> expected;
  {
    // The length of the new file, from a write into another name.
    const std::string probe = folder_ / "Save/probe.sav";
    // The same body under another name must give the same bytes, so the probe supplies both the
    // length and the expected content. It is written before the free space is limited.
    snapshots_.bodies[probe] = snapshots_.bodies[name_];
    ASSERT_TRUE(SaveManager.WriteFile(probe));
    expected = FileAt(probe);
  }
  const int64_t length = static_cast<int64_t>(expected.size());
  // Both sides of the boundary: for a length of 350, 149 free bytes are refused and 150 are
  // enough.
  platform::testing::SetFreeDiskSpace(length - 201);
  EXPECT_FALSE(SaveManager.WriteFile(name_));
  ExpectRefused(kDiskFull);
  platform::testing::SetFreeDiskSpace(length - 200);
  EXPECT_TRUE(SaveManager.WriteFile(name_));
  EXPECT_EQ(FileAt(name_), expected);
}

TEST_F(SaveFileWriteTest, ReadOnlySaveIsNotReplaced) {
  // A rename needs write permission on the folder, not on the file it replaces, so the save's own
  // mode has to be what stops the write.
  ASSERT_EQ(::chmod(name_.c_str(), 0444), 0);
  EXPECT_FALSE(SaveManager.WriteFile(name_));
  ExpectRefused(kAccess);
}

TEST_F(SaveFileWriteTest, LeftoverTemporaryFileOfAKilledRunIsReplaced) {
  // Longer than the new save, so stale bytes would show if the file were reused without being cut;
  // read-only, so simply opening it for writing would fail for an ordinary user.
  PutFile(name_ + ".tmp", std::vector<uint8_t>(5000, 'x'));
  ASSERT_EQ(::chmod((name_ + ".tmp").c_str(), 0444), 0);
  EXPECT_TRUE(SaveManager.WriteFile(name_));
  EXPECT_FALSE(Exists(name_ + ".tmp"));
  SaveManager.ReadFile(name_, false);
  EXPECT_EQ(snapshots_.read, std::vector<uint8_t>(300, 'n'));
}

TEST_F(SaveFileWriteTest, FieldsTooSmallForTheSnapshotRefuseTheSave) {
  struct Limit {
    const char* what;
    std::string title;
    int64_t pictures;
    bool written;
  };
  // The last accepted title is one byte short of 65,535, the largest unsigned 16-bit value; the
  // last accepted picture count is the largest signed one. Pictures of -1 mark the title rows, the
  // only ones read back.
  const Limit limits[] = {
      {"title of 65,534 bytes", std::string(65534, 'a'), -1, true},
      {"title of 65,535 bytes", std::string(65535, 'a'), -1, false},
      {"title of 70,000 bytes", std::string(70000, 'a'), -1, false},
      {"32,767 pictures", kTitle, 32767, true},
      {"32,768 pictures", kTitle, 32768, false},
  };
  for (const Limit& l : limits) {
    SCOPED_TRACE(l.what);
    Game_Settings::SetString(0, l.title);
    snapshots_.pictures = l.pictures;
    EXPECT_EQ(SaveManager.WriteFile(name_), l.written);
    if (l.written) {
      EXPECT_TRUE(TakeReportedErrorsForTest().empty());
      // A length of 32,768 or more reads back as the unsigned value it is.
      if (l.pictures < 0) {
        EXPECT_TRUE(SaveManager.ReadFile(name_, false));
      }
      // Written back to the old save for the next case.
      Game_Settings::SetString(0, kTitle);
      snapshots_.pictures = -1;
      snapshots_.bodies[name_] = Bytes("old game");
      // The title and picture count must be reset first: the next refused row compares the file
      // with old_ byte for byte.
      ASSERT_TRUE(SaveManager.WriteFile(name_));
      snapshots_.bodies[name_] = std::vector<uint8_t>(300, 'n');
      SaveManager = Game_SaveManager();
    } else {
      ExpectRefused(kAccess);
    }
  }
}

TEST_F(SaveFileWriteTest, FoldersOfANewSaveAreCreatedWithoutMovingTheCurrentFolder) {
  const std::string before = platform::GetCurrentFolder();
  // Two folder levels are missing below Save. Relative paths resolve against the current folder,
  // so a writer that changed it to create them would misdirect later file access.
  const std::string deep = folder_ / "Save/Slot/Deep/SaveData02.sav";
  snapshots_.bodies[deep] = Bytes("deep");
  EXPECT_TRUE(SaveManager.WriteFile(deep));
  EXPECT_TRUE(Exists(deep));
  EXPECT_EQ(platform::GetCurrentFolder(), before);
}

// The seeds come from the platform's wall clock: the system's seconds on the real
// clock, the frame clock's calendar (from 2000-01-01 00:00:00) in a headless run, so
// that two such runs write the same bytes.
TEST_F(SaveFileTest, SeedsComeFromThePlatformsWallClock) {
  SetSaveClockForTest(nullptr);
  snapshots_.bodies[name_] = Bytes("hero at 3,4");
  save_file_writer::Options expected;
  expected.title = kTitle;
  expected.blocks = StubBlocks(Bytes("hero at 3,4"));

  platform::testing::SetFrameClock(true);
  platform::testing::SetClockMicroseconds(90'500'000);
  ASSERT_TRUE(SaveManager.WriteFile(name_));
  // 946684800 is 2000-01-01 00:00:00 UTC in Unix seconds; the clock's 90.5 seconds count as 90
  // whole ones.
  expected.clock_seconds = 946684800 + 90;
  EXPECT_EQ(FileAt(name_), save_file_writer::Build(expected)) << "frame clock";

  platform::testing::SetFrameClock(false);
  const int64_t before = static_cast<int64_t>(std::time(nullptr));
  const bool written = SaveManager.WriteFile(name_);
  const int64_t after = static_cast<int64_t>(std::time(nullptr));
  // Restored before the ASSERT below, which would otherwise leave the test with the real clock
  // still on.
  platform::testing::SetFrameClock(true);
  ASSERT_TRUE(written);
  const std::vector<uint8_t> file = FileAt(name_);
  bool seeded_by_a_second_of_the_write = false;
  // The clock may tick during the write, so each second from before to after is tried and one
  // match is enough.
  for (int64_t second = before; second <= after; ++second) {
    expected.clock_seconds = second;
    seeded_by_a_second_of_the_write |= file == save_file_writer::Build(expected);
  }
  EXPECT_TRUE(seeded_by_a_second_of_the_write) << "real clock, between " << before << " and " << after;
}

}  // namespace
}  // namespace save_test
