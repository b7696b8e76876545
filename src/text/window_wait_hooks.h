#pragma once
// What the message and choice windows do, as they close, to the script waiting on
// them. The scripts' interpreter sits above the windows, so it installs these before
// main (global_objects.cpp).

#include <cstdint>

class Game_EventInterpreter;

// Lets the script go on.
extern void (*EndMessageWaitHook)(Game_EventInterpreter& waiting);
// Puts a choice's result into the script's branch state `slot` and lets it go on; a
// slot outside its branch states leaves the script as it is.
extern void (*GiveChoiceResultHook)(Game_EventInterpreter& waiting, int32_t slot, int32_t result);
