// The save manager over its real snapshots: slot names and refusals, what is read from
// a file and when, pending writes and their flush, replays.

#include <gtest/gtest.h>

#include <filesystem>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "interpreter/main_interpreter.h"
#include "save_manager_fixture.h"
#include "support/replay_block_writer.h"
#include "support/save_file_writer.h"

namespace save_test {
namespace {

constexpr const char* kNoTypesEnd =
    "マップならびに可変DB情報が保存されていないセーブデータをロードしました、ゲームを終了します";
constexpr const char* kDiskFull = "セーブ処理エラー：ハードディスク容量が足りませんでした";

TEST_F(SaveManagerTest, SlotNamesLieInTheGameFolder) {
  struct Case {
    int32_t slot;
    const char* prefix;
    const char* name;
  };
  const Case cases[] = {
      {3, kPrefix, "Save/SaveData03.sav"},   {123, kPrefix, "Save/SaveData123.sav"},
      {-1, kPrefix, "Save/SaveData-01.sav"}, {0, "Save/Mine.dat", "Save/Mine.dat"},
      {2, "Save\\SaveData", "Save/SaveData02.sav"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Game_SaveManager::SlotFileName(c.slot, c.prefix), folder_ / c.name);
  }
}

TEST_F(SaveManagerTest, SavesIntoSlotsAboveAndBelowZeroAndIntoANamedFile) {
  VariableStore.SetInt(Normal(3), 33);
  for (int32_t slot : {3, 123, -1}) {
    SCOPED_TRACE(slot);
    ASSERT_TRUE(SaveManager.SaveSlot(slot, kPrefix));
    EXPECT_TRUE(Exists(SlotFile(slot)));
    EXPECT_EQ(SystemState.LastSaveSlot, slot);
  }
  ASSERT_TRUE(SaveManager.SaveSlot(0, "Save/Named.sav"));
  EXPECT_TRUE(Exists(folder_ / "Save/Named.sav"));
  SaveManager = Game_SaveManager();
  EXPECT_EQ(SaveManager.ReadSlotNumber(0, Normal(3), "Save/Named.sav"), 33);
  EXPECT_TRUE(SaveManager.LoadSlot(-1, false, false, kPrefix));
  EXPECT_TRUE(TakeReportedErrorsForTest().empty());
}

TEST_F(SaveManagerTest, ANamedFileOutsideTheGameFolderIsRefused) {
  for (const char* prefix : {"../Outside.sav", "C:Save.sav", "Save/../../x.sav"}) {
    for (int32_t test_play : {0, 1}) {
      SCOPED_TRACE(std::string(prefix) + (test_play ? " in test play" : ""));
      TestPlayMode = test_play;
      EXPECT_FALSE(SaveManager.SaveSlot(0, prefix));
      EXPECT_EQ(TakeReportedErrorsForTest().size(), static_cast<size_t>(test_play));
    }
  }
  EXPECT_TRUE(SaveManager.Snapshots.empty());
  // Only a named file is looked at: a slot number keeps the prefix as given.
  EXPECT_TRUE(SaveManager.SaveSlot(1, "Save/Save.."));
}

TEST_F(SaveManagerTest, NumberAndStringAccessRefuseTheirOwnIdRanges) {
  VariableStore.SetInt(Normal(1), 11);
  ASSERT_TRUE(SaveManager.SaveSlot(2, kPrefix));
  ASSERT_TRUE(SaveManager.SaveSlot(-1, kPrefix));
  struct Case {
    int32_t slot;
    int32_t id;
    bool number_read;  // opens the file
    bool string_read;
  };
  const Case cases[] = {
      {2, Normal(1), true, true},      {2, 1100005, false, true}, {2, 1199999, false, true},
      {2, 1200000, true, true},        {2, 1600005, false, false}, {2, 1699999, false, false},
      {2, 1700000, true, true},        {2, 1099999, true, true},  {-1, Normal(1), false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.slot) + " " + std::to_string(c.id));
    SaveManager = Game_SaveManager();
    files_.opened.clear();
    SaveManager.ReadSlotNumber(c.slot, c.id, kPrefix);
    EXPECT_EQ(Opened(c.slot), c.number_read ? 1 : 0);
    SaveManager = Game_SaveManager();
    files_.opened.clear();
    SaveManager.ReadSlotString(c.slot, c.id, kPrefix);
    EXPECT_EQ(Opened(c.slot), c.string_read ? 1 : 0);
    // Writes refuse what the reads of their kind refuse.
    SaveManager = Game_SaveManager();
    SaveManager.WriteSlotNumber(c.slot, c.id, 1, kPrefix);
    EXPECT_EQ(SaveManager.PendingWrites.count(SlotKey(c.slot)), c.number_read ? 1u : 0u);
    SaveManager = Game_SaveManager();
    SaveManager.WriteSlotString(c.slot, c.id, "x", kPrefix);
    EXPECT_EQ(SaveManager.PendingWrites.count(SlotKey(c.slot)), c.string_read ? 1u : 0u);
  }
  SaveManager = Game_SaveManager();
  EXPECT_EQ(SaveManager.ReadSlotNumber(2, Normal(1), kPrefix), 11);
  EXPECT_EQ(SaveManager.ReadSlotString(-1, Normal(1), kPrefix),
            std::string(Localize("ERROR -1番目以下のデータを読みに行っています")));
  // (Writing a text into a number id is the store's own report.)
  TakeReportedErrorsForTest();
}

TEST_F(SaveManagerTest, AFileIsReadOnceAndAMissingOneLookedForOnce) {
  VariableStore.SetInt(Normal(1), 11);
  VariableStore.SetInt(Normal(2), 22);
  ASSERT_TRUE(SaveManager.SaveSlot(1, kPrefix));
  SaveManager = Game_SaveManager();
  EXPECT_EQ(SaveManager.ReadSlotNumber(1, Normal(1), kPrefix), 11);
  EXPECT_EQ(SaveManager.ReadSlotNumber(1, Normal(2), kPrefix), 22);
  EXPECT_EQ(Opened(1), 1);

  EXPECT_EQ(SaveManager.ReadSlotNumber(4, Normal(1), kPrefix), 0);
  EXPECT_EQ(SaveManager.ReadSlotString(4, Normal(1), kPrefix), "");
  EXPECT_EQ(Opened(4), 1);
  EXPECT_TRUE(TakeReportedErrorsForTest().empty());
}

TEST_F(SaveManagerTest, ASavedSlotIsReadFromItsSnapshotUntilALiveLoad) {
  VariableStore.SetInt(Normal(1), 11);
  ASSERT_TRUE(SaveManager.SaveSlot(1, kPrefix));
  VariableStore.SetInt(Normal(1), 99);
  ASSERT_TRUE(SaveManager.SaveSlot(2, kPrefix));
  EXPECT_EQ(SaveManager.ReadSlotNumber(1, Normal(1), kPrefix), 11);
  SaveManager.FlushPending();
  EXPECT_EQ(SaveManager.ReadSlotNumber(1, Normal(1), kPrefix), 11);
  EXPECT_EQ(Opened(1), 0);

  // After a load into the live game every file is read again.
  ASSERT_TRUE(SaveManager.LoadSlot(2, true, false, kPrefix));
  EXPECT_EQ(VariableStore.GetInt(Normal(1)), 99);
  EXPECT_EQ(SystemState.LastSaveSlot, 2);
  EXPECT_EQ(SaveManager.ReadSlotNumber(1, Normal(1), kPrefix), 11);
  EXPECT_EQ(Opened(1), 1);
}

// A file changed or removed from outside while the game runs is no longer the one its
// snapshot or missing flag was made of: the next read looks at the file again, once.
TEST_F(SaveManagerTest, AFileChangedFromOutsideIsReadAgain) {
  VariableStore.SetInt(Normal(1), 11);
  ASSERT_TRUE(SaveManager.SaveSlot(1, kPrefix));
  const std::string eleven = folder_.Read("Save/SaveData01.sav");
  VariableStore.SetInt(Normal(1), 22);
  ASSERT_TRUE(SaveManager.SaveSlot(2, kPrefix));
  const std::string twenty_two = folder_.Read("Save/SaveData02.sav");
  SaveManager = Game_SaveManager();
  EXPECT_EQ(SaveManager.ReadSlotNumber(1, Normal(1), kPrefix), 11);
  EXPECT_EQ(SaveManager.ReadSlotNumber(3, Normal(1), kPrefix), 0);
  SaveManager.FlushPending();

  // Another save put in its place (written beside it and renamed over it, so that the
  // test never depends on the clock's step), and a save copied into an empty slot.
  folder_.Write("Save/SaveData01.new", twenty_two);
  std::filesystem::rename(folder_ / "Save/SaveData01.new", folder_ / "Save/SaveData01.sav");
  folder_.Write("Save/SaveData03.sav", eleven);
  SaveManager.FlushPending();
  for (int turn = 0; turn < 2; ++turn) {
    EXPECT_EQ(SaveManager.ReadSlotNumber(1, Normal(1), kPrefix), 22);
    EXPECT_EQ(SaveManager.ReadSlotNumber(3, Normal(1), kPrefix), 11);
  }
  EXPECT_EQ(Opened(1), 2);
  EXPECT_EQ(Opened(3), 2);

  ASSERT_TRUE(platform::DeleteFile(SlotFile(1)));
  SaveManager.FlushPending();
  EXPECT_EQ(SaveManager.ReadSlotNumber(1, Normal(1), kPrefix), 0);
  EXPECT_EQ(SaveManager.ReadSlotNumber(1, Normal(2), kPrefix), 0);
  EXPECT_EQ(Opened(1), 3);
  EXPECT_TRUE(TakeReportedErrorsForTest().empty());
}

// A save menu reads 20 slots, half of them saved, every frame while the Save folder gains
// an entry between frames: each frame reads each folder once at most, and never a folder
// above the game folder, which no save name leaves.
TEST_F(SaveManagerTest, ASaveMenusFrameReadsEachFolderOnceAndNoneAboveTheGame) {
  constexpr int kSlots = 20;
  for (int slot = 1; slot <= kSlots; slot += 2) {
    VariableStore.SetInt(Normal(1), slot * 11);
    ASSERT_TRUE(SaveManager.SaveSlot(slot, kPrefix));
  }
  SaveManager = Game_SaveManager();
  std::map<std::string, int> reads;
  platform::testing::SetFolderReadHook([&](const std::string& folder) { ++reads[folder]; });
  for (int frame = 0; frame < 3; ++frame) {
    SCOPED_TRACE("frame " + std::to_string(frame));
    folder_.Write("Save/shot" + std::to_string(frame) + ".png", "beside the saves");
    reads.clear();
    for (int slot = 1; slot <= kSlots; ++slot) {
      EXPECT_EQ(SaveManager.ReadSlotNumber(slot, Normal(1), kPrefix), slot % 2 == 1 ? slot * 11 : 0);
    }
    SaveManager.FlushPending();
    for (const auto& [folder, count] : reads) {
      SCOPED_TRACE(folder);
      const bool above_the_game = folder_.path().size() > folder.size() + 1 && folder_.path().starts_with(folder);
      EXPECT_FALSE(above_the_game);
      // The first frame opens every file once, which may read the Save folder for each
      // empty slot; the keys read it once more.
      EXPECT_LE(count, frame == 0 && folder == folder_ / "Save" ? kSlots / 2 + 1 : 1);
    }
  }
  platform::testing::SetFolderReadHook(nullptr);
  EXPECT_TRUE(TakeReportedErrorsForTest().empty());
}

TEST_F(SaveManagerTest, WrittenValuesWaitForTheFlush) {
  SaveManager.WriteSlotNumber(5, Normal(1), 41, kPrefix);
  SaveManager.WriteSlotNumber(5, Normal(2), 42, kPrefix);
  SaveManager.WriteSlotString(5, variable_id::kStrings + 1, "note", kPrefix);
  EXPECT_FALSE(Exists(SlotFile(5)));
  EXPECT_EQ(SaveManager.PendingWrites.at(SlotKey(5)), SlotFile(5));

  EXPECT_TRUE(SaveManager.FlushPending());
  EXPECT_TRUE(Exists(SlotFile(5)));
  EXPECT_TRUE(SaveManager.PendingWrites.empty());
  SaveManager = Game_SaveManager();
  // Every write before the flush reached the file, not only the last.
  EXPECT_EQ(SaveManager.ReadSlotNumber(5, Normal(1), kPrefix), 41);
  EXPECT_EQ(SaveManager.ReadSlotNumber(5, Normal(2), kPrefix), 42);
  EXPECT_EQ(SaveManager.ReadSlotString(5, variable_id::kStrings + 1, kPrefix), "note");
  // A value written into a file keeps the file's other values.
  SaveManager.WriteSlotNumber(5, Normal(2), 43, kPrefix);
  SaveManager.FlushPending();
  SaveManager = Game_SaveManager();
  EXPECT_EQ(SaveManager.ReadSlotNumber(5, Normal(1), kPrefix), 41);
  EXPECT_EQ(SaveManager.ReadSlotNumber(5, Normal(2), kPrefix), 43);
  EXPECT_TRUE(TakeReportedErrorsForTest().empty());

  // Such a file holds no changeable-database types: loading it ends the game.
  EXPECT_FALSE(SaveManager.LoadSlot(5, true, false, kPrefix));
  EXPECT_EQ(game_exits_, 1);
  // (A fresh game names no map either, which the map reports first.)
  const std::vector<ReportedError> reports = TakeReportedErrorsForTest();
  ASSERT_FALSE(reports.empty());
  EXPECT_EQ(reports.back().first, kNoTypesEnd);
}

TEST_F(SaveManagerTest, ADamagedFileWithoutTypesIsReportedAsDamagedAndTheGameGoesOn) {
  SaveManager.WriteSlotNumber(5, Normal(1), 41, kPrefix);
  SaveManager.FlushPending();
  std::vector<uint8_t> file;
  ASSERT_TRUE(platform::ReadWholeFile(SlotFile(5), &file));
  file[20] ^= 0xFF;  // the body's first byte
  ASSERT_TRUE(platform::WriteBinaryFile(SlotFile(5), file.data(), file.size()));
  VariableStore.SetInt(Normal(1), 7);
  EXPECT_FALSE(SaveManager.LoadSlot(5, true, false, kPrefix));
  EXPECT_EQ(game_exits_, 0);
  const std::vector<ReportedError> reports = TakeReportedErrorsForTest();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].first, "セーブデータが破損しています、.brokenファイルに置き換えました");
  EXPECT_EQ(VariableStore.GetInt(Normal(1)), 7);
  EXPECT_TRUE(Exists(SlotFile(5) + ".broken"));
}

