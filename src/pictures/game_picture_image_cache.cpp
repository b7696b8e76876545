// The picture image cache and the loads that give a picture its image from a file, a
// screen capture or the cache.
#include "pictures/game_picture_image_cache.h"

#include <algorithm>
#include <vector>

#include "base/error_report.h"
#include "base/event_location.h"
#include "base/file_utilities.h"
#include "base/resource_names.h"
#include "base/shell_globals.h"
#include "catalogue/format_text.h"
#include "catalogue/localize.h"
#include "pictures/game_picture.h"
#include "platform/file_source.h"
#include "platform/graphics.h"
#include "platform/movies.h"
#include "state/game_system_state.h"

namespace {

constexpr const char* kWholeScreenCapture = "<SCREENSHOT>";
constexpr const char* kMapLayerCapture = "<MAP_SCREENSHOT>";
// What a failed string read yields: a picture named so fails without a report.
constexpr const char* kFailedStringRead = "<<ERROR>>";

void DeleteAll(const std::vector<int32_t>& handles) {
  for (int32_t handle : handles) platform::DeleteImage(handle);
}

void ReportMissing(const std::string& name, const std::string& path) {
  if (name.empty() || name == kFailedStringRead) return;
  ReportError(Localize("【ピクチャ表示】ファイル読み込みエラー"), FormatText(Localize("%s が見つかりません"), path),
              FormatEventLocation());
}

// Opens and decodes the file at `path`; -1 after the report of a missing or
// undecodable file. Test play reads still images whole, so edited files are seen.
int32_t LoadImageFile(const std::string& name, const std::string& path) {
  platform::FileSource& files = platform::CurrentFileSource();
  if (!IsGameResourceName(name) || !files.Exists(path)) {
    ReportMissing(name, path);
    return -1;
  }
  int32_t handle = -1;
  if (TestPlayMode != 0 && !IsMovieFileName(path)) {
    std::vector<uint8_t> bytes;
    if (files.ReadWhole(path, &bytes)) handle = platform::CreateImageFromMemory(bytes.data(), bytes.size());
  } else {
    handle = platform::LoadImage(path);
  }
  if (handle == -1) {
    ReportError(Localize("【ピクチャ表示】ファイル読み込みエラー"),
                FormatText(Localize("%s を読み込みましたが画像データにできませんでした。メモリ不足の疑いがあります。"), path),
                FormatEventLocation());
  }
  return handle;
}

struct Grid {
  int32_t columns = 1;
  int32_t rows = 1;
  int32_t cellWidth = 0;
  int32_t cellHeight = 0;
  std::vector<int32_t> cells;
};

// Cuts the image into cells, row by row; divisions beyond the image size are reported
// and give one whole-image cell.
Grid CutIntoCells(int32_t handle, int32_t columns, int32_t rows) {
  int width = 0, height = 0;
  platform::GetImageSize(handle, &width, &height);
  if (columns > width || rows > height) {
    ReportError(FormatText(Localize("分割数が画像サイズより大きすぎます！ 横%d分割 縦%d分割  サイズX=%d Y=%d"), columns,
                           rows, width, height),
                FormatEventLocation(), "");
    columns = rows = 1;
  }
  Grid grid{columns, rows, width / std::max(1, columns), height / std::max(1, rows), {}};
  for (int32_t y = 0; y < rows; ++y) {
    for (int32_t x = 0; x < columns; ++x) {
      grid.cells.push_back(platform::DeriveImage(x * grid.cellWidth, y * grid.cellHeight, grid.cellWidth,
                                                 grid.cellHeight, handle));
    }
  }
  return grid;
}

bool IsLoopingMoviePath(const std::string& path) {
  return path.find("_loop.") != std::string::npos || path.find("_LOOP.") != std::string::npos;
}

// Starts a movie from its beginning; a still image answers 0 to play and takes the
// same fields.
void StartMovie(Game_Picture& picture, int32_t handle, const std::string& path) {
  if (platform::PlayMovie(handle, platform::kMoviePlayNormal, false) == -1) return;
  platform::SeekMovie(handle, 0);
  platform::PlayMovie(handle, platform::kMoviePlayNormal, false);
  platform::SetMovieVolume(MovieStartVolume(SystemState.BgmMasterVolume), handle);
  picture.movieLoop = IsLoopingMoviePath(path) ? 1 : 0;
  picture.moviePosition = 0;
  picture.moviePlaying = 1;
  picture.movieVolume = 100;
  picture.movieSpeed = 100;
}

// Loads a source into a new cache entry; -1 when it gives no image.
int LoadEntry(Game_Picture& picture, int32_t columns, int32_t rows, const std::string& name,
              const std::string& path) {
  int32_t handle = -1;
  const bool capture = !name.empty() && name[0] == '<';
  if (capture) {
    if (name == kWholeScreenCapture) {
      handle = SystemState.FullCaptureImage;
    } else if (name == kMapLayerCapture) {
      handle = SystemState.MapCaptureImage;
    } else {
      ReportMissing(name, path);
      return -1;
    }
  } else {
    handle = LoadImageFile(name, path);
    if (handle == -1) return -1;
  }
  Game_PictureImageCache& cache = PictureImageCache;
  picture.isMovie = IsMovieFileName(path) ? 1 : 0;
  picture.movieLoop = -1;
  StartMovie(picture, handle, path);
  const int32_t kind = (picture.isMovie == 1 ? Game_PictureImageCache::kKindMovie : 0) +
                       (picture.movieLoop == 1 ? Game_PictureImageCache::kKindLoopingMovie : 0);
  // A capture not taken yet has no graphic to cut; the next capture reloads the name.
  Grid grid{columns, rows, 0, 0, {}};
  if (!(capture && handle == -1)) grid = CutIntoCells(handle, columns, rows);
  cache.names.push_back(name);
  cache.divisionsX.push_back(columns);
  cache.divisionsY.push_back(rows);
  cache.handles.push_back(handle);
  cache.divisionHandles.push_back(std::move(grid.cells));
  cache.cellWidths.push_back(grid.cellWidth);
  cache.cellHeights.push_back(grid.cellHeight);
  cache.kinds.push_back(kind);
  cache.usedDivisionsX.push_back(grid.columns);
  cache.usedDivisionsY.push_back(grid.rows);
  return cache.Size() - 1;
}

int32_t ImageWidth(int32_t handle, int32_t* height) {
  int width = 0, h = 0;
  if (platform::GetImageSize(handle, &width, &h) != 0) width = h = 0;
  *height = h;
  return width;
}

}  // namespace

