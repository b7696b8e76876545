/*
 * Defines both closing hooks, null from static initialization, before dynamic initializers run.
 */
#include "text/window_wait_hooks.h"

void (*EndMessageWaitHook)(Game_EventInterpreter& waiting) = nullptr;
void (*GiveChoiceResultHook)(Game_EventInterpreter& waiting, int32_t slot, int32_t result) = nullptr;
