// Game_SaveManager::WriteFile: the snapshot is sized in a dry run, written into one
// buffer, scrambled behind a header of seeds and filler, and handed to the file
// system's safe whole-file write, so that the old save survives every failure; and how
// a failed write is told.

#include <array>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "base/error_report.h"
#include "base/file_utilities.h"
#include "base/shell_globals.h"
#include "catalogue/localize.h"
#include "data/game_data_file_stream.h"
#include "data/game_save_stream.h"
#include "platform/clock.h"
#include "platform/crt_random.h"
#include "platform/files.h"
#include "save/game_save_manager.h"
#include "save/game_save_snapshot_parts.h"
#include "save/save_file_layout.h"
#include "save/save_file_testing.h"
#include "save/save_header.h"
#include "state/game_screen.h"

namespace {

std::function<int64_t()>& SaveClock() {
  static std::function<int64_t()> clock;
  return clock;
}

int64_t ClockSeconds() { return SaveClock() ? SaveClock()() : platform::WallClockSeconds(); }

// Items 1 to 11 from offset 20; the header is filled in once the body is scrambled.
// False when the snapshot holds something the file's fields cannot.
bool WriteBody(Game_SaveSnapshotParts& parts, const std::string& name) {
  SaveStream.position = kSaveHeaderSize;
  SaveStream.WriteByte(kSaveEndByte);
  bool fits = SaveHeader_Write() && parts.WriteBody(name);
  // The snapshot now stands for a file; nothing written depends on it, so both
  // passes still write the same bytes.
  parts.MarkHoldsFile(name);
  SaveStream.WriteByte(kSaveEndByte);
  return fits;
}

uint8_t SeedFromGenerator() { return static_cast<uint8_t>((platform::CrtRand() >> 4) & 0xFF); }
uint8_t FillerFromGenerator() { return static_cast<uint8_t>((platform::CrtRand() >> 8) & 0xFF); }

// Seeds from the clock, drawn once more when all three are 0 (a plain file); then the
// header's filler, from the same sequence.
void ScrambleAndFillHeader(std::vector<uint8_t>& file, const std::string& name) {
  platform::CrtSrand(static_cast<unsigned int>(ClockSeconds()));
  std::array<uint8_t, 3> seeds{};
  for (uint8_t& seed : seeds) seed = SeedFromGenerator();
  if (seeds[0] == 0 && seeds[1] == 0 && seeds[2] == 0) {
    for (uint8_t& seed : seeds) seed = SeedFromGenerator();
  }
  std::array<uint8_t, kSaveHeaderSize> header{};
  for (uint8_t& filler : header) filler = FillerFromGenerator();

  uint8_t checksum = 0;
  ScrambleDataBuffer(file, kSaveHeaderSize, static_cast<int64_t>(file.size()), 3, seeds.data(), kScrambleStore,
                     &checksum, name);
  header[kSaveSeed1Offset] = seeds[0];
  header[kSaveSeed2Offset] = seeds[1];
  header[kSaveSeed3Offset] = seeds[2];
  header[kSaveChecksumOffset] = checksum;
  header[kSaveZeroOffset] = 0;
  header[kSaveUtf8FlagOffset] = kSaveUtf8Flag;
  std::copy(header.begin(), header.end(), file.begin());
}

constexpr const char* kAccessFailure =
    "エラー：セーブデータが保存できませんでした、ファイルのアクセス権限を確認してください";
constexpr const char* kDiskFull = "セーブ処理エラー：ハードディスク容量が足りませんでした";
constexpr const char* kDiskFullHint = "不要なデータを削除して、ファイル容量を増やしてください";

// The folders that lead to the file, made by absolute path from the game folder.
void CreateFolders(const std::string& path) {
  const std::string game_folder = GetExeFolderUtf8();
  if (!game_folder.empty() && path.starts_with(game_folder)) {
    CreateDirectoryPath(std::string_view(path).substr(game_folder.size()), game_folder);
  } else {
    CreateDirectoryPath(path, "");
  }
}

// Writes the file at `path`.
platform::FileWriteResult StoreFile(const std::string& path, const std::vector<uint8_t>& file) {
  CreateFolders(path);
  const int64_t free_bytes = platform::FreeDiskSpace(path);
  // An unknown amount (-1) leaves the judgement to the write itself.
  if (free_bytes >= 0 && free_bytes < static_cast<int64_t>(file.size()) - kSaveFreeSpaceAllowance) {
    return platform::FileWriteResult::kDiskFull;
  }
  return platform::WriteWholeFileSafely(path, file.data(), file.size());
}

// The file as the reports show it: from the game folder on.
std::string WithinGameFolder(const std::string& file) {
  return !GameFolder.empty() && file.starts_with(GameFolder) ? file.substr(GameFolder.size()) : file;
}

std::string OneLine(std::string text) {
  for (char& c : text) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  return text;
}

}  // namespace

