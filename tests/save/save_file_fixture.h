/*
 * SetUp points process-wide state (settings, snapshot parts, clock, exits, report kit) at this
 * fixture and starts from a new SaveManager. A test then calls SaveManager, which has
 * StubSnapshots write or read a body through the shared SaveStream, and afterwards looks at the
 * file on disk, the stub's log and the exit values. TearDown has to undo all of this, since the
 * globals outlive the fixture.
 */
#pragma once
// A game folder with a titled game, stub snapshots whose blocks are given bytes, and
// the hooks a save file test needs: a fixed clock, a returning exit, recorded reports.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "base/error_report.h"
#include "catalogue/localize.h"
#include "data/game_data_file_stream.h"
#include "data/game_save_stream.h"
#include "data/game_settings.h"
#include "platform/file_source.h"
#include "platform/files.h"
#include "platform/files_testing.h"
#include "platform/testing.h"
#include "save/game_save_manager.h"
#include "save/game_save_snapshot_parts.h"
#include "save/save_file_testing.h"
#include "save/save_header.h"
#include "state/game_screen.h"
#include "support/acknowledging_report_kit.h"
#include "support/save_file_writer.h"
#include "support/temp_folder.h"

namespace save_test {

inline constexpr const char* kTitle = "Demo Quest";

// Snapshots whose blocks are one stub block each: an int32 count and that many bytes.
class StubSnapshots : public Game_SaveSnapshotParts {
 public:
  // A name without an entry in `bodies` gets an empty one from operator[], so it writes an empty
  // block and does not fail.
  bool WriteBody(const std::string& name) override {
    if (pictures >= 0) {
      if (!SaveFile_WritePictureCount(pictures)) return false;
      for (int64_t i = 0; i < pictures; ++i) SaveStream.WriteByte(0);
    }
    std::vector<uint8_t> block = save_file_writer::StubBlock(bodies[name]);
    SaveStream.WriteBytes(block.data(), static_cast<int32_t>(block.size()));
    SaveStream.WriteByte(0);  // no replay
    return true;
  }
  void Prepare(const std::string& name, bool) override { log.push_back("prepare " + name); }
  // `read` is cleared first, so a read that fails leaves it empty and not with an earlier test
  // step's bytes. No picture count is expected here, so this reads back what WriteBody wrote only
  // while `pictures` is -1.
  void ReadBody(const std::string&, bool) override {
    int32_t n = 0;
    const uint8_t* bytes = nullptr;
    read.clear();
    if (!SaveStream.ReadCount(&n, 1) || !SaveStream.ReadBytes(n, &bytes)) return;
    read.assign(bytes, bytes + n);
    uint8_t replay = 0;
    SaveStream.ReadByte(&replay);
  }
  bool LiveDatabaseHasTypes() override { return live_database_has_types; }
  void MarkHoldsFile(const std::string& name) override { log.push_back("holds " + name); }
  void ReplaceWithFresh(const std::string& name) override { log.push_back("fresh " + name); }

  std::map<std::string, std::vector<uint8_t>> bodies;
  std::vector<uint8_t> read;
  int64_t pictures = -1;  // -1: no picture count is written
  bool live_database_has_types = true;
  // The calls in order; WriteBody and ReadBody add nothing to it.
  std::vector<std::string> log;
};

// The blocks of a file that StubSnapshots reads: one stub block and the replay byte.
inline std::vector<uint8_t> StubBlocks(const std::vector<uint8_t>& body) {
  // Has to match WriteBody without pictures: a body of 3 bytes gives 4 + 3 + 1 = 8 bytes.
  std::vector<uint8_t> blocks = save_file_writer::StubBlock(body);
  blocks.push_back(0);
  return blocks;
}

inline std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

class SaveFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LanguageIndex = 0;  // the reports' own Japanese texts
    platform::testing::SetExecutableFolder(folder_.path());
    Game_Settings::SetString(0, kTitle);
    SetSaveSnapshotParts(&snapshots_);
    SetSaveClockForTest([this] { return clock_; });
    SetSaveFileExitForTest([this] { ++game_exits_; });
    SetDataFileExitHandler([this](int code) { data_exit_code_ = code; });
    SetErrorReportKitForTest(&kit_);
    platform::testing::ClearFileFaults();
    SaveManager = Game_SaveManager();
    // Drops reports left from before, so that a test counts its own.
    TakeReportedErrorsForTest();
    name_ = folder_ / "Save/SaveData01.sav";
    // Taken after the folder and the manager are set, as both go into it.
    key_ = SaveManager.KeyOf(name_);
  }
  void TearDown() override {
    // The clock and exit hooks below capture `this`, so they must be gone before the fixture is
    // destroyed.
    SaveManager = Game_SaveManager();
    SetSaveSnapshotParts(nullptr);
    SetSaveClockForTest(nullptr);
    SetSaveFileExitForTest(nullptr);
    SetDataFileExitHandler(nullptr);
    SetErrorReportKitForTest(nullptr);
    platform::testing::ClearFileFaults();
    platform::testing::SetSafeWriteStepHook(nullptr);
    Screen = Game_Screen();
    Game_Settings::SetString(0, "");
    platform::testing::SetExecutableFolder("");
    LanguageIndex = 1;
  }

  // May be called repeatedly in one test, so the folder already being there has to count as
  // success. A failed ASSERT leaves only this function; the calling test runs on.
  void PutFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    ASSERT_TRUE(platform::CreateFolder(folder_ / "Save"));
    ASSERT_TRUE(platform::WriteBinaryFile(path, bytes.data(), bytes.size()));
  }
  // A file that cannot be read gives the same empty vector as an empty file; use Exists to tell
  // them apart.
  std::vector<uint8_t> FileAt(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (!platform::ReadWholeFile(path, &bytes)) return {};
    return bytes;
  }
  bool Exists(const std::string& path) { return platform::FileExists(path); }

  test_support::TempFolder folder_;
  StubSnapshots snapshots_;
  test_support::AcknowledgingReportKit kit_;
  int64_t clock_ = 1;
  int game_exits_ = 0;
  // Stays -1 as long as the data file exit handler has not run.
  int data_exit_code_ = -1;
  std::string name_;
  Game_SaveManager::FileKey key_;  // what the manager keeps name_'s snapshot and flags by
};

}  // namespace save_test
