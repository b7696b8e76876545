#pragma once
// Which folder is the game's when no --game folder is given: the program's own folder
// when it holds the game's data folder or its whole-folder archive.

#include <string>
#include <string_view>

// True when `folder` (with its trailing "/") holds the data folder `data_folder_name`
// ("Data/" or the "-f" name), or the archive standing for it: that name followed by
// the extension a key file in `folder` gives, or ".zelt" without one.
bool FolderHoldsGame(const std::string& folder, std::string_view data_folder_name);

// Has the platform choose the game folder by FolderHoldsGame for this data folder.
void ChooseGameFolderFor(std::string_view data_folder_name);
