#pragma once
// TestPlayMode: 1 when the game was started for test play (the command line holds
// "Test_Of_Main"), else 0. Checks meant for the game's creator report only then.

#include <cstdint>

extern int32_t TestPlayMode;
