#pragma once
// The main window's caption: the game's title form, and the start-up form with a
// gauge of four marks shown while the game loads.

#include <string>

// The caption UpdateWindowCaption would set, without setting it.
std::string ComposeWindowCaption(int step);

// step -1: the title form. step >= 0: the start-up form with `step` marks done; the
// kit's message processing then runs once so the window shows it at once.
void UpdateWindowCaption(int step);
