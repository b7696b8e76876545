#include "pictures/game_picture_list.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/graphics.h"
#include "shell/game_mask_screen.h"
#include "shell/game_system_state.h"

namespace {

constexpr const char* kNotFound = "<<NotFound>>";

// A capture image is made again from its work image, when that exists.
void RemakeCapture(int32_t work, int32_t& image) {
  if (work == -1) return;
  if (image != -1) platform::DeleteImage(image);
  image = platform::CopyImage(work);
}

std::string UpperCase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
  return text;
}

std::string UpToNul(const std::string& text) { return text.substr(0, std::min(text.size(), std::strlen(text.c_str()))); }

}  // namespace

void Game_PictureList::Clear(bool release) {
  records.clear();
  count = 0;
  coarseIndex.fill(0);
  if (release) PictureImageCache.Clear();
}

int32_t Game_PictureList::FindIndex(int32_t number) const {
  const int64_t size = static_cast<int64_t>(records.size());
  int64_t position = 0;
  for (int j = 0; j < kCoarseIndexSize && coarseIndex[j] < number;) {
    ++j;
    position = int64_t{count} * j / kCoarseIndexParts;
  }
  position = std::clamp<int64_t>(position, 0, size);
  while (position < size && records[position].number < number) ++position;
  // An index sampled before records left could have skipped too far; step back so the
  // result stays the first record not below the number.
  while (position > 0 && records[position - 1].number >= number) --position;
  return static_cast<int32_t>(position);
}

void Game_PictureList::RebuildIndex() {
  count = static_cast<int32_t>(records.size());
  if (count <= 0) return;
  for (int i = 1; i <= kCoarseIndexSize; ++i) {
    coarseIndex[i - 1] = records[static_cast<size_t>(int64_t{count} * i / kCoarseIndexParts)].number;
  }
}

void Game_PictureList::ReleaseUnusedImages() {
  Game_PictureImageCache& cache = PictureImageCache;
  for (const std::string& name : cache.pendingRelease) {
    const auto eraser = cache.lastEraser.find(name);
    const bool used = std::any_of(records.begin(), records.end(), [&](const Game_Picture& picture) {
      if (eraser != cache.lastEraser.end() && picture.number == eraser->second) return false;
      return picture.sourceName == name;
    });
    if (!used) cache.RemoveName(name);
  }
  cache.pendingRelease.clear();
  cache.lastEraser.clear();
}

bool Game_PictureList::ReloadImage(const std::string& name) {
  const std::string key = UpperCase(name);
  Game_PictureImageCache& cache = PictureImageCache;
  for (int i = cache.Size() - 1; i >= 0; --i) {
    if (UpperCase(cache.names[i]) == key) cache.Remove(i);
  }
  for (Game_Picture& picture : records) {
    if (UpperCase(picture.sourceName) != key) continue;
    const bool had_private_copy = picture.privateScreen != -1;
    if (had_private_copy) {
      for (int32_t handle : picture.divisionHandles) platform::DeleteImage(handle);
      platform::DeleteImage(picture.privateScreen);
      // Should the load fail, the picture holds no handle of its deleted copy.
      picture.imageHandle = picture.savedImageHandle;
      picture.divisionHandles = picture.savedDivisionHandles;
    }
    if (picture.isShape != 0) {
      const int32_t keep_x = picture.divisionsX, keep_y = picture.divisionsY;
      picture.LoadSource(3, 3, picture.sourceName);
      picture.divisionsX = keep_x;
      picture.divisionsY = keep_y;
    } else {
      picture.LoadSource(picture.divisionsX, picture.divisionsY, picture.sourceName);
    }
    if (!had_private_copy) continue;
    picture.privateScreen = picture.savedImageHandle = -1;
    picture.savedDivisionHandles.clear();
    const std::vector<std::vector<int32_t>> entries = picture.filters;
    for (const std::vector<int32_t>& entry : entries) picture.ApplyFilter(entry);
  }
  return true;
}

void Game_PictureList::ReloadAll(int32_t /*mode*/) {
  RemakeCapture(SystemState.MapCaptureScreen, SystemState.MapCaptureImage);
  RemakeCapture(SystemState.FullCaptureScreen, SystemState.FullCaptureImage);
  MaskScreen.Rebuild();
}

std::string Game_PictureList::SourceText(int32_t number) const {
  const size_t position = static_cast<size_t>(FindIndex(number));
  if (position >= records.size() || records[position].number != number) return kNotFound;
  const Game_Picture& picture = records[position];
  return UpToNul(picture.isString != 0 ? picture.textContext.sourceText : picture.sourceName);
}
