#pragma once
// Writes a whole game folder: Game.dat, the three databases and a common-event file
// without events (unless the extra files bring one), as loose files, as one
// archive standing for the data folder, or as one archive per folder inside it.
// Plain C++, shared with the fuzzers and the demo game.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/game_dat_writer.h"

namespace testsupport {

enum class GamePacking {
  kLoose,              // Data/BasicData/...
  kWholeArchive,       // Data.zelt
  kPerFolderArchives,  // Data/BasicData.zelt
};

// The archive kinds' header codes.
inline constexpr uint16_t kFirstArchiveKindCode = 0;
inline constexpr uint16_t kSecondArchiveKindCode = 300;

struct GameFolderContents {
  GameDatContents game_dat = StartableGameDat();
  GamePacking packing = GamePacking::kLoose;
  std::string data_folder_name = "Data";
  // Archives: the header's kind code and the key text they are enciphered with.
  uint16_t archive_kind_code = kFirstArchiveKindCode;
  std::string archive_key = "synthetic key of the first kind";
  // false writes archives whose flags say "no key": nothing in them is enciphered.
  bool archive_enciphered = true;
  // Further files by path inside the data folder ("BasicData/x.txt").
  std::map<std::string, std::vector<uint8_t>> extra_files;

  // The tool's new game, without the MIDI player.
  static GameDatContents StartableGameDat();
};

// The data files by path inside the data folder.
std::map<std::string, std::vector<uint8_t>> GameDataFiles(const GameFolderContents& contents);

// Writes the game into `game_folder` (with its trailing "/"); false on failure.
bool WriteGameFolder(const std::string& game_folder, const GameFolderContents& contents);

}  // namespace testsupport
