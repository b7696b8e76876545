#pragma once
// Small file, path and text operations that several subsystems share. Texts are UTF-8.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace platform {
class FolderListings;
}

inline constexpr const char* kErrorLogFileName = "Game_ErrorLog.txt";
// The line that closes each report in the error log.
inline constexpr const char* kErrorLogSeparator = "--------------------";

// Creates the folders of a path relative to `start_folder` (absolute, the game
// folder) and returns the path's last element. "\" counts as "/" and every ".." is
// removed, so the folders always lie under the start folder. The current folder is
// left alone, so other threads' relative paths stay valid.
std::string CreateDirectoryPath(std::string_view path, std::string_view start_folder);

// Appends the text and a line end to "Game_ErrorLog.txt" in the current folder; every
// line break is written as CR LF. When the file cannot be opened it is made afresh and
// the text written there, and the result is false.
bool AppendErrorLog(std::string_view text);
// AppendErrorLog for several texts, one line each, in one write: a report's lines
// cost one opening of the log, not one each.
bool AppendErrorLogLines(std::initializer_list<std::string_view> texts);

// Standard alphabet, "=" fill, no line breaks.
std::string EncodeBase64(const uint8_t* bytes, size_t count);
// Letters, digits and "&*-.=_" stay, a space becomes "+", every other byte "%XX".
std::string EncodeUrl(std::string_view text);
// Decimal text from a ring of ten per thread: valid for nine more calls on that thread.
const char* FormatInt(int32_t value);
// Replaces every `old_text` from left to right; inserted text is never searched
// again. An empty `old_text` replaces nothing.
std::string ReplaceAll(std::string text, std::string_view old_text, std::string_view new_text);

// The game folder with its trailing separator, as wide and as UTF-8 text.
std::u16string GetExeFolder();
std::string GetExeFolderUtf8();

// False for empty text or when the clipboard cannot take it.
bool SetClipboardText(std::string_view text);
// Creates or replaces a text file (LF written as CR LF); on failure the player is told
// in a message box and the result is false.
bool WriteTextFile(std::string_view text, std::string_view path);
// Moves every entry of `source` whose name does not begin with "." into `target`,
// folders recursively, files overwriting; links are left where they are. The source
// folder itself stays. False at
// the first failure, for a missing source and for source = target.
bool MoveDirectoryTree(std::string_view source, std::string_view target);

// The test every file name from a script passes before it touches the disk: nothing
// absolute, no drive, no share, no "..", no "%", no "./", no NUL and nothing that
// resolves outside the current (game) folder.
bool IsSafeGamePath(std::string_view path, bool strict);
// The same test against `root` (absolute) instead of the current folder. With
// `listings`, the letter-case pick of a missing element goes through them (the file
// layer's ReachFile with the same listings then opens what was checked).
bool IsSafeGamePathWithin(std::string_view path, bool strict, std::string_view root,
                          platform::FolderListings* listings = nullptr);
// True when `path` (absolute; existing parts matched in any letter case) lies in the
// folder `root` or below it once every link on the way is followed.
bool StaysWithinFolder(std::string_view root, std::string_view path);
// Names ending in ".avi", ".mp4", ".mpg" or ".ogv", in any letter case.
bool IsMovieFileName(std::string_view name);
