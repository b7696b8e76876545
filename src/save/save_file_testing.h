#pragma once
// Hooks of the save file writer and reader, for tests only.

#include <cstdint>
#include <functional>

// The clock in seconds that seeds a written file's scrambling (nullptr: the real one).
void SetSaveClockForTest(std::function<int64_t()> clock);
// How the program ends when a file without changeable-database types is loaded into
// the live game (nullptr: the real exit). A handler that returns lets the load fail.
void SetSaveFileExitForTest(std::function<void()> handler);
