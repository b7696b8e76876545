#pragma once
// What kind of game data a path holds: an archive (of which kind), a plain data
// folder, or nothing usable.

#include <string>
#include <string_view>

enum GameDataKind : int {
  kGameDataMissing = -1,      // neither the archive file nor the folder of that name
  kGameDataPlainFolder = 0,   // no archive file, but the folder exists
  kGameDataNotGameData = -2,  // a file without the archive header
  kGameDataTooOld = 9,        // an archive of an older format version
  kGameDataFirstKind = 10,
  kGameDataSecondKind = 11,
  kGameDataUnknownKind = -3,
};

// Archive headers are this long; a shorter file cannot be an archive.
inline constexpr int kArchiveHeaderBytes = 64;

// path: an archive's path (relative paths against the current folder). When no file
// lies there, the path without its extension decides between 0 and -1. `enciphered`,
// when given, is set for an archive of a current kind: false when it needs no key.
int DetectGameDataKind(std::string_view path, bool* enciphered = nullptr);

// What the search of a plain data folder found.
struct ArchiveFolderSearch {
  int kind = kGameDataPlainFolder;  // the archives' kind, 0 when there are none
  // Why the search stops the start, and the files it names.
  enum class Stop { kNone, kTwoKinds, kUnknownKind, kTooOld };
  Stop stop = Stop::kNone;
  // The last archive that needs its kind's key text; empty when every one says "no key".
  std::string enciphered_name;
  // On success, the last archive found.
  std::string first_name, second_name;
};

// Checks every file "*" + extension in the folder (which must be current). Files that
// are not archives are passed over; archives of both current kinds, an unknown kind or
// an old format stop the search.
ArchiveFolderSearch SearchArchivesInFolder(std::string_view extension);