TEST_F(SaveManagerTest, AFlushThatCannotWriteReportsOnceAndDropsTheWrite) {
  SaveManager.WriteSlotNumber(1, Normal(1), 7, kPrefix);
  SaveManager.WriteSlotNumber(2, Normal(1), 8, kPrefix);
  platform::testing::SetFreeDiskSpace(0);
  EXPECT_TRUE(SaveManager.FlushPending());
  const std::vector<ReportedError> reports = TakeReportedErrorsForTest();
  ASSERT_EQ(reports.size(), 2u);  // one per file
  for (const ReportedError& report : reports) EXPECT_EQ(report.first, kDiskFull);
  EXPECT_EQ(kit_.flushes, 2);
  EXPECT_TRUE(SaveManager.PendingWrites.empty());
  EXPECT_FALSE(Exists(SlotFile(1)));
  platform::testing::ClearFileFaults();
  SaveManager.FlushPending();
  EXPECT_FALSE(Exists(SlotFile(1)));
}

// A block reader may report while a file is read, and a report flushes: the writes
// wait, or they would run through the stream under the reader.
TEST_F(SaveManagerTest, AFlushWhileAFileIsReadWaitsForTheNext) {
  SaveManager.WriteSlotNumber(1, Normal(1), 7, kPrefix);
  std::vector<uint8_t> reading(40, 0);
  SaveStream.buffer = reading.data();
  SaveStream.size = static_cast<int32_t>(reading.size());
  SaveStream.position = 25;
  SaveManager.FlushPending();
  EXPECT_FALSE(Exists(SlotFile(1)));
  EXPECT_EQ(SaveStream.buffer, reading.data());
  EXPECT_EQ(SaveStream.position, 25);
  SaveStream = Game_SaveStream();
  SaveManager.FlushPending();
  EXPECT_TRUE(Exists(SlotFile(1)));
}

