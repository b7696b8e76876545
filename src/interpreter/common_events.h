#pragma once
// Common events: the game's shared scripts, loaded from "BasicData/CommonEvent.dat"
// into one table whose index is the common event's number.
//
// Only what the runtime shell calls is here so far: the table, its name maps, the
// file's presence check and the pre-pass call. Records, commands and the pre-pass come
// with the interpreter itself.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "interpreter/game_event_command.h"

inline constexpr const char* kCommonEventFilePath = "BasicData/CommonEvent.dat";

struct Game_CommonEvent {
  int32_t Number = 0;
  // Low nibble the start type (1 automatic), high nibble the condition's comparison.
  uint8_t StartByte = 0x20;
  int32_t ConditionVariable = 2'000'000;
  int32_t ConditionValue = 0;
  std::string Name;
  std::vector<Game_EventCommand> Commands{Game_EventCommand()};

  // Whether the start condition's variable compares true with its value.
  bool StartConditionHolds() const;
};

extern std::vector<Game_CommonEvent> CommonEventTable;
extern std::map<std::string, int32_t> CommonEventNameMap;
extern std::map<std::string, int32_t> CommonEventFileMap;

// Reads the file (relative to the data folder) into the table: 1 when read; 0 after
// the message box when it cannot be opened. Records are not read yet.
int LoadCommonEventFile(std::vector<Game_CommonEvent>& table, const std::string& path,
                        const std::string& unused);
// The pre-pass over every loaded common event.
void PrepareCommonEventJumps();

// Set when an event command has loaded a save into the running game.
extern uint8_t SaveLoadedByEvent;
