#pragma once
// The process-wide objects without a home of their own. Every process-wide object is
// built before the main function in one fixed order and destroyed in the reverse order
// after the exit routine (global_objects.cpp).

#include <cstdint>
#include <set>
#include <string>
#include <vector>

// The game folder as UTF-8 text with a trailing "/".
extern std::string GameFolder;
// GameFolder followed by DataFolder.
extern std::string DataFolderPath;
// Font files registered for this process, removed again at exit.
extern std::vector<std::string> PrivateFontList;
extern std::string CommandLineText;
// Picture numbers and variable ids named by "PictureWatch:" and "ValWatch:" debug texts.
extern std::set<int32_t> PictureWatchSet;
extern std::set<int32_t> ValWatchSet;
// The player's proxy settings from Game.ini.
extern std::string Proxy;
extern std::string ProxyPort;
// Archives read into memory at start, released at exit.
extern std::vector<std::string> PreloadedArchiveList;
// The extension of archive files, with its dot.
extern std::string ArchiveExtension;

