// Pictures kept through a graphics reset: after a device restore (mode 0) the cached
// files are read again into their handles; after a screen-mode change (mode 1) they are
// loaded anew and every picture takes the new handles. String pictures, shapes and
// gradients are drawn from their fields every frame and need nothing.
#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "base/file_utilities.h"
#include "base/shell_globals.h"
#include "pictures/game_picture_list.h"
#include "pictures/picture_command_steps.h"
#include "platform/graphics.h"
#include "state/game_mask_screen.h"
#include "state/game_system_state.h"

namespace {

constexpr const char* kWholeScreenCapture = "<SCREENSHOT>";
constexpr const char* kMapLayerCapture = "<MAP_SCREENSHOT>";
// Window pictures are cut 3 x 3 whatever their division fields (their size) say.
constexpr int32_t kWindowCells = 3;

bool IsKeyword(const std::string& name) { return !name.empty() && name[0] == '<'; }

std::string UpperCase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
  return text;
}

void DeleteAll(const std::vector<int32_t>& handles) {
  for (int32_t handle : handles) platform::DeleteImage(handle);
}

// A capture image is made again from its work image, when that exists.
bool RemakeCapture(int32_t work, int32_t& image) {
  if (work == -1) return false;
  if (image != -1) platform::DeleteImage(image);
  image = platform::CopyImage(work);
  return true;
}

// Mode 1 loads an entry's file anew and cuts it as a first load does, silently: too
// many divisions give one cell. A file that no longer loads leaves the entry blank.
void LoadEntryAgain(Game_PictureImageCache& cache, int i) {
  DeleteAll(cache.divisionHandles[i]);
  platform::DeleteImage(cache.handles[i]);
  cache.divisionHandles[i].clear();
  const int32_t handle = platform::LoadImage(DataFolderPath + cache.names[i]);
  cache.handles[i] = handle;
  int width = 0, height = 0;
  if (handle == -1 || platform::GetImageSize(handle, &width, &height) != 0) {
    cache.cellWidths[i] = cache.cellHeights[i] = 0;
    return;
  }
  int32_t columns = cache.divisionsX[i], rows = cache.divisionsY[i];
  if (columns > width || rows > height || columns <= 0 || rows <= 0) columns = rows = 1;
  const int32_t cell_width = width / columns, cell_height = height / rows;
  for (int32_t y = 0; y < rows; ++y) {
    for (int32_t x = 0; x < columns; ++x) {
      cache.divisionHandles[i].push_back(
          platform::DeriveImage(x * cell_width, y * cell_height, cell_width, cell_height, handle));
    }
  }
  cache.cellWidths[i] = cell_width;
  cache.cellHeights[i] = cell_height;
  cache.usedDivisionsX[i] = columns;
  cache.usedDivisionsY[i] = rows;
}

// Step 1: every cached file. Capture entries hold the system state's graphics, which
// are made again from their work images below.
void ReloadCachedFiles(int32_t mode) {
  Game_PictureImageCache& cache = PictureImageCache;
  for (int i = 0; i < cache.Size(); ++i) {
    if (IsKeyword(cache.names[i])) continue;
    if (mode == 0) {
      platform::ReloadImage(DataFolderPath + cache.names[i], cache.handles[i]);
    } else {
      LoadEntryAgain(cache, i);
    }
  }
}

}  // namespace

void Game_Picture::ReloadSource() {
  const bool had_private_copy = privateScreen != -1;
  if (had_private_copy) {
    DeleteAll(divisionHandles);
    platform::DeleteImage(privateScreen);
    // Should the load fail, the picture holds no handle of its deleted copy.
    imageHandle = savedImageHandle;
    divisionHandles = savedDivisionHandles;
    privateScreen = savedImageHandle = -1;
    savedDivisionHandles.clear();
  }
  if (isShape != 0) {
    const int32_t keep_x = divisionsX, keep_y = divisionsY;
    LoadSource(kWindowCells, kWindowCells, sourceName);
    divisionsX = keep_x;
    divisionsY = keep_y;
  } else {
    LoadSource(divisionsX, divisionsY, sourceName);
  }
  picture_steps::ShrinkToCutOut(*this);
  const std::vector<std::vector<int32_t>> entries = filters;
  for (const std::vector<int32_t>& entry : entries) ApplyFilter(entry);
}

bool Game_PictureList::ReloadImage(const std::string& name) {
  const std::string key = UpperCase(name);
  Game_PictureImageCache& cache = PictureImageCache;
  for (int i = cache.Size() - 1; i >= 0; --i) {
    if (UpperCase(cache.names[i]) == key) cache.Remove(i);
  }
  for (Game_Picture& picture : records) {
    if (UpperCase(picture.sourceName) == key) picture.ReloadSource();
  }
  return true;
}

void Game_PictureList::ReloadAll(int32_t mode) {
  ReloadCachedFiles(mode);
  for (Game_Picture& picture : records) {
    if (picture.moviePosition >= 0) picture.movieRestart = 1;
  }
  const bool map_capture = RemakeCapture(SystemState.MapCaptureScreen, SystemState.MapCaptureImage);
  const bool whole_capture = RemakeCapture(SystemState.FullCaptureScreen, SystemState.FullCaptureImage);
  // The pictures of a capture made again take its new graphic, in both modes.
  if (map_capture) ReloadImage(kMapLayerCapture);
  if (whole_capture) ReloadImage(kWholeScreenCapture);
  if (mode == 1) {
    for (Game_Picture& picture : records) {
      if (!picture.sourceName.empty() && !IsKeyword(picture.sourceName)) picture.ReloadSource();
    }
  }
  MaskScreen.Rebuild();
}
