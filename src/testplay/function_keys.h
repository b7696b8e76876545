#pragma once
// The function keys of the running game (clipboard copy, window size, frame mode,
// information mode, cursor lock, full screen, reset, screenshots).
//
// The keys' actions come with the test-play tools; until then the call does nothing.

#include <cstdint>

void HandleFunctionKeys(int32_t unused);
