#pragma once
// Folder listings that one caller keeps from frame to frame, for the keys and identities
// of the files it keeps things by (the save manager's snapshots). A game's save menu asks
// for the same files every frame while something else writes beside them: each folder
// is read once and then follows the system's change notices, so that a frame costs no
// look at the disk for a file nothing touched, however busy its folder.
//
// Where notices cannot be had (the user's watches or instances used up) a folder's
// stamp decides, as for the file layer's own listings: its listing is kept while the
// folder is the same folder with the same modification and change times and was read
// once its time had settled (FolderHasSettled: a moment where the file system's times
// step finely, seconds where they step by seconds); a folder that changed, or changed
// too recently to tell, is read again at the next use after a Refresh, so at most once
// a frame. The same goes from then on for a folder whose stat changed with no notice
// (another machine writing into a network share); a notice of the folder's own
// attributes (a tool setting its times) tells of its stat's change, not of its entries.
// An entry's identity comes from the notices of its folder; one that has other names
// (hard links) may change through a folder whose notices come elsewhere, so it is
// looked at each time it is asked for, and so is one that gains a name in a kept folder
// (a link made while the game runs), from then on. A file reached through a link to
// another folder gets no notices of that folder's changes.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/files.h"

namespace platform {

class FolderListings {
 public:
  FolderListings();
  ~FolderListings();
  FolderListings(FolderListings&&) noexcept;
  FolderListings& operator=(FolderListings&&) noexcept;

  // Takes in every change since the last call, the stamps of the folders without notices
  // among them: once a frame, and wherever the caller must see a change at once. Only
  // between two whole operations of the caller, never in the middle of one: keys may
  // change with it. Past kMostKeptFolders, the folders that no lookup used lately are
  // let go; however many are in use stay.
  void Refresh();
  // Takes in, at the start of an operation, what costs no look at a folder without
  // notices: everything (Refresh) once this process changed files since the last
  // Refresh (FileChangesMade), else the notices that came, read at most once a
  // millisecond. True when anything came in.
  bool CatchUp();
  // Changes whenever a kept listing changes: whatever was worked out from the listings
  // (a key) holds while it stays the same.
  uint64_t Epoch() const;
  // The identity of what stands at `resolved` (a path ReachFile gave with these
  // listings): from the kept listing of its folder while no notice touched the entry.
  FileIdentity IdentityOf(const std::string& resolved);

  // What the listing of `folder` (read now when it is not kept) says of `name`: whether
  // the entry `name` is there and the file layer reaches something through it (a link
  // to nothing is no entry to open), and the entries whose name key is `key`, in the
  // order of their bytes.
  struct Lookup {
    bool exact = false;
    std::vector<std::string> alike;
  };
  Lookup Look(const std::string& folder, const std::string& name, const std::u32string& key);

 private:
  struct Folder;
  struct State;
  State& S();
  // Made when first needed, so that a moved-from object is still of use.
  std::unique_ptr<State> state_;
};

}  // namespace platform
