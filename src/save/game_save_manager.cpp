#include "save/game_save_manager.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "base/error_report.h"
#include "base/event_location.h"
#include "base/file_utilities.h"
#include "base/test_play_mode.h"
#include "catalogue/localize.h"
#include "data/game_save_stream.h"
#include "platform/files.h"
#include "save/game_save_snapshot_parts.h"
#include "state/game_input_replay.h"
#include "state/game_screen.h"
#include "text/game_choice_window.h"
#include "text/game_message_window.h"

namespace {

Game_SaveSnapshotParts* snapshot_parts = nullptr;

// The running event's and the running common event's own variables mean nothing
// inside a save file.
bool IsRunningSelfVariable(int32_t id) {
  return variable_id::In(id, variable_id::kRunningMapSelf, variable_id::kRunningMapSelfEnd) ||
         variable_id::In(id, variable_id::kRunningCommonSelf, variable_id::kRunningCommonSelfEnd);
}

bool IsRunningCommonSelfVariable(int32_t id) {
  return variable_id::In(id, variable_id::kRunningCommonSelf, variable_id::kRunningCommonSelfEnd);
}

// A file name given with slot 0 must stay inside the game folder.
bool LeavesGameFolder(const std::string& prefix) {
  return prefix.find(':') != std::string::npos || prefix.find("..") != std::string::npos;
}

// Moves the entry of `from` onto `to`, replacing what `to` held.
template <typename Value>
void MoveEntry(std::map<std::u32string, Value>& map, const std::u32string& from, const std::u32string& to) {
  auto node = map.extract(from);
  map.erase(to);
  if (node.empty()) return;
  node.key() = to;
  map.insert(std::move(node));
}

// No window may hand a choice or clear a wait inside the state a load brings.
void CloseWindows() {
  if (SceneMessageWindow != nullptr) SceneMessageWindow->Close();
  if (SceneChoiceWindow != nullptr) SceneChoiceWindow->Close();
}

}  // namespace

void SetSaveSnapshotParts(Game_SaveSnapshotParts* parts) { snapshot_parts = parts; }
Game_SaveSnapshotParts* SaveSnapshotParts() { return snapshot_parts; }

std::string Game_SaveManager::SlotFileName(int32_t slot, const std::string& prefix) {
  std::string slot_name = prefix;
  if (slot != 0) {
    char number[16];
    std::snprintf(number, sizeof number, "%.2i", static_cast<int>(slot));
    slot_name += std::string(number) + ".sav";
  }
  std::string name = GetExeFolderUtf8() + slot_name;
  std::replace(name.begin(), name.end(), '\\', '/');
  return name;
}

const platform::ReachedFile& Game_SaveManager::Reach(const std::string& name) {
  if (known_epoch_ != listings_.Epoch()) {
    known_files_.clear();
    known_epoch_ = listings_.Epoch();
  }
  const auto known = known_files_.find(name);
  if (known != known_files_.end()) return known->second;
  return known_files_.emplace(name, platform::ReachFile(name, GetExeFolderUtf8(), &listings_)).first->second;
}

Game_SaveManager::FileKey Game_SaveManager::KeyOf(const std::string& name) { return Reach(name).key; }

bool Game_SaveManager::StillKnown(const std::string& name, const FileKey& key) {
  if (PendingWrites.contains(key)) return true;
  const auto known = FileIdentities.find(key);
  return known != FileIdentities.end() && known->second == listings_.IdentityOf(Reach(name).path);
}

void Game_SaveManager::ForgetFile(const FileKey& key) {
  Snapshots.erase(key);
  LoadedFlags.erase(key);
  MissingFlags.erase(key);
  FileIdentities.erase(key);
}

