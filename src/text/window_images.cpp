/*
 * Reads a window image's name and frame count from the system database and loads the image,
 * turning missing data into defaults and failed loads into -1.
 */
#include "text/window_images.h"

#include <algorithm>

#include "data/database.h"
#include "data/graphic_cache.h"

namespace {
constexpr int32_t kNameField = 0;
constexpr int32_t kFramesField = 1;
constexpr int32_t kQuiet = 1;
}  // namespace

WindowImageEntry ReadWindowImageEntry(int32_t item) {
  WindowImageEntry entry;
  const Game_Database& db = SystemDatabase;
  // With 2 items, item 2 stops here and keeps the empty name and single frame.
  if (item >= db.GetDataCount(kWindowImageType)) return entry;
  const int32_t fields = db.GetFieldCount(kWindowImageType);
  if (fields > kNameField) entry.name = db.GetString(kWindowImageType, item, kNameField);
  // A stored 0 or -3 becomes 1.
  if (fields > kFramesField) entry.frames = std::max(db.GetInt(kWindowImageType, item, kFramesField), 1);
  return entry;
}

int32_t LoadWindowImage(const std::string& name, int32_t columns, int32_t rows, std::vector<int32_t>* parts) {
  if (parts) parts->clear();
  // The loader gives 0, -1 or -4 for a name that does not load.
  const int32_t handle = LoadDividedGraphic(columns, rows, parts, kQuiet, name);
  if (handle > 0) return handle;
  // Whatever the loader left in parts, a failed load hands back an empty list.
  if (parts) parts->clear();
  return -1;
}
