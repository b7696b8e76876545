/*
 * Turns image files under the data folder into platform handles, either kept in the shared cache
 * by name or returned straight to the caller. The cached path checks the name, reads the bytes,
 * creates the image, settles the grid and only then extends the cache, so a failed load leaves the
 * cache as it was. Reloading walks the cached names and uses the grid stored at the first load.
 * LoadDividedGraphic shares the cutting into cells but never touches the cache, so clearing the
 * cache does not free its handles.
 */
#include "data/graphic_cache.h"

#include <algorithm>
#include <cctype>

#include "base/data_folder.h"
#include "base/error_report.h"
#include "base/event_location.h"
#include "base/resource_names.h"
#include "base/test_play_mode.h"
#include "catalogue/format_text.h"
#include "catalogue/localize.h"
#include "platform/file_source.h"
#include "platform/graphics.h"

namespace {

constexpr int32_t kEmptyName = -4;
constexpr int32_t kCannotOpen = 0;

// A grid must have at least one cell each way and cells at least one pixel wide, so
// no division is by zero and no cell is empty.
int32_t ClampDivision(int32_t count, int32_t size) { return std::clamp(count, 1, std::max(size, 1)); }

struct Grid {
  int32_t columns = 1;
  int32_t rows = 1;
};

// In mode 1 the arguments are cell sizes and become counts here: an image 96 wide with `columns`
// 32 gets 3 columns. A size of 0 or less gives a count of 0, which the clamp raises to 1.
Grid GridOf(int handle, int32_t columns, int32_t rows, int32_t cell_size_mode) {
  int width = 0, height = 0;
  platform::GetImageSize(handle, &width, &height);
  if (cell_size_mode == 1) {
    columns = columns > 0 ? width / columns : 0;
    rows = rows > 0 ? height / rows : 0;
  }
  return {ClampDivision(columns, width), ClampDivision(rows, height)};
}

// The whole image followed by its cells, row by row from the top.
std::vector<int32_t> ImageAndCells(int handle, const Grid& grid) {
  int width = 0, height = 0;
  platform::GetImageSize(handle, &width, &height);
  // Whole division drops the remainder: 100 pixels in 3 columns give cells 33 wide, and the last
  // pixel column belongs to no cell.
  const int cell_width = width / grid.columns;
  const int cell_height = height / grid.rows;
  std::vector<int32_t> handles{handle};
  for (int r = 0; r < grid.rows; ++r) {
    for (int c = 0; c < grid.columns; ++c) {
      handles.push_back(
          platform::DeriveImage(c * cell_width, r * cell_height, cell_width, cell_height, handle));
    }
  }
  return handles;
}

bool ReadDataFile(const std::string& path, std::vector<uint8_t>* bytes) {
  return platform::CurrentFileSource().ReadWhole(path, bytes);
}

bool IsMovieName(std::string name) {
  // The lambda takes unsigned char because toupper is undefined for negative values, which the
  // bytes of non-ASCII names can be. The extension is then searched anywhere in the name, not just
  // at its end.
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::toupper(c); });
  for (const char* extension : {".MP4", ".OGV", ".MPG", ".AVI"}) {
    if (name.find(extension) != std::string::npos) return true;
  }
  return false;
}

void ReportNotAnImage(const std::string& name) {
  if (IsMovieName(name)) {
    ReportError(Localize("■LoadGraphic error:動画ファイルは読み込めません"), name, "");
    return;
  }
  ReportError(Localize("【アクセスエラー】ファイルにアクセスできませんでした。 "),
              Localize("WindowsVistaの場合「管理者として実行」でゲームを起動することで問題が解消されます。"),
              name);
}

void DeleteHandles(std::vector<int32_t>& handles) {
  for (int32_t handle : handles) platform::DeleteImage(handle);
  handles.clear();
}

