#pragma once
// What the save file writer and reader need of the save manager's snapshots: the
// blocks of one snapshot (the map, system block, variable store, hero, pictures,
// changeable database and replay) and the few changes a file makes to it.
//
// The manager's own snapshots serve unless a test installs other parts here.

#include <string>

class Game_SaveManager;

class Game_SaveSnapshotParts {
 public:
  virtual ~Game_SaveSnapshotParts() = default;

  // Writes the blocks of the snapshot for `name` (made fresh when there is none) into
  // the save stream, from the map state to the replay block. Runs in the sizing pass
  // and in the writing pass and writes the same bytes in both. False refuses the save:
  // a count or a length that the file's fields cannot hold.
  virtual bool WriteBody(const std::string& name) = 0;

  // Readies the snapshot for `name` before its file is read (made fresh when there is
  // none, its parts reset); with `live`, clears what a load into the live game drops.
  virtual void Prepare(const std::string& name, bool live) = 0;
  // Reads the blocks from the save stream into the snapshot for `name`, or with
  // `live` into the live game. Failures show only in the stream's overrun flag.
  virtual void ReadBody(const std::string& name, bool live) = 0;
  // Whether the live changeable database has any types.
  virtual bool LiveDatabaseHasTypes() = 0;

  // The snapshot now stands for a file: its variable store points at its own system
  // block and its system variable 24 is 1.
  virtual void MarkHoldsFile(const std::string& name) = 0;
  // Replaces the snapshot for `name` by a freshly built one (its file is damaged).
  virtual void ReplaceWithFresh(const std::string& name) = 0;
};

// The blocks of a manager's own snapshots (Game_SaveState).
class Game_SaveSnapshotBlocks final : public Game_SaveSnapshotParts {
 public:
  explicit Game_SaveSnapshotBlocks(Game_SaveManager& manager) : manager_(manager) {}
  bool WriteBody(const std::string& name) override;
  void Prepare(const std::string& name, bool live) override;
  void ReadBody(const std::string& name, bool live) override;
  bool LiveDatabaseHasTypes() override;
  void MarkHoldsFile(const std::string& name) override;
  void ReplaceWithFresh(const std::string& name) override;

 private:
  Game_SaveManager& manager_;
};

// nullptr: the manager's own snapshots. The caller keeps the parts alive.
void SetSaveSnapshotParts(Game_SaveSnapshotParts* parts);
Game_SaveSnapshotParts* SaveSnapshotParts();