int Game_PictureImageCache::Find(const std::string& name, int32_t columns, int32_t rows) const {
  for (int i = 0; i < Size(); ++i) {
    if (names[i] == name && divisionsX[i] == columns && divisionsY[i] == rows) return i;
  }
  return -1;
}

void Game_PictureImageCache::Remove(int index) {
  DeleteAll(divisionHandles[index]);
  platform::DeleteImage(handles[index]);
  names.erase(names.begin() + index);
  divisionsX.erase(divisionsX.begin() + index);
  divisionsY.erase(divisionsY.begin() + index);
  handles.erase(handles.begin() + index);
  divisionHandles.erase(divisionHandles.begin() + index);
  cellWidths.erase(cellWidths.begin() + index);
  cellHeights.erase(cellHeights.begin() + index);
  kinds.erase(kinds.begin() + index);
  usedDivisionsX.erase(usedDivisionsX.begin() + index);
  usedDivisionsY.erase(usedDivisionsY.begin() + index);
}

void Game_PictureImageCache::RemoveName(const std::string& name) {
  for (int i = Size() - 1; i >= 0; --i) {
    if (names[i] == name) Remove(i);
  }
}

void Game_PictureImageCache::Clear() {
  for (int i = 0; i < Size(); ++i) {
    platform::DeleteImage(handles[i]);
    DeleteAll(divisionHandles[i]);
  }
  // The release bookkeeping goes too: a name given up before the clear would otherwise
  // release, at the frame's end, the image a picture has just loaded again.
  *this = Game_PictureImageCache();
}

bool Game_Picture::LoadSource(int32_t columns, int32_t rows, const std::string& name) {
  const std::string path = DataFolderPath + name;
  Game_PictureImageCache& cache = PictureImageCache;
  int index = cache.Find(name, columns, rows);
  if (index < 0) index = LoadEntry(*this, columns, rows, name, path);
  if (index < 0) return false;
  imageHandle = cache.handles[index];
  divisionHandles = cache.divisionHandles[index];
  cellWidthStart = cellWidth;
  cellHeightStart = cellHeight;
  imageWidth = ImageWidth(imageHandle, &imageHeight);
  cellWidth = cache.cellWidths[index];
  cellHeight = cache.cellHeights[index];
  isMovie = (cache.kinds[index] & Game_PictureImageCache::kKindMovie) != 0 ? 1 : 0;
  movieLoop = (cache.kinds[index] & Game_PictureImageCache::kKindLoopingMovie) != 0 ? 1 : 0;
  shapeKind = -1;
  shapeFill = 1;
  divisionsX = cache.usedDivisionsX[index];
  divisionsY = cache.usedDivisionsY[index];
  return true;
}

bool Game_Picture::LoadSourceUncached(int32_t columns, int32_t rows, const std::string& name) {
  const std::string path = DataFolderPath + name;
  const int32_t handle = LoadImageFile(name, path);
  if (handle == -1) return false;
  Grid grid = CutIntoCells(handle, columns, rows);
  imageHandle = handle;
  divisionHandles = std::move(grid.cells);
  cellWidthStart = cellWidth;
  cellHeightStart = cellHeight;
  imageWidth = ImageWidth(handle, &imageHeight);
  cellWidth = grid.cellWidth;
  cellHeight = grid.cellHeight;
  isMovie = IsMovieFileName(path) ? 1 : 0;
  shapeKind = -1;
  shapeFill = 1;
  divisionsX = grid.columns;
  divisionsY = grid.rows;
  return true;
}
