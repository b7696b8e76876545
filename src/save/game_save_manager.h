#pragma once
// Game_SaveManager: save-file name to snapshot, the per-file flags, the current file
// name and one embedded snapshot of the live game. One global.
//
// The save file itself is here: WriteFile, and ReadFile, the reading procedure that
// loading a slot runs. The snapshots they write and read come through
// Game_SaveSnapshotParts; the slot operations come with the snapshots.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct Game_SaveState {};

class Game_SaveManager {
 public:
  Game_SaveManager() = default;
  Game_SaveManager(Game_SaveManager&&) = default;
  Game_SaveManager& operator=(Game_SaveManager&&) = default;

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

  // Writes every save file that waits to be written and empties that set.
  void FlushPending();

  std::vector<std::unique_ptr<Game_SaveState>> Snapshots;
  std::map<std::string, int32_t> SnapshotByFile;
  std::map<std::string, uint8_t> LoadedFlags;
  std::map<std::string, uint8_t> MissingFlags;
  std::map<std::string, int32_t> PendingFlags;
  std::string CurrentFile;
  Game_SaveState Live;

 private:
  // The unscrambled file that ReadFile accepted last, and where its blocks start.
  std::vector<uint8_t> read_bytes_;
  int32_t read_body_start_ = 0;
  int16_t read_format_version_ = 0;
  int32_t read_text_is_utf8_ = 0;
};

extern Game_SaveManager SaveManager;
