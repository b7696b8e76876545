#pragma once
// Common events: the game's shared scripts, loaded from "BasicData/CommonEvent.dat"
// (or appended from single ".common" files) into one table whose index is the common
// event's number. The table never ends up empty: everyone may index record 0.

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "interpreter/game_event_command.h"

inline constexpr const char* kCommonEventFilePath = "BasicData/CommonEvent.dat";

struct Game_CommonEvent {
  // Start types, the low four bits of the start byte.
  static constexpr int kStartNone = 0;
  static constexpr int kStartAuto = 1;
  static constexpr int kStartParallelWhile = 2;
  static constexpr int kStartParallelAlways = 3;
  static constexpr uint8_t kDefaultStartByte = 0x20;
  static constexpr int32_t kDefaultConditionVariable = 2000000;
  static constexpr size_t kDefaultTextCount = 11;
  static constexpr size_t kDefaultCodeCount = 10;
  static constexpr size_t kDefaultTextListCount = 10;
  static constexpr size_t kDefaultNumberListCount = 10;
  static constexpr size_t kDefaultNumberCount = 5;
  static constexpr size_t kSlotTextCount = 100;

  int32_t Number = 0;
  std::string Name;
  uint8_t StartByte = kDefaultStartByte;
  int32_t ConditionVariable = kDefaultConditionVariable;
  int32_t ConditionValue = 0;
  // The fields below up to the return slot are kept for the authoring tool only:
  // read, copied with the record, used by nothing else.
  std::array<uint8_t, 2> AuthoringBytes{0, 0};
  std::vector<Game_EventCommand> Commands = std::vector<Game_EventCommand>(1);
  std::vector<uint8_t> AuthoringByteList = std::vector<uint8_t>(1, 0);
  std::string AuthoringText1;
  std::vector<std::string> AuthoringTexts = std::vector<std::string>(kDefaultTextCount);
  std::vector<uint8_t> AuthoringCodes = std::vector<uint8_t>(kDefaultCodeCount, 0);
  std::vector<std::vector<std::string>> AuthoringTextLists =
      std::vector<std::vector<std::string>>(kDefaultTextListCount);
  std::vector<std::vector<int32_t>> AuthoringNumberLists =
      std::vector<std::vector<int32_t>>(kDefaultNumberListCount);
  std::vector<int32_t> AuthoringNumbers = std::vector<int32_t>(kDefaultNumberCount, 0);
  std::vector<std::string> SlotTexts = std::vector<std::string>(kSlotTextCount);
  int32_t AuthoringNumber = 0;
  std::string AuthoringText2;
  // The self-variable slot whose value a call hands back to its caller; -1 none.
  int32_t ReturnSlot = -1;
  std::string AuthoringText3;

  int StartType() const { return StartByte & 0x0F; }
  int Comparison() const { return StartByte >> 4; }

  // Reads one stored record at the data-file stream's position. False when the record
  // is damaged (a start or section byte of 0, no commands, a count the file cannot
  // hold, a short file); the command list then still ends with the end code. An
  // unexpected section byte shows the version message and is not a failure.
  bool Read();
  // Whether the condition variable compares true with the condition value.
  bool StartConditionHolds() const;
  // The variable id the condition reads: a self variable named relative to this
  // common event becomes the id of its own slot.
  int32_t ConditionVariableId() const;

 private:
  void ResetKeptLists();
  bool ReadSections();
  bool ReadKeptLists();
};

extern std::vector<Game_CommonEvent> CommonEventTable;
// Common-event name → number; of several records with one name the last one wins.
extern std::map<std::string, int32_t> CommonEventNameMap;
// ".common" file name → number of the first record loaded from it.
extern std::map<std::string, int32_t> CommonEventFileMap;

// Reads "BasicData/CommonEvent.dat" (relative to the data folder) into `table`: 1 when
// read; 0 when it cannot be opened, is cut short, is of another version or has a bad
// trailer (each after the load error, in a message box and the error log), has a
// damaged record (after a message box naming the file), or fails its checksum.
// Records read before a damaged one stay.
int LoadCommonEventFile(std::vector<Game_CommonEvent>& table, const std::string& path,
                        const std::string& unused);
// Reads a ".common" file (relative to the data folder) into the table from index
// `first` on, growing the table as needed. The number of records read, or -1 (table
// unchanged) when the file cannot be opened, has an unknown text form or is damaged.
int LoadCommonEventSingle(const std::string& path, int32_t first);
// Reads "BasicData/CommonEvent.dat" into the live table again, as the reset and the
// test-play reload do: an empty table first gets a default record, and common events
// the file added get their self variables. The load's result.
int ReloadCommonEventTable();
// Keeps the records below `count`, builds default ones above, numbers every record by
// its index.
void ResizeCommonEventTable(int32_t count, std::vector<Game_CommonEvent>& table = CommonEventTable);
// Rebuilds the name map from the table, in table order, skipping empty names.
void RebuildCommonEventNameMap();
// The pre-pass over every loaded common event.
void PrepareCommonEventJumps();

// Set when an event command has loaded a save into the running game.
extern uint8_t SaveLoadedByEvent;