TEST_F(SaveManagerTest, ResetKeepsThePendingWritesAndTheCurrentFile) {
  SaveManager.WriteSlotNumber(1, Normal(1), 7, kPrefix);
  SaveManager.LoadSlot(3, false, false, kPrefix);
  SaveManager.Reset();
  EXPECT_EQ(SaveManager.Snapshots.size(), 1u);
  EXPECT_EQ(SaveManager.MissingFlags.count(SlotKey(3)), 0u);
  EXPECT_EQ(SaveManager.PendingWrites.at(SlotKey(1)), SlotFile(1));
  EXPECT_EQ(SaveManager.CurrentFile, SlotFile(3));
}

// A value written into a saved game, then a load into the live game before the flush:
// the flush writes the value into that saved game, not a fresh game over it.
TEST_F(SaveManagerTest, APendingWriteOutlivesALiveLoad) {
  VariableStore.SetInt(Normal(1), 11);
  ASSERT_TRUE(SaveManager.SaveSlot(1, kPrefix));
  ASSERT_TRUE(SaveManager.SaveSlot(2, kPrefix));
  SaveManager = Game_SaveManager();
  SaveManager.WriteSlotNumber(1, Normal(2), 22, kPrefix);
  ASSERT_TRUE(SaveManager.LoadSlot(2, true, false, kPrefix));
  SaveManager.FlushPending();
  SaveManager = Game_SaveManager();
  EXPECT_EQ(SaveManager.ReadSlotNumber(1, Normal(1), kPrefix), 11);
  EXPECT_EQ(SaveManager.ReadSlotNumber(1, Normal(2), kPrefix), 22);
  TakeReportedErrorsForTest();  // the live load's own (no map here)
}