void Game_SaveManager::RecordFile(const FileKey& key, const platform::FileIdentity& identity) {
  // Another key's snapshot of this very file was left behind by a key that changed. It
  // goes: the safe write takes turns between two inodes, and where file times keep whole
  // seconds such a snapshot could pass for the file again.
  if (identity.exists) {
    std::vector<FileKey> left_behind;
    for (const auto& [other, known] : FileIdentities) {
      if (other != key && known.exists && known.device == identity.device && known.inode == identity.inode &&
          !PendingWrites.contains(other)) {
        left_behind.push_back(other);
      }
    }
    for (const FileKey& other : left_behind) ForgetFile(other);
  }
  FileIdentities[key] = identity;
}

// Marks a running operation: a report made meanwhile takes no folder changes in and
// leaves the files it holds alone, so that nothing the operation holds (a snapshot it
// changes, a key it worked out) moves under it.
struct Game_SaveManager::Operation {
  explicit Operation(Game_SaveManager& manager) : manager_(manager), held_(manager.held_files_.size()) {
    ++manager_.operations_;
  }
  ~Operation() {
    --manager_.operations_;
    if (manager_.held_files_.size() > held_) manager_.held_files_.resize(held_);
  }
  Operation(const Operation&) = delete;
  Operation& operator=(const Operation&) = delete;

  void Hold(const std::string& name) const { manager_.held_files_.push_back(name); }

 private:
  Game_SaveManager& manager_;
  size_t held_;
};

void Game_SaveManager::CatchUp() {
  if (listings_.CatchUp()) FollowWaitingWrites();
}

Game_SaveState& Game_SaveManager::SnapshotOf(const std::string& name) { return Snapshots[KeyOf(name)]; }

bool Game_SaveManager::SaveSlot(int32_t slot, const std::string& prefix) {
  if (ReplayPlaybackActive) return true;
  if (slot == 0 && LeavesGameFolder(prefix)) {
    if (TestPlayMode) {
      ReportError(Localize("[セーブ処理] ﾃｽﾄ専用ｴﾗｰ:絶対ｱﾄﾞﾚｽ指定か上位ﾌｫﾙﾀﾞ指定(..)が行われています。"),
                  Localize("ゲームフォルダ外部にはファイル出力できません。"), FormatEventLocation());
    }
    return false;
  }
  const Operation operation(*this);
  CatchUp();
  const std::string name = SlotFileName(slot, prefix);
  operation.Hold(name);
  SnapshotOf(name).CaptureLive();
  SystemState.LastSaveSlot = slot;
  return WriteFile(name);
}

bool Game_SaveManager::LoadFile(const std::string& name) {
  const FileKey key = KeyOf(name);
  if (LoadedFlags[key] == 1 || MissingFlags[key] == 1) {
    if (StillKnown(name, key)) return LoadedFlags[key] == 1;
    // Another file now, or this one changed from outside: what was known is older.
    ForgetFile(key);
  }
  const bool read = ReadFile(name, false);
  ReleaseReadFile();
  return read;
}

bool Game_SaveManager::LoadSlot(int32_t slot, bool live, bool replay, const std::string& prefix) {
  const Operation operation(*this);
  CatchUp();
  const std::string name = SlotFileName(slot, prefix);
  operation.Hold(name);
  if (!live && !replay) return LoadFile(name);
  // Every check runs on the snapshot first: a file that fails leaves the live game
  // as it was.
  if (!ReadFile(name, false)) {
    ReleaseReadFile();
    return false;
  }
  if (replay) {
    ReleaseReadFile();
    Screen.SceneState = 0;
    ReplayPlaybackActive = 1;
    ReplayPlaybackEnded = 0;
    InputReplay = SnapshotOf(name).Replay;
    return true;
  }
  if (!live) {
    ReleaseReadFile();
    return true;
  }
  CloseWindows();
  Map.ParallelSlots.clear();
  Map.Events.clear();
  const bool restored = RereadBody(name, true);
  ReleaseReadFile();
  if (!restored) return false;
  SystemState.LastSaveSlot = slot;
  Reset();
  return true;
}

