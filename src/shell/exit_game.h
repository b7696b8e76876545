#pragma once
// The exit routine: releases what start-up took, writes "Game.ini" and ends the
// process. Also the end of a failed start.

// Every step of the exit but the kit's end and the process exit.
void RunExitSteps();

// RunExitSteps, then the kit's end and exit code 0.
[[noreturn]] void ExitGame();
