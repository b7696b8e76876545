#pragma once
// The databases' files: ".dat" (types and items), ".project" (definitions), the
// start-up load of all three, and the changeable database's block in save files.

#include <cstdint>
#include <functional>
#include <vector>

// Version byte of the ".dat" file read last (0xC0, 0xC1 or 0xC2); the ".project"
// reader reads the extended definition only after 0xC1 and 0xC2.
extern int32_t DatabaseFormatVersion;
// 0: stored types and items are read from the data-file stream; 1: they are read
// from and written to the save stream.
extern uint8_t DatabaseStreamSwitch;

// The changeable database as loaded at start, per type: the kind of each field
// (code div 1000), each field's definition default, and the item count (-1 for none).
extern std::vector<std::vector<int32_t>> ChangeableFieldKinds;
extern std::vector<std::vector<int32_t>> ChangeableFieldDefaults;
extern std::vector<int32_t> ChangeableItemCounts;

// Loads the system and user databases, and the changeable one unless told to skip it.
void LoadDatabases(bool skip_changeable);

// How the program ends when a database file cannot be opened: the kit is shut down
// and the process exits with code 1. Tests install a handler that returns; the load
// then fails.
void SetDatabaseExitHandler(std::function<void(int exit_code)> handler);

// Base names of the three databases inside the data folder.
inline constexpr const char* kUserDatabaseBase = "BasicData/DataBase";
inline constexpr const char* kChangeableDatabaseBase = "BasicData/CDataBase";
inline constexpr const char* kSystemDatabaseBase = "BasicData/SysDataBase";
