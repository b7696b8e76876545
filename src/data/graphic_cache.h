#pragma once
// GraphicCache: the name-keyed cache of kit image handles.
//
// Only what the runtime shell calls is here so far: the cache's lists and its clear.
// Loading through the cache and reloads come with the cache itself.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct Game_GraphicCache {
  std::vector<int32_t> Handles;
  std::map<std::string, int32_t> IndexByName;
  std::vector<std::string> Names;
  std::vector<std::vector<int32_t>> Divisions;
};

extern Game_GraphicCache GraphicCache;

// Deletes every graphic the cache holds and empties it.
void ClearGraphicCache();
