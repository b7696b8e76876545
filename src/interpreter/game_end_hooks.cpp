/*
 * Defines both hooks as null; they must be installed before use.
 */
#include "interpreter/game_end_hooks.h"

void (*ExitGameHook)() = nullptr;
void (*RestartGameHook)() = nullptr;
