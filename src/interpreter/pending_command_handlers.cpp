// The handlers of the event commands that come with their own subsystems: each has
// its place in the dispatcher already, does nothing yet and reports its command done.
#include "interpreter/game_event_interpreter.h"

int32_t Game_EventInterpreter::CmdVariableOperationPlus() { return 1; }
int32_t Game_EventInterpreter::CmdTransfer() { return 1; }
int32_t Game_EventInterpreter::CmdSound() { return 1; }
int32_t Game_EventInterpreter::CmdPicture() { return 1; }
int32_t Game_EventInterpreter::CmdColorTone() { return 1; }
int32_t Game_EventInterpreter::CmdRunTransition() { return 1; }
int32_t Game_EventInterpreter::CmdEraseEvent() { return 1; }
int32_t Game_EventInterpreter::CmdSetMoveRoute() { return 1; }
int32_t Game_EventInterpreter::CmdSaveLoad() { return 1; }
int32_t Game_EventInterpreter::CmdReadSaveData() { return 1; }
int32_t Game_EventInterpreter::CmdWriteSaveData() { return 1; }
int32_t Game_EventInterpreter::CmdFillMapTiles() { return 1; }
int32_t Game_EventInterpreter::CmdDatabase() { return 1; }
int32_t Game_EventInterpreter::CmdDatabaseCsv() { return 1; }
int32_t Game_EventInterpreter::CmdDatabaseInsertRemove() { return 1; }
int32_t Game_EventInterpreter::CmdDownload() { return 1; }
int32_t Game_EventInterpreter::CmdPartyMember() { return 1; }
int32_t Game_EventInterpreter::CmdScroll() { return 1; }
int32_t Game_EventInterpreter::CmdEffect() { return 1; }
int32_t Game_EventInterpreter::CmdSpecial() { return 1; }
