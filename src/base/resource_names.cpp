#include "base/resource_names.h"

#include "base/data_folder.h"

namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// Walks the elements of `path` from `depth` folders below the game folder; -1 when a
// ".." climbs above it.
int DepthAfter(std::string_view path, int depth) {
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = start;
    while (end < path.size() && !IsSeparator(path[end])) ++end;
    const std::string_view element = path.substr(start, end - start);
    if (element == "..") {
      if (depth == 0) return -1;
      --depth;
    } else if (!element.empty() && element != ".") {
      ++depth;
    }
    start = end + 1;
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
