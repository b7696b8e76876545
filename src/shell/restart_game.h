#pragma once
// The restart a script asks for: the program ends as at its exit and starts itself
// again with the command line it was started with.

#include "shell/exit_game.h"

// What the restart calls beyond the exit's services; the default runs the real ones,
// tests and the fuzzer log them.
class RestartServices : public ExitServices {
 public:
  virtual void FlushPendingSaves();
  virtual void EndKit();
  // Starts the program again and ends this process with code 0; returns only when faked.
  virtual void StartAgain();
};

void RunRestart(RestartServices& services);
// With the services a test set, or the real ones (which do not return).
void RestartGame();
// nullptr: the real services.
void SetRestartServicesForTest(RestartServices* services);
