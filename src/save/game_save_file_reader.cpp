// The save file's reading procedure: the whole file is read, unscrambled and judged
// before a snapshot counts as loaded. A file that does not read as a save, being
// damaged, cut short or failing its checksum, is reported and, when it has a save's
// name, set aside as ".broken", so that no later write replaces it; the game goes on.

#include <array>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "base/error_report.h"
#include "base/event_location.h"
#include "catalogue/localize.h"
#include "data/game_data_file_stream.h"
#include "data/game_save_stream.h"
#include "interpreter/game_end_hooks.h"
#include "net/download_wait_cell.h"
#include "platform/file_source.h"
#include "save/game_save_manager.h"
#include "save/game_save_snapshot_parts.h"
#include "save/save_file_layout.h"
#include "save/save_file_names.h"
#include "save/save_file_testing.h"
#include "save/save_header.h"
#include "state/game_screen.h"

namespace {

constexpr const char* kBrokenSuffix = ".broken";

std::function<void()>& ExitHandler() {
  static std::function<void()> handler;
  return handler;
}

void EndProgram() {
  if (ExitHandler()) {
    ExitHandler()();
    return;
  }
  ExitGameHook();
}

// The stream reads `bytes` from `position`; nothing else uses it meanwhile.
void StartReading(std::vector<uint8_t>& bytes, int32_t position) {
  SaveStream.buffer = bytes.data();
  SaveStream.size = static_cast<int32_t>(bytes.size());
  SaveStream.capacity = 0;
  SaveStream.overrun = 0;
  SaveStream.position = position;
}

void StopReading() {
  SaveStream.buffer = nullptr;
  SaveStream.position = 0;
}

enum class Damage { kFirstByte, kBlocks, kEndByte, kCut, kChecksum };

bool SetAsideAsDamaged(Game_SaveManager& manager, Game_SaveSnapshotParts& parts, const std::string& name,
                       Damage damage) {
  parts.ReplaceWithFresh(name);
  if (!MaySetSaveFileAside(manager)) {
    ReportFileLeftInPlace(name);
    return false;
  }
  SetSaveFileAside(manager, kBrokenSuffix);
  ReportError(Localize("セーブデータが破損しています、.brokenファイルに置き換えました"),
              damage == Damage::kBlocks ? name : std::string(), "");
  return false;
}

// The blocks from the map state to the replay. A file loaded into the live game that
// brings no changeable-database types leaves a game that cannot go on: it ends.
// False when the game was ended.
bool ReadBlocks(Game_SaveSnapshotParts& parts, const std::string& name, bool live) {
  Screen.RunningInterpreter = nullptr;
  parts.ReadBody(name, live);
  // No download runs for a script that waited when the game was saved.
  if (live) DownloadWaitCell::ClearUnlinked();
  if (!live || parts.LiveDatabaseHasTypes()) return true;
  Screen.ResetPending = 0;
  Screen.SceneState = 1;  // so that the report is shown
  ReportError(Localize("マップならびに可変DB情報が保存されていないセーブデータをロードしました、ゲームを終了します"),
              FormatEventLocation(), "");
  Screen.SceneState = -1;
  StopReading();
  EndProgram();
  return false;
}

}  // namespace

void SetSaveFileExitForTest(std::function<void()> handler) { ExitHandler() = std::move(handler); }

bool Game_SaveManager::ReadFile(const std::string& name, bool live) {
  if (ReadAndCheckFile(name, live)) return true;
  // A file set aside leaves its name reaching another file, or none, at once: a value
  // written through the name next goes into that file. A name that reached no file
  // changed nothing.
  const auto missing = MissingFlags.find(KeyOf(name));
  if (missing == MissingFlags.end() || missing->second != 1) FollowFolderChanges();
  return false;
}

