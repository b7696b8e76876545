#pragma once
// A load that a script asked for, carried out by the frame once no script runs: a load
// replaces the system state with its main interpreter and the map's events, so it must
// never run under the interpreter that asked for it.

#include <cstdint>
#include <string>

// Records the load of a slot whose file has passed its checks. Main thread only.
void RequestEventLoad(int32_t slot, const std::string& prefix);
bool EventLoadPending();
// Loads the recorded slot into the live game, starts the screen transition and leaves
// the main interpreter idle. When the file fails after all, the game goes on: the
// loaded-by-event flag is dropped unless the load had begun to replace the game.
void ApplyEventLoad();
// Forgets a recorded load (a new title).
void DropEventLoad();
