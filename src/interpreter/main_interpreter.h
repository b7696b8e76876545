#pragma once
// MainInterpreter: the interpreter that runs the map's started events and the automatic
// common events, one per process. It stands apart from the system state so that the
// state records need nothing of the interpreter; every place that renews or snapshots
// the system state renews or snapshots it too.

#include "interpreter/game_event_interpreter.h"

// A main interpreter as a new game has it: top level, with the automatic common
// events of the current table copied.
Game_EventInterpreter FreshMainInterpreter();

// Makes `main` fresh by copying a fresh one over it, as renewing the system state
// always did: a download the interpreter waits on keeps its link.
void RenewMainInterpreter(Game_EventInterpreter& main);

extern Game_EventInterpreter MainInterpreter;