bool Game_SaveManager::ReadAndCheckFile(const std::string& name, bool live) {
  ReleaseReadFile();
  CurrentFile = name;
  Game_SaveSnapshotBlocks own(*this);
  Game_SaveSnapshotParts* parts = SaveSnapshotParts() != nullptr ? SaveSnapshotParts() : &own;
  std::vector<uint8_t> bytes;
  const platform::ReachedFile reached = Reach(name);
  const FileKey& key = reached.key;
  CurrentPath = reached.path;
  // Taken before the read: a change made meanwhile shows as another file next time.
  RecordFile(key, listings_.IdentityOf(reached.path));
  if (!platform::CurrentFileSource().ReadWhole(reached.path, &bytes)) {
    MissingFlags[key] = 1;
    return false;
  }
  MissingFlags[key] = 0;
  parts->Prepare(name, live);
  SaveStream.overrun = 0;
  // One too large for the stream's 32-bit positions is left alone.
  if (bytes.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
    StopReading();
    return false;
  }
  // Nothing of a file too short for its header and first byte is looked at.
  if (bytes.size() < static_cast<size_t>(kSaveMinimumFileSize)) {
    StopReading();
    return SetAsideAsDamaged(*this, *parts, name, Damage::kCut);
  }

  const std::array<uint8_t, 3> seeds{bytes[kSaveSeed1Offset], bytes[kSaveSeed2Offset], bytes[kSaveSeed3Offset]};
  uint8_t checksum = bytes[kSaveChecksumOffset];
  ScrambleDataBuffer(bytes, kSaveHeaderSize, static_cast<int64_t>(bytes.size()), 3, seeds.data(), kScrambleNone,
                     nullptr, name);
  StartReading(bytes, kSaveHeaderSize);
  SaveStream.text_is_utf8 = bytes[kSaveUtf8FlagOffset] == kSaveUtf8Flag ? 1 : 0;

  uint8_t first = 0;
  SaveStream.ReadByte(&first);
  if (first != kSaveEndByte) {
    StopReading();
    return SetAsideAsDamaged(*this, *parts, name, Damage::kFirstByte);
  }
  if (!SaveHeader_Check()) {
    // A file of another game or of a newer format has been set aside and reported.
    const bool cut = SaveStream.overrun != 0;
    StopReading();
    return cut ? SetAsideAsDamaged(*this, *parts, name, Damage::kCut) : false;
  }
  const int32_t body_start = SaveStream.position;
  if (!ReadBlocks(*parts, name, live)) return false;
  if (SaveStream.overrun || SaveStream.Remaining() > kSaveMaxTrailingBytes) {
    StopReading();
    return SetAsideAsDamaged(*this, *parts, name, Damage::kBlocks);
  }
  uint8_t last = 0;
  if (!SaveStream.ReadByte(&last)) {
    StopReading();
    return SetAsideAsDamaged(*this, *parts, name, Damage::kCut);
  }
  if (last != kSaveEndByte) {
    StopReading();
    return SetAsideAsDamaged(*this, *parts, name, Damage::kEndByte);
  }

  // The sum covers the body up to the end byte; bytes after it are not the game's.
  const int32_t end = SaveStream.position;
  StopReading();
  if (seeds[0] != 0 || seeds[1] != 0 || seeds[2] != 0) {
    // A save that fails its sum is damage like any other: the game goes on.
    uint8_t sum = 0;
    ScrambleDataBuffer(bytes, kSaveHeaderSize, end, 0, nullptr, kScrambleStore, &sum, name);
    if (sum != checksum) return SetAsideAsDamaged(*this, *parts, name, Damage::kChecksum);
  }
  parts->MarkHoldsFile(name);
  LoadedFlags[key] = 1;
  read_bytes_ = std::move(bytes);
  read_body_start_ = body_start;
  read_format_version_ = SaveStream.format_version;
  read_text_is_utf8_ = SaveStream.text_is_utf8;
  return true;
}

bool Game_SaveManager::RereadBody(const std::string& name, bool live) {
  if (read_bytes_.empty()) return false;
  Game_SaveSnapshotBlocks own(*this);
  Game_SaveSnapshotParts* parts = SaveSnapshotParts() != nullptr ? SaveSnapshotParts() : &own;
  StartReading(read_bytes_, read_body_start_);
  SaveStream.format_version = read_format_version_;
  SaveStream.text_is_utf8 = read_text_is_utf8_;
  if (!ReadBlocks(*parts, name, live)) return false;
  const bool whole = !SaveStream.overrun;
  StopReading();
  if (whole) parts->MarkHoldsFile(name);
  return whole;
}

void Game_SaveManager::ReleaseReadFile() {
  std::vector<uint8_t>().swap(read_bytes_);
  read_body_start_ = 0;
}
