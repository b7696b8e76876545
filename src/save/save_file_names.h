#pragma once
// Which files the save manager may rename aside when they do not read as a save. A
// script can give any file name to the save commands; only the names the save command
// writes belong to the save manager, so a map, a text or an archive named by mistake
// or on purpose is reported and stays where it is.

#include <string>
#include <string_view>

// The prefix of the numbered save files, relative to the game folder.
inline constexpr const char* kDefaultSavePrefix = "Save/SaveData";

// True for a name ending in ".sav" (in any letter case), which every numbered slot has,
// and for the file of slot 0 of the default prefix.
bool MaySetSaveFileAside(std::string_view name);

// Reports `name` as a file that is no save and was left as it is.
void ReportFileLeftInPlace(const std::string& name);
