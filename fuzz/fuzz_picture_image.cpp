// Picture images from any file bytes: the first bytes pick the divisions, the drawing
// mode and whether the picture is cut out or a window; the rest is the image file. The
// picture loads it through the cache, runs every filter, drops its copy, reloads the
// name, gives it up and the cache is cleared.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/shell_globals.h"
#include "pictures/game_picture_list.h"
#include "platform/file_source.h"
#include "platform/graphics.h"
#include "support/memory_file_source.h"

namespace {

constexpr size_t kHeader = 4;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kHeader) return 0;
  static MemoryFileSource source;
  platform::InstallFileSource(&source);
  source.contents.assign(data + kHeader, data + size);
  // Signed, so zero and negative divisions are tried too.
  const int32_t columns = static_cast<int8_t>(data[0]);
  const int32_t rows = static_cast<int8_t>(data[1]);
  SoftModeFlag = data[2] & 1;
  TestPlayMode = (data[2] >> 1) & 1;
  const int32_t parameter = static_cast<int8_t>(data[3]) * 3;

  PictureList.records.emplace_back();
  Game_Picture& picture = PictureList.records.back();
  picture.number = 1;
  picture.sourceName = "image.png";
  picture.cutOut = (data[2] >> 2) & 1;
  if (((data[2] >> 3) & 1) != 0) {
    picture.isShape = 1;
    picture.LoadSource(3, 3, picture.sourceName);
  } else {
    picture.LoadSource(columns, rows, picture.sourceName);
  }
  for (int32_t filter = 0; filter <= 6; ++filter) {
    picture.filters.push_back({filter, parameter, -parameter, parameter * 7, 300 - parameter});
    picture.ApplyFilter(picture.filters.back());
  }
  PictureList.ReloadImage("IMAGE.PNG");
  PictureList.records.back().DropPrivateScreen();
  PictureList.records.back().erased = 1;
  PictureImageCache.pendingRelease.insert("image.png");
  PictureList.Update();
  PictureList.Clear(true);
  SoftModeFlag = 0;
  TestPlayMode = 0;
  platform::InstallFileSource(nullptr);
  return 0;
}
