#include "save/game_save_manager.h"

#include "save/game_save_snapshot_parts.h"

namespace {
Game_SaveSnapshotParts* snapshot_parts = nullptr;
}  // namespace

void SetSaveSnapshotParts(Game_SaveSnapshotParts* parts) { snapshot_parts = parts; }
Game_SaveSnapshotParts* SaveSnapshotParts() { return snapshot_parts; }

// Nothing marks a file pending until the slot operations land, so there is nothing
// to write.
void Game_SaveManager::FlushPending() { PendingFlags.clear(); }
