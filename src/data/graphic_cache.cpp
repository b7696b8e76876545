#include "data/graphic_cache.h"

#include "platform/graphics.h"

void ClearGraphicCache() {
  for (int32_t handle : GraphicCache.Handles) platform::DeleteImage(handle);
  for (const std::vector<int32_t>& parts : GraphicCache.Divisions) {
    for (int32_t handle : parts) platform::DeleteImage(handle);
  }
  GraphicCache = Game_GraphicCache();
}
