#pragma once
// DataFolder: the game's data folder, "Data/" unless the command line names another;
// it always ends with "/". Data-file paths are this folder followed by the file name.

#include <string>

extern std::string DataFolder;
