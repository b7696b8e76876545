#pragma once
// The one test every file name from an event command passes before the command reads,
// writes or lists anything: scripts come from games nobody here made, so no name may
// reach a file outside the game folder or overwrite the game's own data files.

#include <string>
#include <string_view>

// True when the name may be used: relative, without drive, share, "..", "%" or "./",
// and inside the game folder once links are followed. "\" counts as "/". The game
// folder is the root whatever the current folder is.
bool IsCommandPathAllowed(std::string_view name);

// True for a ".dat" or ".project" name inside a folder whose name ends in "BasicData",
// in any letter case: such files are the game's data and are never written by a script.
bool IsProtectedDataFile(std::string_view name);

// The absolute path of an allowed name: the game folder, then the name with every "\"
// as "/".
std::string CommandPathInGameFolder(std::string_view name);
