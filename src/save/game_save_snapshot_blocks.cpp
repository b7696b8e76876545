// The save file's items 4 to 10 from and into the manager's snapshots.

#include "data/database.h"
#include "data/game_save_stream.h"
#include "interpreter/main_interpreter.h"
#include "save/game_save_manager.h"
#include "save/game_save_snapshot_parts.h"
#include "save/save_header.h"

// The blocks go out in the order in which ReadIntoSnapshot and ReadLiveBlocks take them back, so a
// change of order here needs the same change in both readers.
bool Game_SaveSnapshotBlocks::WriteBody(const std::string& name) {
  Game_SaveState& snapshot = manager_.SnapshotOf(name);
  snapshot.MapState.Save();
  snapshot.System.Save();
  snapshot.Variables.Save();
  snapshot.Hero.Save();
  const std::vector<Game_Picture>& pictures = snapshot.Pictures.records;
  if (!SaveFile_WritePictureCount(static_cast<int64_t>(pictures.size()))) return false;
  for (const Game_Picture& picture : pictures) picture.WriteSave();
  snapshot.Database.SaveChangeable();
  SaveStream.WriteByte(0);  // the recording itself is never written
  return true;
}

// The flag goes unused: the snapshot is reset either way, and the live game is cleared later, in
// ReadIntoLiveGame.
void Game_SaveSnapshotBlocks::Prepare(const std::string& name, bool) {
  Game_SaveState& snapshot = manager_.SnapshotOf(name);
  snapshot.MapState.Reset();
  snapshot.Variables = Game_VariableStore();
  snapshot.Hero = Game_Player();
  snapshot.System = Game_SystemState();
  RenewMainInterpreter(snapshot.Interpreter);
  snapshot.Database = Game_Database();
  snapshot.Pictures.Clear(false);
  snapshot.PointStoreAtOwnSystem();
  snapshot.System.SystemValue24 = 0;
}

// With live set, the snapshot only lends the call: ReadIntoLiveGame works on the global records
// and leaves the snapshot's own parts alone.
void Game_SaveSnapshotBlocks::ReadBody(const std::string& name, bool live) {
  manager_.SnapshotOf(name).RestoreLive(live, false);
}

bool Game_SaveSnapshotBlocks::LiveDatabaseHasTypes() { return !ChangeableDatabase.types.empty(); }

void Game_SaveSnapshotBlocks::MarkHoldsFile(const std::string& name) {
  Game_SaveState& snapshot = manager_.SnapshotOf(name);
  snapshot.PointStoreAtOwnSystem();
  snapshot.System.SystemValue24 = 1;
}

// The temporary is moved in, and the move assignment points the variable store at this snapshot's
// parts instead of the temporary's, which end with the statement.
void Game_SaveSnapshotBlocks::ReplaceWithFresh(const std::string& name) {
  manager_.SnapshotOf(name) = Game_SaveState();
}
