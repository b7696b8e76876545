// The picture's private copy of its image, which filters change without touching the
// image that the cache shares with other pictures.
#include <algorithm>
#include <climits>
#include <cstdint>

#include "base/shell_globals.h"
#include "pictures/game_picture.h"
#include "platform/graphics.h"
#include "platform/image_filters.h"

namespace {

enum FilterNumber : int32_t { kHue = 0, kHsb = 1, kBlur = 2, kInvert = 3, kLevel = 5 };

// Window pictures are cut 3 x 3 whatever their division fields (their size) say.
constexpr int32_t kWindowCells = 3;

// Filter number, three parameters and the fifth value.
constexpr size_t kFilterEntryValues = 5;

int32_t EntryValue(const std::vector<int32_t>& entry, size_t index) {
  return index < entry.size() ? entry[index] : 0;
}

int32_t ClampLevel(int32_t value) { return std::clamp(value, 0, 255); }

int32_t BlurWidth(int32_t p1) {
  if (p1 <= 7) return 8;
  if (p1 <= 11) return 16;
  return 32;
}

// Saturated: a large parameter must not wrap to a negative strength.
int32_t BlurStrength(int32_t p1) {
  const int64_t strength = int64_t{std::clamp(p1, 0, 16)} * (int64_t{p1} * 10 + 10);
  return static_cast<int32_t>(std::clamp<int64_t>(strength, 0, INT32_MAX));
}

// Copies `image` into a new screen of the given size; -1 when none can be made.
int32_t CopyIntoScreen(int32_t image, int32_t width, int32_t height, bool with_alpha) {
  const int32_t screen = platform::MakeScreen(width, height, with_alpha);
  if (screen == -1) return -1;
  const int previous = platform::GetDrawTarget();
  platform::SetDrawTarget(screen);
  platform::SetBlendMode(platform::kBlendNone, 255);
  platform::SetDrawBrightness(255, 255, 255);
  platform::DrawImage(0, 0, image, true);
  platform::SetDrawTarget(previous);
  return screen;
}

}  // namespace

void Game_Picture::MakePrivateScreen() {
  if (privateScreen != -1) return;
  // Nothing to copy yet; the filter entry stays for a later re-creation.
  if (imageHandle <= 0) return;
  const int32_t columns = isShape != 0 ? kWindowCells : divisionsX;
  const int32_t rows = isShape != 0 ? kWindowCells : divisionsY;
  // Both capture keywords name a graphic, not a file that could be loaded again.
  const bool capture = screenshotKind >= 1 || (!sourceName.empty() && sourceName[0] == '<');
  if (SoftModeFlag != 0 && !capture && shapeKind < 0) {
    // Software drawing cannot draw into a copy: the file is loaded once more instead.
    // The same file has the same cells, and the picture keeps its sizes (a cut-out's
    // is its cut).
    const int32_t image = imageHandle;
    const std::vector<int32_t> cells = divisionHandles;
    const int32_t keep_x = divisionsX, keep_y = divisionsY;
    const int32_t width = cellWidth, height = cellHeight, width_start = cellWidthStart,
                  height_start = cellHeightStart;
    if (!LoadSourceUncached(columns, rows, sourceName)) return;
    if (isShape != 0) divisionsX = keep_x, divisionsY = keep_y;
    cellWidth = width;
    cellHeight = height;
    cellWidthStart = width_start;
    cellHeightStart = height_start;
    savedImageHandle = image;
    savedDivisionHandles = cells;
    privateScreen = imageHandle;
    return;
  }
  const int32_t screen = CopyIntoScreen(imageHandle, imageWidth, imageHeight, SoftModeFlag == 0);
  if (screen == -1) return;
  // The old cells are kept even in software drawing: the cache shares them.
  savedImageHandle = imageHandle;
  savedDivisionHandles = divisionHandles;
  imageHandle = privateScreen = screen;
  divisionHandles.clear();
  // A cut-out's cell size is its cut, but the cut lies within one of the image's cells:
  // the copy keeps them all, so that a later cell still shows.
  const int32_t cell_width = cutOut != 0 ? imageWidth / std::max(1, columns) : cellWidth;
  const int32_t cell_height = cutOut != 0 ? imageHeight / std::max(1, rows) : cellHeight;
  for (int32_t i = 0; i < rows; ++i) {
    for (int32_t j = 0; j < columns; ++j) {
      divisionHandles.push_back(
          platform::DeriveImage(j * cell_width, i * cell_height, cell_width, cell_height, imageHandle));
    }
  }
}

void Game_Picture::ApplyFilter(const std::vector<int32_t>& entry) {
  // A damaged save can hold a shorter entry: it stays in the list, unapplied.
  if (entry.size() < kFilterEntryValues) return;
  if (isString != 0 || shapeKind >= 0) return;
  MakePrivateScreen();
  // Never filter the shared image.
  if (privateScreen == -1) return;
  const int32_t p1 = EntryValue(entry, 1), p2 = EntryValue(entry, 2), p3 = EntryValue(entry, 3);
  const int32_t q = EntryValue(entry, 4);
  switch (EntryValue(entry, 0)) {
    case kHue:
      platform::FilterHsb(imageHandle, platform::kHsbRelative, ((p1 % 360) + 180) % 360 - 180, p2, p3);
      break;
    case kHsb:
      platform::FilterHsb(imageHandle, platform::kHsbAbsolute, p1, p2, p3);
      break;
    case kBlur:
      platform::FilterGaussianBlur(imageHandle, BlurWidth(p1), BlurStrength(p1));
      break;
    case kInvert:
      platform::FilterInvert(imageHandle);
      break;
    case kLevel:
      platform::FilterLevel(imageHandle, ClampLevel(p1), ClampLevel(p2), 100, ClampLevel(p3), ClampLevel(q));
      break;
    default:
      break;
  }
}

void Game_Picture::DropPrivateScreen() {
  if (privateScreen == -1) return;
  for (int32_t handle : divisionHandles) platform::DeleteImage(handle);
  platform::DeleteImage(privateScreen);
  imageHandle = savedImageHandle;
  divisionHandles = std::move(savedDivisionHandles);
  savedDivisionHandles.clear();
  privateScreen = savedImageHandle = -1;
  filters.clear();
}
