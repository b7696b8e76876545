#pragma once
// The one way the file layer reads the names a folder holds, for its own listings and
// the listings callers keep (FolderListings), and the one rule by which a listing taken
// then is judged still to hold. Internal to the platform's file code.

#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <vector>

namespace platform::internal {

// How far back a folder's modification time must lie for a listing taken now to see
// every later change as a new time: the step of the file system's times, with room to
// spare. A time with a sub-second part comes from a file system whose times step finely
// (a clock tick of the system or of the file server, 10 ms on exFAT, 15.6 ms on a
// Windows share); one in whole seconds may come from one that steps by seconds (two on
// FAT), or from a tool that set it.
inline constexpr int kSettledFolderSeconds = 3;
inline constexpr int kSettledFineFolderMilliseconds = 50;
// Whether a folder modified at `modified` (its stamp) has settled by now.
bool FolderHasSettled(const timespec& modified);
// Whether two stats of a folder carry the same stamp: the same folder with the same
// modification and change times. The change time moves with every change of entries and
// of times, and no tool sets it back, so a folder whose time was put back shows.
bool SameFolderStamp(const struct stat& a, const struct stat& b);

// Every name of `folder`, "." and ".." among them, in the folder's own order; none
// when it cannot be read.
std::vector<std::string> ReadFolderNames(const std::string& folder);

}  // namespace platform::internal
