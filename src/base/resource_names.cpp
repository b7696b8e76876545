#include "base/resource_names.h"

#include "base/data_folder.h"
#include "platform/files.h"

namespace {

// Walks the elements of `path` from `depth` folders below the game folder, as the file
// layer reads them; -1 when a ".." climbs above it.
int DepthAfter(std::string_view path, int depth) {
  for (const platform::PathElement& element : platform::PathElements(path)) {
    if (element.kind == platform::PathElementKind::kName) {
      ++depth;
    } else if (depth == 0) {
      return -1;
    } else {
      --depth;
    }
  }
  return depth;
}

}  // namespace

bool IsGameResourceName(std::string_view name) {
  if (name.find('\0') != std::string_view::npos || name.find(':') != std::string_view::npos) return false;
  // The player may name a data folder anywhere; names then stay within that folder.
  const int data_depth = DepthAfter(DataFolder, 0);
  return DepthAfter(name, data_depth < 0 ? 0 : data_depth) >= 0;
}