// Damage found by a plain read of one value, by a load, or before a value is written:
// the file is set aside and reported, and the running game goes on.
TEST_F(SaveManagerTest, ASaveThatDoesNotReadIsSetAsideBeforeAnythingIsWrittenToItsName) {
  VariableStore.SetInt(Normal(1), 11);
  ASSERT_TRUE(SaveManager.SaveSlot(1, kPrefix));
  std::vector<uint8_t> saved;
  ASSERT_TRUE(platform::ReadWholeFile(SlotFile(1), &saved));
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> damage;
    std::function<void()> access;
  };
  const auto wrong_sum = [](std::vector<uint8_t>& f) { f[2] ^= 1; };
  const auto cut_before_end_byte = [](std::vector<uint8_t>& f) { f.pop_back(); };
  const Case cases[] = {
      {"wrong sum, a value read", wrong_sum, [] { EXPECT_EQ(SaveManager.ReadSlotNumber(1, Normal(1), kPrefix), 0); }},
      {"wrong sum, a load", wrong_sum, [] { EXPECT_FALSE(SaveManager.LoadSlot(1, true, false, kPrefix)); }},
      {"cut, a value written", cut_before_end_byte, [] {
         SaveManager.WriteSlotNumber(1, Normal(2), 5, kPrefix);
         SaveManager.FlushPending();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SaveManager = Game_SaveManager();
    std::vector<uint8_t> damaged = saved;
    c.damage(damaged);
    ASSERT_TRUE(platform::WriteBinaryFile(SlotFile(1), damaged.data(), damaged.size()));
    VariableStore.SetInt(Normal(1), 7);
    c.access();
    EXPECT_EQ(game_exits_, 0);
    const std::vector<ReportedError> reports = TakeReportedErrorsForTest();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].first, "セーブデータが破損しています、.brokenファイルに置き換えました");
    EXPECT_EQ(VariableStore.GetInt(Normal(1)), 7);
    std::vector<uint8_t> aside;
    ASSERT_TRUE(platform::ReadWholeFile(SlotFile(1) + ".broken", &aside));
    EXPECT_EQ(aside, damaged);
    platform::DeleteFile(SlotFile(1) + ".broken");
    platform::DeleteFile(SlotFile(1));
  }
}

