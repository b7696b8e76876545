#include "pictures/game_picture_list.h"

#include "platform/graphics.h"

void Game_PictureImageCache::Release() {
  for (int32_t handle : Handles) platform::DeleteImage(handle);
  for (const std::vector<int32_t>& parts : DivisionHandles) {
    for (int32_t handle : parts) platform::DeleteImage(handle);
  }
  *this = Game_PictureImageCache();
}

void Game_PictureList::Clear(bool release) {
  Records.clear();
  Count = 0;
  CoarseIndex.assign(kCoarseIndexSize, -1);
  if (release) PictureImageCache.Release();
}
