#pragma once
// The one way the file layer reads the names a folder holds, for its own listings and
// the listings callers keep (FolderListings). Internal to the platform's file code.

#include <cstdint>
#include <string>
#include <vector>

namespace platform::internal {

// The coarsest step of file times (two seconds on FAT), with a second to spare. A
// folder's listing taken once its modification time lies further back than this sees
// every later change as a new modification time; one taken sooner may miss a change
// made within the same step.
inline constexpr int kSettledFolderSeconds = 3;
// Whether a folder modified at `modified_seconds` (its stamp) has settled by now.
bool FolderHasSettled(int64_t modified_seconds);

// Every name of `folder`, "." and ".." among them, in the folder's own order; none
// when it cannot be read.
std::vector<std::string> ReadFolderNames(const std::string& folder);

}  // namespace platform::internal
