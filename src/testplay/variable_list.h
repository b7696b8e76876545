#pragma once
// The test-play variable list (F9): the values of every normal variable, string
// variable, system variable and system string with the names the game's creator gave
// them, in 320-pixel columns, page after page; decide or a left click turns the page
// and, after the last, leaves.

#include <cstdint>

// Does nothing outside test play. `reset_offset` puts the horizontal offset back to 0.
void ShowVariableList(bool reset_offset);
