#pragma once
// The names a download start derives from its URL and destination, without touching
// the disk: whether the host is this machine, the file name, the target path and the
// temporary file's path. Kept apart so that every rule can be tried on any input.

#include <cstddef>
#include <string>
#include <string_view>

// "index.htm": the file name of a URL that names a folder.
inline constexpr const char* kDefaultDownloadFileName = "index.htm";
inline constexpr const char* kTemporaryFileSuffix = "_tmp";
// The longest file name taken from a URL: with "_tmp" and a number it still fits the
// 255 bytes a file name may have.
inline constexpr size_t kMaxDownloadFileName = 240;
// The longest report line that names the URL.
inline constexpr size_t kMaxUrlReportLine = 255;

enum class DownloadRefusal {
  kNone,
  // The destination leaves the game folder (a drive, "..", a control byte).
  kDestination,
  // The URL names no usable file.
  kNoFileName,
};

struct DownloadPaths {
  DownloadRefusal refusal = DownloadRefusal::kNone;
  std::string fileName;
  std::string targetPath;
  std::string tempPath;
};

// True for "http://" or "https://" followed by "localhost" and ":" or "/", exactly.
bool IsLocalDownloadUrl(std::string_view url);

// True when the destination holds ":", "..", NUL or a control byte.
bool IsRefusedDestination(std::string_view destination);

// The file name of the URL (without its query): "index.htm" for a folder or a name of
// at most one byte, else what follows the last "/" after the first byte. Empty when
// that is not one plain name (empty, "." or "..", a separator, ":", a control byte, or
// longer than kMaxDownloadFileName). Names are never percent-decoded.
std::string DownloadFileNameFromUrl(std::string_view url);

// Every "//" becomes "/", until none is left.
std::string CollapseDoubleSlashes(std::string path);

// The checks and names of a start in their order: the destination first, then the
// file name; `gameFolder` ends in "/".
DownloadPaths PlanDownloadPaths(std::string_view url, std::string_view destination, std::string_view gameFolder);

// Where the data goes: the target path, or, when it ends in a separator, the folder it
// names with the URL's file name in it.
std::string DeliveryTarget(const std::string& target_path, const std::string& file_name);

// The file a start with these arguments has the worker write, relative to the game
// folder: built as the worker builds it, so an empty destination or one naming a
// folder gives the URL's file name there. Empty when the start refuses the destination
// or finds no file name in the URL.
std::string DeliveryTargetInGameFolder(std::string_view url, std::string_view destination,
                                       std::string_view gameFolder);

// "URL : <url>", cut to kMaxUrlReportLine bytes without splitting a character.
std::string UrlReportLine(std::string_view url);