TEST_F(SaveManagerTest, SnapshotsKnowWhetherTheyHoldAFile) {
  Game_SaveState fresh;
  EXPECT_EQ(fresh.Variables.GetInt(variable_id::kSystemVariables + 24), 0);
  EXPECT_EQ(fresh.Variables.System, &fresh.System);
  ASSERT_TRUE(SaveManager.SaveSlot(1, kPrefix));
  Game_SaveState& saved = SaveManager.Snapshots.at(SlotKey(1));
  EXPECT_EQ(saved.Variables.GetInt(variable_id::kSystemVariables + 24), 1);
  EXPECT_EQ(saved.Variables.System, &saved.System);
  // A copy reads its own system block.
  Game_SaveState copy(saved);
  EXPECT_EQ(copy.Variables.System, &copy.System);
  SaveManager = Game_SaveManager();
  ASSERT_TRUE(SaveManager.LoadSlot(1, false, false, kPrefix));
  const Game_SaveState& read = SaveManager.Snapshots.at(SlotKey(1));
  EXPECT_EQ(read.System.SystemValue24, 1);
  EXPECT_EQ(read.Variables.System, &read.System);
}

// System variable 13 of a save reads the main interpreter as the save caught it; the
// file does not keep it, so a save read back reports it idle.
TEST_F(SaveManagerTest, ASnapshotHoldsItsOwnCopyOfTheMainInterpreter) {
  const int32_t kMainRuns = variable_id::kSystemVariables + 13;
  MainInterpreter.CommandList = Game_CommandListRef::Own();
  ASSERT_TRUE(SaveManager.SaveSlot(1, kPrefix));
  RenewMainInterpreter(MainInterpreter);
  EXPECT_EQ(VariableStore.GetInt(kMainRuns), 0);
  Game_SaveState& saved = SaveManager.Snapshots.at(SlotKey(1));
  EXPECT_EQ(saved.Variables.GetInt(kMainRuns), 1);
  Game_SaveState copy(saved);
  EXPECT_EQ(copy.Variables.GetInt(kMainRuns), 1);
  Game_SaveState moved_into;
  moved_into = std::move(copy);
  EXPECT_EQ(moved_into.Variables.GetInt(kMainRuns), 1);
  EXPECT_EQ(moved_into.Variables.Main, &moved_into.Interpreter);
  moved_into.RenewParts();
  EXPECT_EQ(moved_into.Variables.GetInt(kMainRuns), 0);
  SaveManager = Game_SaveManager();
  ASSERT_TRUE(SaveManager.LoadSlot(1, false, false, kPrefix));
  EXPECT_EQ(SaveManager.Snapshots.at(SlotKey(1)).Variables.GetInt(kMainRuns), 0);
}

