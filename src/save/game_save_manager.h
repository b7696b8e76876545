#pragma once
// Game_SaveManager: the one object that knows the save files of the running game. For
// every save file name it has met it keeps a snapshot: saving captures the live game
// into the file's snapshot and writes it; loading reads the file into its snapshot
// and, for a load proper, on into the live game; single values are read from and
// written into the snapshot alone, and a changed snapshot is written at the next
// flush. One global.
//
// A file name is the game folder's path followed by the slot name, with "/" as the
// only separator. The snapshots and their flags are kept by the file a name reaches
// (platform::PathKey), not by its text: the file layer takes "Save/Sys.sav",
// "save/sys.sav" and "Save//Sys.sav" for one file, and two snapshots of it would write
// over each other's values; "Save/Sys.sav" and "Save/sys.sav" both on disk are two
// files, each opened by its own name. The name as given serves the reports and the
// file itself.
//
// A key's text changes while a copy named by letter case alone comes and goes beside
// the file (a backup of "Save" as "save"), so each loaded snapshot and missing flag also
// keeps the identity of the file as the game last read or wrote it: when the file the
// name reaches is another, or was changed from outside, it is read again. Otherwise a
// snapshot left under an older key would come back into use after the game had saved
// into the file, and be written over it.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/error_report.h"
#include "platform/files.h"
#include "platform/folder_listings.h"
#include "save/game_save_state.h"

class Game_SaveManager {
 public:
  Game_SaveManager() = default;
  // Destroys the snapshots; writes nothing.
  ~Game_SaveManager() = default;
  Game_SaveManager(Game_SaveManager&&) = default;
  Game_SaveManager& operator=(Game_SaveManager&&) = default;

  // The file of a slot: "<prefix><slot, two digits at least>.sav", or the prefix
  // itself for slot 0, in the game folder.
  static std::string SlotFileName(int32_t slot, const std::string& prefix);
  // The folder listings the save files are reached through, between operations.
  platform::FolderListings& Listings() { return listings_; }

  // Captures the live game into the slot's snapshot and writes the file. True without
  // doing anything during replay playback.
  bool SaveSlot(int32_t slot, const std::string& prefix);
  // Reads the slot's file into its snapshot; with `live` on into the live game, with
  // `replay` into the input replay for playback. A plain load answers from what is
  // already known of the file. A file that fails its checks leaves the live game as
  // it was.
  bool LoadSlot(int32_t slot, bool live, bool replay, const std::string& prefix);
  int32_t ReadSlotNumber(int32_t slot, int32_t id, const std::string& prefix);
  std::string ReadSlotString(int32_t slot, int32_t id, const std::string& prefix);
  void WriteSlotNumber(int32_t slot, int32_t id, int32_t value, const std::string& prefix);
  void WriteSlotString(int32_t slot, int32_t id, const std::string& text, const std::string& prefix);
  // Writes every file whose snapshot a variable write changed; every pending write is
  // dropped, written or not, each just before its own write. The writes that failed are
  // told once the whole list is written: all in the error log first, then each on a
  // panel of its own. Always true.
  // Within an operation (a report it raised) only what WriteWaitingValues writes.
  // While reports are silent (a return to the title or a reset pending) the writes that
  // failed are still logged.
  bool FlushPending();
  // FlushPending as the game ends (its end command, the window's close, a signal, a
  // restart): no panel shows, and each write that failed goes to the error log and on
  // standard error, naming its file.
  bool FlushPendingAsTheGameEnds();
  // Drops every snapshot and every loaded and missing flag, but those of files whose
  // writes wait for the flush.
  void Reset();

  // Writes the snapshot for `name` (a UTF-8 path in the game folder) into that file.
  // The old file is replaced only once the new one is wholly on disk; on any failure
  // it stays as it was, the player is told and the result is false.
  bool WriteFile(const std::string& name);

  // Opens, checks and reads the file `name` into its snapshot, or with `live` into the
  // live game. Damaged files, files of another game and of a newer format are renamed
  // aside and reported. The checked bytes are kept until ReleaseReadFile, so that they
  // can be read again with RereadBody.
  bool ReadFile(const std::string& name, bool live);
  // Reads the blocks of the last file that ReadFile accepted once more, into the
  // snapshot or the live game; false when no such file is kept or it falls short.
  bool RereadBody(const std::string& name, bool live);
  void ReleaseReadFile();

  // The snapshot of the file a name reaches, made fresh when there is none.
  Game_SaveState& SnapshotOf(const std::string& name);

  // The file a name reaches, however it is spelt (platform::PathKey), as known in this
  // frame.
  using FileKey = std::u32string;
  FileKey KeyOf(const std::string& name);