int32_t Game_SaveManager::ReadSlotNumber(int32_t slot, int32_t id, const std::string& prefix) {
  if (slot < 0 || IsRunningSelfVariable(id)) return 0;
  const Operation operation(*this);
  if (!LoadSlot(slot, false, false, prefix)) return 0;
  Game_SaveState& snapshot = SnapshotOf(SlotFileName(slot, prefix));
  return snapshot.Variables.GetInt(id, 0, &snapshot.Database);
}

std::string Game_SaveManager::ReadSlotString(int32_t slot, int32_t id, const std::string& prefix) {
  if (slot < 0) return Localize("ERROR -1番目以下のデータを読みに行っています");
  if (IsRunningCommonSelfVariable(id)) return std::string();
  const Operation operation(*this);
  if (!LoadSlot(slot, false, false, prefix)) return std::string();
  Game_SaveState& snapshot = SnapshotOf(SlotFileName(slot, prefix));
  return snapshot.Variables.GetString(id, &snapshot.Database);
}

void Game_SaveManager::ChangeSnapshot(int32_t slot, const std::string& prefix,
                                      const std::function<void(Game_SaveState&)>& change) {
  const Operation operation(*this);
  CatchUp();
  const std::string name = SlotFileName(slot, prefix);
  operation.Hold(name);
  FileKey key = KeyOf(name);
  // A damaged file set aside may leave the name reaching another file ("Save/sys.sav"
  // beside "Save/Sys.sav"): that one is read before the value goes into it, or its other
  // values would be written over with a fresh game's. A turn ends with the name reaching
  // what it did before the read, which only a file set aside puts off.
  for (;;) {
    LoadFile(name);
    const FileKey reached = KeyOf(name);
    if (reached == key) break;
    key = reached;
  }
  Game_SaveState& snapshot = Snapshots[key];
  // A snapshot that holds no file starts as a fresh game, unless it already holds
  // writes that wait for the flush: those would be lost. It stands for what the name
  // reaches now: nothing, once a damaged file is set aside.
  if (LoadedFlags[key] != 1 && !PendingWrites.contains(key)) {
    snapshot.RenewParts();
    RecordFile(key, listings_.IdentityOf(Reach(name).path));
  }
  change(snapshot);
  PendingWrites.try_emplace(key, name);
}

void Game_SaveManager::WriteSlotNumber(int32_t slot, int32_t id, int32_t value, const std::string& prefix) {
  if (slot < 0 || IsRunningSelfVariable(id)) return;
  ChangeSnapshot(slot, prefix, [&](Game_SaveState& s) { s.Variables.SetInt(id, value, &s.Database); });
}

void Game_SaveManager::WriteSlotString(int32_t slot, int32_t id, const std::string& text,
                                       const std::string& prefix) {
  if (slot < 0 || IsRunningCommonSelfVariable(id)) return;
  ChangeSnapshot(slot, prefix, [&](Game_SaveState& s) { s.Variables.SetString(id, text, &s.Database); });
}

void Game_SaveManager::FollowFolderChanges() {
  listings_.Refresh();
  FollowWaitingWrites();
}

void Game_SaveManager::FollowWaitingWrites() {
  // A file set aside, or changed from outside, can make a name reach another key
  // ("Save/sys.sav" once "Save/Sys.sav" beside it is gone): a waiting write follows its
  // name there while the name reaches the file it was made on, or the flush would write
  // a fresh game over the file and the next read of the name would miss the value. When
  // the name reaches another file now (its own renamed or removed from outside, or
  // another copied into its place, by the game's own file commands too), the write is
  // dropped: made before that change, it would put an older snapshot, or another
  // file's values, over what the file holds now.
  std::map<FileKey, std::string> pending;
  pending.swap(PendingWrites);
  for (auto& [key, name] : pending) {
    const platform::ReachedFile reached = Reach(name);
    if (!StandsFor(key, reached.path) || (reached.key != key && PendingWrites.contains(reached.key))) {
      ForgetFile(key);
      continue;
    }
    if (reached.key != key) {
      MoveEntry(Snapshots, key, reached.key);
      MoveEntry(LoadedFlags, key, reached.key);
      MoveEntry(MissingFlags, key, reached.key);
      MoveEntry(FileIdentities, key, reached.key);
    }
    PendingWrites.try_emplace(reached.key, std::move(name));
  }
}

