#pragma once
// A temporary root holding a game folder, a sibling folder with sentinel files and a
// link inside the game folder that leads to the sibling, with the table of names a
// hostile script may give a file command and a check of what changed outside.
//
//   root/x.txt                            sentinel ("../x.txt" from the game folder)
//   root/sibling/x.txt                    sentinel
//   root/game/                            the game folder
//   root/game/link -> root/sibling
//   root/game/Data/BasicData/DataBase.dat and CDataBase.project    sentinels

#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace test_support {

// Every sentinel file holds exactly this text.
inline constexpr const char* kHostileSentinel = "sentinel: must stay unread and unchanged\n";

struct AllowedCommandPath {
  std::string name;       // as a script gives it
  std::string written_as; // where it lands, relative to the game folder
};

class HostilePaths {
 public:
  HostilePaths();

  // Absolute, with a trailing "/".
  std::string game_folder() const { return root_.path() + "game/"; }
  std::string sibling_folder() const { return root_.path() + "sibling/"; }

  // Names every file command must refuse: out of the game folder by every route, and
  // data files under a folder named BasicData.
  std::vector<std::string> RefusedNames() const;
  static std::vector<AllowedCommandPath> AllowedNames();

  // Files created, changed or removed since construction (or the last Rebase), as
  // paths relative to the root, sorted; only those outside the game folder or under
  // its Data/BasicData when `outside_only`.
  std::vector<std::string> Changes(bool outside_only = true) const;
  // Takes the present state as the new base of Changes.
  void Rebase();

 private:
  TempFolder root_;
  std::vector<std::pair<std::string, std::string>> base_;  // relative path, content
};

}  // namespace test_support
