#pragma once
// The one test every file name from an event command passes before the command reads,
// writes or lists anything: scripts come from games nobody here made, so no name may
// reach a file outside the game folder or overwrite the game's own data files.

#include <string>
#include <string_view>

namespace platform {
class FolderListings;
}

// True when the name may be used: relative, without drive, share, "..", "%" or "./",
// and inside the game folder once links are followed. "\" counts as "/". The game
// folder is the root whatever the current folder is. With `listings`, a missing
// element's letter-case pick goes through them (the save manager's, for its files).
bool IsCommandPathAllowed(std::string_view name, platform::FolderListings* listings = nullptr);

// True for the game's own files, which no script writes, replaces or renames: a ".dat"
// or ".project" name inside a folder whose name ends in "BasicData", the archives that
// stand for the data folder and for the folders inside it, and the archive
// key file's names in the game folder and in the data folder. Names are compared as
// the file layer will resolve them: in any letter case (Unicode folding included) and
// without trailing dots or spaces.
bool IsProtectedDataFile(std::string_view name);

// True for a name inside the data folder's "_NetDownloadData" folder: what a download
// puts there replaces the game's data at the next start, which is how a game updates
// itself.
bool IsInDownloadMergeFolder(std::string_view name);

// The absolute path of an allowed name: the game folder, then the name with every "\"
// as "/".
std::string CommandPathInGameFolder(std::string_view name);
