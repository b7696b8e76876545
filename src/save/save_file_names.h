#pragma once
// Which files the save manager may rename aside when they do not read as a save. A
// script can give any file name to the save commands; only the names the save command
// writes belong to the save manager, so a map, a text or an archive named by mistake
// or on purpose is reported and stays where it is.

#include <string>
#include <string_view>

class Game_SaveManager;

// The prefix of the numbered save files, relative to the game folder.
inline constexpr const char* kDefaultSavePrefix = "Save/SaveData";

// True when the file the manager is reading (Game_SaveManager::CurrentPath) has a name
// ending in ".sav" (in any letter case), which every numbered slot has, or is the file
// of slot 0 of the default prefix, however the name is spelt.
bool MaySetSaveFileAside(Game_SaveManager& manager);

// Renames the file the manager is reading (RenameFileAside) to its own name followed by
// `suffix`, so that "save/savedata" sets "Save/SaveData" aside as
// "Save/SaveData.broken". Returns the name the file has afterwards.
std::string SetSaveFileAside(const Game_SaveManager& manager, std::string_view suffix);

// Reports `name` as a file that is no save and was left as it is.
void ReportFileLeftInPlace(const std::string& name);
