#pragma once
// A save file that a run left behind, read back with the program's own reader into a
// snapshot, as the sample game would read it; so a scenario compares what was saved
// field by field.

#include <memory>
#include <string>

#include "save/game_save_state.h"

namespace e2e {

// The snapshot the reader makes of the file `path` (inside the game folder, e.g.
// "Save/SaveData01.sav") of the sample game in `game_folder` (with its trailing "/");
// nullptr when the reader refuses the file.
std::unique_ptr<Game_SaveState> ReadSaveFile(const std::string& game_folder, const std::string& path);

}  // namespace e2e
