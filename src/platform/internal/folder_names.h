#pragma once
// The one way the file layer reads the names a folder holds, for its own listings and
// the listings callers keep (FolderListings). Internal to the platform's file code.

#include <string>
#include <vector>

namespace platform::internal {

// Every name of `folder`, "." and ".." among them, in the folder's own order; none
// when it cannot be read.
std::vector<std::string> ReadFolderNames(const std::string& folder);

}  // namespace platform::internal
