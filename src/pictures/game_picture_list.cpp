#include "pictures/game_picture_list.h"

#include "platform/graphics.h"
#include "shell/game_mask_screen.h"
#include "shell/game_system_state.h"

namespace {

// A capture image is made again from its work image, when that exists.
void RemakeCapture(int32_t work, int32_t& image) {
  if (work == -1) return;
  if (image != -1) platform::DeleteImage(image);
  image = platform::CopyImage(work);
}

}  // namespace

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

void Game_PictureList::ReloadAll(int32_t /*mode*/) {
  RemakeCapture(SystemState.MapCaptureScreen, SystemState.MapCaptureImage);
  RemakeCapture(SystemState.FullCaptureScreen, SystemState.FullCaptureImage);
  MaskScreen.Rebuild();
}