TEST_F(SaveManagerTest, AFreshSnapshotMovedInTakesThePartsAndCopiesTheSystemBlock) {
  Game_SaveState fresh;
  fresh.Variables.Strings = {"kept"};
  fresh.System.MessageSpeed = 3;
  fresh.Pictures.records.resize(2);
  fresh.Pictures.records[1].number = 9;
  fresh.Pictures.RebuildIndex();
  fresh.Database.types.resize(1);
  Game_SaveState target;
  target = std::move(fresh);
  EXPECT_EQ(target.Variables.Strings, std::vector<std::string>{"kept"});
  EXPECT_EQ(target.Variables.System, &target.System);
  EXPECT_EQ(target.System.MessageSpeed, 3);
  EXPECT_EQ(target.Pictures.records.size(), 2u);
  EXPECT_EQ(target.Pictures.count, 2);
  EXPECT_EQ(target.Pictures.coarseIndex, fresh.Pictures.coarseIndex);
  EXPECT_EQ(target.Pictures.FindIndex(9), 1);
  EXPECT_EQ(target.Database.types.size(), 1u);
  EXPECT_TRUE(fresh.Pictures.records.empty());
}

TEST_F(SaveManagerTest, PlaybackSavesNothingAndALoadAsReplayTakesTheRecording) {
  ReplayPlaybackActive = 1;
  EXPECT_TRUE(SaveManager.SaveSlot(1, kPrefix));
  EXPECT_FALSE(Exists(SlotFile(1)));
  EXPECT_TRUE(SaveManager.Snapshots.empty());
  ReplayPlaybackActive = 0;

  // A file whose replay block holds a recording: the saved blocks with the replay
  // byte swapped for a present block.
  ASSERT_TRUE(SaveManager.SaveSlot(1, kPrefix));
  std::vector<uint8_t> plain = save_file_writer::Unscramble(
      [&] {
        std::vector<uint8_t> bytes;
        platform::ReadWholeFile(SlotFile(1), &bytes);
        return bytes;
      }());
  save_file_writer::Options file;
  file.title = kGameTitle;
  const size_t blocks_at = 20 + 1 + 2 + std::string(kGameTitle).size() + 1 + 2;
  file.blocks.assign(plain.begin() + static_cast<ptrdiff_t>(blocks_at), plain.end() - 2);
  const std::vector<uint8_t> replay = replay_block_writer::Block({{250, 1234}, {5, 3}, {7, 0}});
  file.blocks.insert(file.blocks.end(), replay.begin(), replay.end());
  ASSERT_TRUE(platform::WriteBinaryFile(SlotFile(1), save_file_writer::Build(file).data(),
                                        save_file_writer::Build(file).size()));
  SaveManager = Game_SaveManager();
  Screen.SceneState = 1;
  ReplayPlaybackEnded = 1;
  ASSERT_TRUE(SaveManager.LoadSlot(1, false, true, kPrefix));
  EXPECT_EQ(Screen.SceneState, 0);
  EXPECT_EQ(ReplayPlaybackActive, 1);
  EXPECT_EQ(ReplayPlaybackEnded, 0);
  EXPECT_EQ(InputReplay.Codes, (std::vector<uint8_t>{250, 5, 7}));
  EXPECT_EQ(InputReplay.Values, (std::vector<int32_t>{1234, 3, 0}));
  EXPECT_TRUE(TakeReportedErrorsForTest().empty());
}

}  // namespace
}  // namespace save_test
