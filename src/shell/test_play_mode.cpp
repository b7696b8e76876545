/*
 * Holds the program's shared test play switch, off by default.
 */
#include "shell/test_play_mode.h"

int32_t TestPlayMode = 0;
