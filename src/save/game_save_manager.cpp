#include "save/game_save_manager.h"

// Nothing marks a file pending until saving lands, so there is nothing to write.
void Game_SaveManager::FlushPending() { PendingFiles.clear(); }