bool Game_SaveManager::StandsFor(const FileKey& key, const std::string& path) {
  const auto known = FileIdentities.find(key);
  const platform::FileIdentity now = listings_.IdentityOf(path);
  if (known == FileIdentities.end()) return !now.exists;
  // A file rewritten in place is still the file: its newer bytes are the game's to
  // write over, as any save is.
  return known->second.exists == now.exists &&
         (!now.exists || (known->second.device == now.device && known->second.inode == now.inode));
}

bool Game_SaveManager::FlushPending() {
  if (operations_ > 0) {
    WriteWaitingValues();
    return true;
  }
  // A file read outside any operation: nothing is known of what its reader holds, and
  // the writes would run through the stream under it. They wait for the next flush.
  if (SaveStream.buffer != nullptr && SaveStream.dry_run == 0 && SaveStream.capacity == 0) return true;
  const Operation operation(*this);
  FollowFolderChanges();
  // A report waits for the player without end, and the process may be killed meanwhile:
  // the list is written whole before a failed write is told, each write coming off it
  // just before it is made (not the whole list at once), so that any other report made
  // on the way finds the rest of the list (WriteWaitingValues). Writes that come in
  // meanwhile wait for the next flush.
  std::vector<FileKey> keys;
  for (const auto& entry : PendingWrites) keys.push_back(entry.first);
  holding_reports_ = true;
  for (const FileKey& key : keys) {
    auto entry = PendingWrites.extract(key);
    if (!entry.empty()) WriteFile(entry.mapped());
  }
  holding_reports_ = false;
  // Every failure reaches the log before the first panel waits: the player may end the
  // game there, and the panels after it would then never come.
  TellWriteFailures(std::exchange(held_reports_, {}));
  return true;
}

bool Game_SaveManager::FlushPendingAsTheGameEnds() {
  const bool was_ending = std::exchange(game_ending_, true);
  FlushPending();
  game_ending_ = was_ending;
  return true;
}

void Game_SaveManager::WriteWaitingValues() {
  std::vector<std::string> names;
  for (const auto& [key, name] : PendingWrites) {
    const platform::ReachedFile& reached = Reach(name);
    if (reached.key == key && !Held(key) && StandsFor(key, reached.path)) names.push_back(name);
  }
  if (names.empty()) return;
  // The writes run on a stream of their own; a file being read (a block reader that
  // reported) takes its own back afterwards.
  const Game_SaveStream reading = std::exchange(SaveStream, Game_SaveStream());
  for (const std::string& name : names) {
    // Off the list before the write, written or not, as at the flush: a report of its
    // failure flushes again and must not write it twice.
    if (PendingWrites.erase(KeyOf(name)) == 0) continue;
    WriteFile(name);
  }
  SaveStream = reading;
}

bool Game_SaveManager::Held(const FileKey& key) {
  return std::any_of(held_files_.begin(), held_files_.end(),
                     [&](const std::string& name) { return KeyOf(name) == key; });
}

void Game_SaveManager::Reset() {
  // A snapshot whose writes wait for the flush is newer than its file: it stays, with
  // its flags, or the flush would write a fresh game over the file.
  const auto not_pending = [this](const auto& entry) { return !PendingWrites.contains(entry.first); };
  std::erase_if(Snapshots, not_pending);
  std::erase_if(LoadedFlags, not_pending);
  std::erase_if(MissingFlags, not_pending);
  std::erase_if(FileIdentities, not_pending);
  ReleaseReadFile();
}
