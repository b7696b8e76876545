#pragma once
// The program's exit and restart, as the commands and the save-file reader ask for
// them. Both take down the whole program from the top, above every caller, so the
// shell installs them before main (global_objects.cpp).

// Does not return in the program.
extern void (*ExitGameHook)();
// Returns only when a test has faked the restart.
extern void (*RestartGameHook)();