  std::map<FileKey, Game_SaveState> Snapshots;
  std::map<FileKey, uint8_t> LoadedFlags;
  std::map<FileKey, uint8_t> MissingFlags;
  // The file as the game last read or wrote it (or found none), for every loaded or
  // missing flag.
  std::map<FileKey, platform::FileIdentity> FileIdentities;
  std::string CurrentFile;
  // Where the file being read was read from: the file its name reached then, which a
  // rename aside must take, whatever the name reaches meanwhile.
  std::string CurrentPath;
  // The files whose snapshot a variable write changed, each with the name it was
  // first changed through, which the flush writes it by.
  std::map<FileKey, std::string> PendingWrites;

 private:
  // What a name reaches, as the folders stood when they were last taken in. Every read
  // and write of the file goes through its path, so that the key, the identity and the
  // bytes are always of one file.
  const platform::ReachedFile& Reach(const std::string& name);
  // Whether the loaded snapshot or missing flag of `key` still stands for the file the
  // name reaches: one whose writes wait for the flush is newer than any file.
  bool StillKnown(const std::string& name, const FileKey& key);
  // Drops the snapshot and flags of a file that changed since the game last saw it.
  void ForgetFile(const FileKey& key);
  // Records the file that the snapshot or flag of `key` now stands for.
  void RecordFile(const FileKey& key, const platform::FileIdentity& identity);
  // Takes in what changed in the folders since the last call, and moves every waiting
  // write to the key its name reaches now (FollowWaitingWrites).
  void FollowFolderChanges();
  // Moves every waiting write to the key its name reaches now; one whose name reaches
  // another file now is dropped.
  void FollowWaitingWrites();
  // Whether the file at `path` is the one the snapshot of `key` was made of (or no
  // file, as none was).
  bool StandsFor(const FileKey& key, const std::string& path);
  // Takes in, at the start of an operation, the changes that are due then
  // (FolderListings::CatchUp): keys never change in the middle of one.
  void CatchUp();
  // The flush of a report raised within an operation: the report may wait for the player
  // without end, and the process may be killed or hung up meanwhile. Writes every waiting
  // value by the key it waits under, the folders not taken in, so that no key moves under
  // the operation; leaves out the files the running operations hold, and any whose name
  // no longer reaches the file its snapshot was made of (the next flush decides on it).
  void WriteWaitingValues();
  // Whether a running operation works on the file of `key`.
  bool Held(const FileKey& key);
  // A write that failed: the report's two texts and the file, as the game named it.
  struct WriteFailure {
    ReportedError report;
    std::string file;
  };
  // Tells the player that a file could not be written, or, while the flush writes its
  // list, keeps the report for the list's end.
  void ReportWriteFailure(const std::string& first, const std::string& second, const std::string& file);
  // Tells failed writes: each on a panel of its own while the game plays; else in the
  // error log, and on standard error when the game ends, where a player who saw its
  // window close looks (each one that no player answered at its panel).
  void TellWriteFailures(const std::vector<WriteFailure>& failures);
  // Whether the game is ending: the flush of an end, or a scene left to quit.
  bool GameEnds() const;
  // A plain read of the file `name`: answers from what is known of it while that still
  // stands for the file.
  bool LoadFile(const std::string& name);
  bool ReadAndCheckFile(const std::string& name, bool live);
  void ChangeSnapshot(int32_t slot, const std::string& prefix, const std::function<void(Game_SaveState&)>& change);

  struct Operation;
  // How many operations run: a report within one writes only the values that wait
  // elsewhere (WriteWaitingValues).
  int operations_ = 0;
  // The names of the files the running operations work on, the innermost last.
  std::vector<std::string> held_files_;
  // While the flush writes its list: the reports of the writes that failed, in order.
  bool holding_reports_ = false;
  std::vector<WriteFailure> held_reports_;
  // While the flush of the game's end runs.
  bool game_ending_ = false;

  // The folders of the names met, followed from frame to frame, and what each name
  // reaches while they stay as they were (known_epoch_). A save menu reads the same
  // files every frame: a folder is read once, never one above the game folder, and an
  // unchanged file costs no look at the disk. The changes come in at each flush (once a
  // frame), right after a file is set aside, and at the start of an operation once the
  // process has changed files or a notice came (CatchUp). A folder without notices is
  // looked at again only by the first two and after the process's own changes, so a
  // change from outside to it is seen in the next frame.
  platform::FolderListings listings_;
  std::map<std::string, platform::ReachedFile> known_files_;
  uint64_t known_epoch_ = 0;
  // The unscrambled file that ReadFile accepted last, and where its blocks start.
  std::vector<uint8_t> read_bytes_;
  int32_t read_body_start_ = 0;
  int16_t read_format_version_ = 0;
  int32_t read_text_is_utf8_ = 0;
};

extern Game_SaveManager SaveManager;