void SetSaveClockForTest(std::function<int64_t()> clock) { SaveClock() = std::move(clock); }

bool Game_SaveManager::WriteFile(const std::string& name) {
  Game_SaveSnapshotBlocks own(*this);
  Game_SaveSnapshotParts* parts = SaveSnapshotParts() != nullptr ? SaveSnapshotParts() : &own;
  std::vector<uint8_t> file;
  bool fits = true;
  bool measured = WriteSaveStreamTwoPass([&] { fits = WriteBody(*parts, name) && fits; }, &file);
  SaveStream.position = 0;
  if (!fits || !measured) {
    // A file that would read back as damaged is never written over a good one.
    ReportWriteFailure(Localize(kAccessFailure), name, name);
    return false;
  }
  ScrambleAndFillHeader(file, name);
  // The key the snapshot was taken by holds through the write: the folders are taken
  // in again only at the start of the next operation.
  const platform::ReachedFile reached = Reach(name);
  const FileKey& key = reached.key;
  switch (StoreFile(reached.path, file)) {
    case platform::FileWriteResult::kWritten:
      break;
    case platform::FileWriteResult::kDiskFull:
      ReportWriteFailure(Localize(kDiskFull), Localize(kDiskFullHint), name);
      return false;
    case platform::FileWriteResult::kFailed:
      // The report names the file as the game did.
      ReportWriteFailure(Localize(kAccessFailure), name, name);
      return false;
  }
  RecordFile(key, platform::IdentityOfFile(reached.path));
  LoadedFlags[key] = 1;
  MissingFlags[key] = 0;
  PendingWrites.erase(key);
  return true;
}

void Game_SaveManager::ReportWriteFailure(const std::string& first, const std::string& second,
                                          const std::string& file) {
  WriteFailure failure{{first, second, ""}, file};
  if (holding_reports_) {
    held_reports_.push_back(std::move(failure));
  } else {
    TellWriteFailures({std::move(failure)});
  }
}

bool Game_SaveManager::GameEnds() const { return game_ending_ || Screen.SceneState == -1; }

void Game_SaveManager::TellWriteFailures(const std::vector<WriteFailure>& failures) {
  if (failures.empty()) return;
  std::vector<ReportedError> reports;
  for (const WriteFailure& failure : failures) reports.push_back(failure.report);
  size_t answered = 0;
  // The panels are left out as the game ends: it is not to wait for a player now.
  if (!game_ending_ && !ErrorReportIsSilent()) {
    answered = ReportErrorsTogether(reports);
  } else {
    for (const ReportedError& report : reports) LogErrorReport(report);
  }
  if (!GameEnds()) return;
  for (size_t i = answered; i < failures.size(); ++i) {
    std::fprintf(stderr, "Game: %s: %s\n", WithinGameFolder(failures[i].file).c_str(),
                 OneLine(failures[i].report.first).c_str());
  }
}