void ReloadOne(const std::string& name, int32_t index, int32_t mode) {
  const std::string path = DataFolder + name;
  std::vector<uint8_t> bytes;
  // The file is read before any handle is deleted, which is what lets a missing file keep its old
  // images.
  if (!ReadDataFile(path, &bytes)) {
    ReportError(FormatText(Localize("■ReLoadGraphic error:ファイル %s が見つかりません\n%s"), path, name),
                Localize("ファイル読み込みエラー"), "");
    return;
  }
  std::vector<int32_t>& handles = GraphicCache.HandleLists[index];
  if (mode == 1) {
    DeleteHandles(handles);
    const int handle = platform::CreateImageFromMemory(bytes.data(), bytes.size());
    // A file that is no image any more leaves the name a bad handle, which draws
    // nothing, rather than an empty list to index.
    if (handle == -1) {
      handles = {-1};
      return;
    }
    // The stored counts are used, not a pixel size, so a file of another size keeps its number of
    // cells: 4 columns over a width grown from 128 to 256 give cells 64 wide instead of 32.
    handles = ImageAndCells(handle, {GraphicCache.Columns[index], GraphicCache.Rows[index]});
    return;
  }
  // Only the whole image's handle is filled again. The list and its cell handles stay as they are,
  // so the cells are not cut anew.
  if (!handles.empty()) platform::RecreateImageFromMemory(bytes.data(), bytes.size(), handles[0]);
}

}  // namespace

bool LoadGraphic(int32_t columns, int32_t rows, int32_t cell_size_mode, const std::string& name) {
  if (name.empty() || GraphicCache.IndexByName.contains(name)) return true;
  const std::string path = DataFolder + name;
  std::vector<uint8_t> bytes;
  // A name that fails the resource check is never read, and is reported just like a missing file.
  if (!IsGameResourceName(name) || !ReadDataFile(path, &bytes)) {
    ReportError(Localize("■LoadGraphic error:以下のファイルが見つかりません"),
                FormatText(Localize("■エラー:「%s」が見つかりません\n"), path),
                Localize("ファイル読み込みエラー　※このままプレイを続行すると強制終了の恐れがあります"));
    return false;
  }
  const int handle = platform::CreateImageFromMemory(bytes.data(), bytes.size());
  if (handle == -1) {
    ReportNotAnImage(name);
    return false;
  }
  const Grid grid = GridOf(handle, columns, rows, cell_size_mode);
  // The index is the list's size before the push, so the first graphic gets 0. The three pushes
  // below must stay together: one index addresses the columns, the rows and the handles of the
  // same graphic.
  GraphicCache.IndexByName[name] = static_cast<int32_t>(GraphicCache.HandleLists.size());
  GraphicCache.Columns.push_back(grid.columns);
  GraphicCache.Rows.push_back(grid.rows);
  GraphicCache.HandleLists.push_back(ImageAndCells(handle, grid));
  return true;
}

void ReLoadGraphic(int32_t mode) {
  for (const auto& [name, index] : GraphicCache.IndexByName) ReloadOne(name, index, mode);
}

bool ClearGraphicCache() {
  for (std::vector<int32_t>& handles : GraphicCache.HandleLists) DeleteHandles(handles);
  // The handles have to be deleted before this, since the assignment drops the only list of them.
  GraphicCache = Game_GraphicCache();
  return true;
}

int32_t LoadDividedGraphic(int32_t columns, int32_t rows, std::vector<int32_t>* handles, int32_t quiet,
                           const std::string& name) {
  if (name.empty()) return kEmptyName;
  const std::string path = DataFolder + name;
  if (!IsGameResourceName(name) || !platform::CurrentFileSource().Exists(path)) {
    if (!quiet) {
      ReportError(FormatText(Localize("■ファイル %s (分割 %d,%d)が見つかりません\n"), path, columns, rows),
                  Localize("ファイル読み込みエラー"), "");
    }
    return kCannotOpen;
  }
  int handle = -1;
  // Both ways leave -1 on failure, including a failed read in test play, so the single check below
  // covers them.
  if (TestPlayMode) {
    std::vector<uint8_t> bytes;
    if (ReadDataFile(path, &bytes)) handle = platform::CreateImageFromMemory(bytes.data(), bytes.size());
  } else {
    handle = platform::LoadImage(path);
  }
  if (handle == -1) {
    ReportError(FormatText(Localize("【ERROR】 ファイル[ %s ]が正常に読み込めませんでした。"), name),
                FormatEventLocation());
    return -1;
  }
  // An undivided image (1 x 1) leaves the caller's list untouched, without even the whole image in
  // it; the return value is then the only handle.
  if (handles != nullptr && (columns > 1 || rows > 1)) {
    *handles = ImageAndCells(handle, GridOf(handle, columns, rows, 0));
  }
  return handle;
}
