/*
 * Builds a reset interpreter and renews an existing one by copy-assigning it over.
 */
#include "interpreter/main_interpreter.h"

Game_EventInterpreter FreshMainInterpreter() {
  Game_EventInterpreter main;
  main.Reset(1);
  return main;
}

void RenewMainInterpreter(Game_EventInterpreter& main) {
  const Game_EventInterpreter fresh = FreshMainInterpreter();
  main = fresh;
}
