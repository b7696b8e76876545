#pragma once
// Saving the debug window's text to "DebugLog.txt" in the game folder.

#include <string>
#include <string_view>

inline constexpr const char* kDebugLogFileName = "DebugLog.txt";

// The log's text before the file's own line ends: every run of CRs before a LF
// dropped (the text ends its lines with CR LF, the file writer adds the CR again),
// backslash codes written out.
std::string DebugLogTextOf(std::string_view text);
// Writes DebugText to the log, opens it with the desktop's viewer and reports the
// save. A failed write shows its message box; the other steps still run.
void SaveDebugLog();
