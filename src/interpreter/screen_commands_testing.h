#pragma once
// Hook of the end-game command, for tests only.

#include <functional>

// What the end-game command calls in place of ending the process (nullptr: the real
// exit). A handler that returns lets the command finish like any other.
void SetEndGameForTest(std::function<void()> handler);
