#pragma once
// Folder listings that one caller keeps from frame to frame, for the keys and identities
// of the files it keeps things by (the save manager's snapshots). A game's save menu asks
// for the same files every frame while something else writes beside them: each folder
// is read once and then follows the system's change notices, so that a frame costs no
// look at the disk for a file nothing touched, however busy its folder.
//
// A folder whose notices cannot be had is read again after each Refresh, and so is one
// that changed or was replaced without a notice (another machine writing into a network
// share). A file rewritten in place by another machine sends no notice and keeps its
// identity here until something else in its folder changes; so does a file reached
// through a link to another folder, whose notices go to that folder's watchers.

#include <chrono>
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

  // Takes in every change since the last call. Only between two whole operations of the
  // caller, never in the middle of one: keys may change with it.
  void Refresh();
  // Whether a Refresh is due: this process changed files since the last one
  // (FileChangesMade), or a millisecond has passed, so that a change from outside is
  // seen within it.
  bool RefreshDue() const;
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
