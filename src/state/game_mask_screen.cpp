/*
 * Draws fills and mask images on the platform's mask screen and keeps a record from which the
 * picture can be drawn again. Fill and DrawMask make the screen on first use, draw, then hand the
 * command to RecordCommand. Rebuild starts from a new screen and replays the record through the
 * same MaskHandleFor and DrawImage that DrawMask uses. Commands and CommandFiles are read with one
 * index, so they must grow and shrink together.
 */
#include "state/game_mask_screen.h"

#include <algorithm>

#include "base/error_report.h"
#include "base/resource_names.h"
#include "base/shell_globals.h"
#include "base/start_up_values.h"
#include "catalogue/localize.h"
#include "platform/masks.h"

Game_MaskScreen::Game_MaskScreen() {
  platform::DeleteMaskScreen();
  platform::DeleteAllMasks();
}

void Game_MaskScreen::RecordCommand(int32_t kind, int32_t x, int32_t y, int32_t value,
                                    const std::string& file_name) {
  if (Recording <= 0) return;
  if (kind == kKindFill) {
    Commands.clear();
    CommandFiles.clear();
    // Entries from before a fill are dropped because the fill covers them. The -1 is a filler: for
    // a fill, Rebuild reads just the marker and the value.
    Commands.push_back({kFillMarker, -1, value});
    CommandFiles.emplace_back();
  } else if (kind == kKindImage) {
    Commands.push_back({x, y, value});
    CommandFiles.push_back(file_name);
  }
}

void Game_MaskScreen::Clear() {
  for (const auto& [name, handle] : MaskHandles) platform::DeleteMask(handle);
  MaskHandles.clear();
  if (Created != 1) return;
  platform::FillMaskScreen(0);
  RecordCommand(kKindFill, 0, 0, 0, "");
}

void Game_MaskScreen::Fill(int32_t value) {
  CreateIfMissing();
  platform::FillMaskScreen(value);
  RecordCommand(kKindFill, 0, 0, value, "");
}

void Game_MaskScreen::DrawMask(int32_t x, int32_t y, int32_t mode, int32_t centred,
                               const std::string& file_name) {
  CreateIfMissing();
  const int32_t handle = MaskHandleFor(file_name);
  int64_t screen_x = int64_t{x} * ScreenScale;
  int64_t screen_y = int64_t{y} * ScreenScale;
  int width = 0, height = 0;
  // A mask that failed to load has no size: it is recorded where it was asked for.
  if (centred == 1 && platform::GetMaskSize(handle, &width, &height) == 0) {
    screen_x -= width / 2;
    screen_y -= height / 2;
  }
  // The lower limit keeps an image from being taken for a fill: x -5000 at ScreenScale 2 gives
  // -10000, stored as -9998. The sums are 64-bit so they cannot overflow before this clamp.
  screen_x = std::clamp<int64_t>(screen_x, kLowestImageX, INT32_MAX);
  screen_y = std::clamp<int64_t>(screen_y, INT32_MIN, INT32_MAX);
  // An unknown mode has by now made the screen and loaded the mask, but it is neither drawn nor
  // recorded.
  if (mode != platform::kMaskAnd && mode != platform::kMaskOr) return;
  DrawImage(static_cast<int32_t>(screen_x), static_cast<int32_t>(screen_y), mode, handle);
  RecordCommand(kKindImage, static_cast<int32_t>(screen_x), static_cast<int32_t>(screen_y), mode, file_name);
}

void Game_MaskScreen::Rebuild() {
  Recording = 0;
  // DeleteAllMasks below ends the old handles, so the replay must load the files again; names that
  // failed earlier are retried too.
  MaskHandles.clear();
  platform::DeleteMaskScreen();
  platform::DeleteAllMasks();
  Created = 0;
  platform::CreateMaskScreen();
  Created = 1;
  for (size_t i = 0; i < Commands.size(); ++i) {
    const std::array<int32_t, 3>& entry = Commands[i];
    if (entry[0] == kFillMarker) {
      platform::FillMaskScreen(entry[2]);
    } else {
      DrawImage(entry[0], entry[1], entry[2], MaskHandleFor(CommandFiles[i]));
    }
  }
  Recording = 1;
}

void Game_MaskScreen::CreateIfMissing() {
  if (Created != 0) return;
  platform::CreateMaskScreen();
  Created = 1;
  RecordCommand(kKindFill, 0, 0, 0, "");
}

// Each name is loaded and, when that fails, reported once until the map is emptied.
int32_t Game_MaskScreen::MaskHandleFor(const std::string& file_name) {
  auto found = MaskHandles.find(file_name);
  if (found != MaskHandles.end()) return found->second;
  const int32_t handle = IsGameResourceName(file_name) ? platform::LoadMask(DataFolderPath + file_name) : -1;
  MaskHandles[file_name] = handle;
  if (handle == -1) {
    ReportError(Localize("■LoadGraphic error:以下のファイルが見つかりません"), file_name,
                Localize("ファイル読み込みエラー　※このままプレイを続行すると強制終了の恐れがあります"));
  }
  return handle;
}

void Game_MaskScreen::DrawImage(int32_t x, int32_t y, int32_t mode, int32_t handle) {
  if (handle == -1) return;
  platform::DrawMask(x, y, handle, mode);
}
