/*
 * Tells whether a path leads to an archive or to a plain data folder, and scans the current folder
 * for archives that agree on one kind. DetectGameDataKind asks an existing file first and
 * otherwise tests the path without its extension. SearchArchivesInFolder runs that test on each
 * matching file, and either stops at the first conflict through Failure or returns the one kind
 * found.
 */
#include "data/game_data_kind.h"

#include "data/archive_key_text.h"
#include "platform/files.h"

namespace {

bool IsPlainFile(std::string_view path) { return platform::FileExists(path) && !platform::IsFolder(path); }

ArchiveFolderSearch Failure(ArchiveFolderSearch::Stop stop, std::string first, std::string second = {}) {
  ArchiveFolderSearch search;
  search.stop = stop;
  search.first_name = std::move(first);
  search.second_name = std::move(second);
  return search;
}

}  // namespace

int DetectGameDataKind(std::string_view path, bool* enciphered) {
  if (IsPlainFile(path)) {
    // A file too short for the header cannot be an archive, whatever its first bytes.
    if (platform::FileSize(path) < kArchiveHeaderBytes) return kGameDataNotGameData;
    int kind = data::ProbeArchiveDataKind(path, enciphered);
    if (kind != data::kArchiveKindMissing) return kind;
  }
  // Only a dot of the last name starts an extension: a folder above may hold dots.
  const size_t separator = path.find_last_of("/\\");
  const size_t dot = path.rfind('.');
  // In "a.b/Data" the dot is at 1 and the separator at 3, so the whole path stays the stem.
  const bool in_name =
      dot != std::string_view::npos && (separator == std::string_view::npos || dot > separator);
  std::string_view stem = in_name ? path.substr(0, dot) : path;
  return platform::FileExists(stem) ? kGameDataPlainFolder : kGameDataMissing;
}

ArchiveFolderSearch SearchArchivesInFolder(std::string_view extension) {
  ArchiveFolderSearch result;
  std::string first_name;
  platform::FindData found;
  int search = platform::FindFirst("*" + std::string(extension), &found);
  if (search < 0) return result;
  do {
    if (found.is_folder) continue;
    // Starts as true so that an archive whose probe leaves the flag alone counts as needing a key.
    bool enciphered = true;
    int kind = DetectGameDataKind(found.name, &enciphered);
    if (kind == kGameDataFirstKind || kind == kGameDataSecondKind) {
      // Kind 0 means no archive so far. After a 10, an 11 stops the search, and the search handle
      // is closed before returning.
      if (result.kind != kGameDataPlainFolder && result.kind != kind) {
        platform::FindClose(search);
        return Failure(ArchiveFolderSearch::Stop::kTwoKinds, first_name, found.name);
      }
      result.kind = kind;
      if (enciphered) result.enciphered_name = found.name;
      first_name = found.name;
    } else if (kind == kGameDataUnknownKind) {
      platform::FindClose(search);
      return Failure(ArchiveFolderSearch::Stop::kUnknownKind, found.name);
    } else if (kind == kGameDataTooOld) {
      platform::FindClose(search);
      return Failure(ArchiveFolderSearch::Stop::kTooOld, found.name);
    }
  } while (platform::FindNext(search, &found));
  platform::FindClose(search);
  result.first_name = first_name;
  return result;
}
