// The handlers of the event commands that come with their own subsystems: each has
// its place in the dispatcher already, does nothing yet and reports its command done.
#include "interpreter/game_event_interpreter.h"

int32_t Game_EventInterpreter::CmdSaveLoad() { return 1; }
int32_t Game_EventInterpreter::CmdReadSaveData() { return 1; }
int32_t Game_EventInterpreter::CmdWriteSaveData() { return 1; }
int32_t Game_EventInterpreter::CmdSpecial() { return 1; }
