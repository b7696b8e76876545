#pragma once
// Game_SaveManager: save-file name to snapshot, the files waiting to be written, the
// current file name and one embedded snapshot of the live game. One global.
//
// Only what the runtime shell calls is here so far: the rebuild at each title start
// and the flush of pending files, of which there are none until saving lands.

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

struct Game_SaveState {};

class Game_SaveManager {
 public:
  Game_SaveManager() = default;
  Game_SaveManager(Game_SaveManager&&) = default;
  Game_SaveManager& operator=(Game_SaveManager&&) = default;

  // Writes every save file that waits to be written and empties that set.
  void FlushPending();

  std::vector<std::unique_ptr<Game_SaveState>> Snapshots;
  std::map<std::string, int32_t> SnapshotByFile;
  std::set<std::string> PendingFiles;
  std::string CurrentFile;
  Game_SaveState Live;
};

extern Game_SaveManager SaveManager;
