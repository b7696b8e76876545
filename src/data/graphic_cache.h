#pragma once
// GraphicCache: images the game shows again and again, loaded once by file name,
// each as the whole image and, when divided into a grid, one derived image per cell,
// row by row from the top. Handles are valid until the cache is cleared or reloaded
// in mode 1; users look them up by name rather than keep them.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct Game_GraphicCache {
  // File name, byte for byte as the caller passed it, to cache index.
  std::map<std::string, int32_t> IndexByName;
  std::vector<int32_t> Columns;
  std::vector<int32_t> Rows;
  // Element 0 the whole image, then rows x columns cells.
  std::vector<std::vector<int32_t>> HandleLists;
};

extern Game_GraphicCache GraphicCache;

// Loads a file under the data folder into the cache, divided into `columns` x `rows`
// cells, or with `cell_size_mode` 1 into cells of `columns` x `rows` pixels. True when
// the name is cached afterwards (a name already cached keeps its first division) or
// empty; false after the report of a missing or unreadable file.
bool LoadGraphic(int32_t columns, int32_t rows, int32_t cell_size_mode, const std::string& name);
// Loads every cached graphic again from its file: mode 0 into its existing handles,
// mode 1 into new handles with its cells derived again. A file that has gone is
// reported and keeps its old handles.
void ReLoadGraphic(int32_t mode);
// Deletes every cached handle and empties the cache.
bool ClearGraphicCache();
// Loads an image and, when a list is given and it is divided, its cells into the list,
// outside the cache. The whole image's handle; 0 when the file cannot be opened (not
// reported when quiet), -1 when it is no image, -4 for an empty name.
int32_t LoadDividedGraphic(int32_t columns, int32_t rows, std::vector<int32_t>* handles, int32_t quiet,
                           const std::string& name);
