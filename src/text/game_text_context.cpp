/*
 * Supplies the numbers around a text pass: permitted font sizes, the layout scale, the colour
 * table and the metrics of each line. RecordLineMetrics fills the per-line lists during a layout
 * pass, and Measure runs such a pass and reduces the lists to one width and height. Pixel
 * positions are turned into game units when they are recorded, so Measure needs no conversion.
 */
#include "text/game_text_context.h"

#include <algorithm>
#include <climits>

#include "base/start_up_values.h"
#include "data/database.h"
#include "data/game_settings.h"
#include "platform/fonts.h"
#include "platform/graphics.h"
#include "state/game_screen.h"
#include "text/game_font_cache.h"

namespace {

constexpr int32_t kColourType = 12;
constexpr int kDefaultFontThickness = 5;

// Sizes below this data version are capped lower.
constexpr int kSizeCapDataVersion = 220;
// Platform ids below this are the old family whose fonts lack some sizes.
constexpr int kNtPlatformId = 2;
constexpr int kLargestFontSize = 128;
constexpr int kOldCapScale1 = 128;
constexpr int kOldCapScale2 = 80;
constexpr int kOldMinimumScale1 = 7;
constexpr int kMinimumScale1 = 4;
constexpr int kMinimumScale2 = 2;

struct SizeMapping {
  int from, to;
};
constexpr SizeMapping kOldPlatformSizesScale1[] = {{8, 7}, {10, 9}, {11, 9}, {13, 12}, {18, 17}, {22, 21}, {26, 25}};
constexpr SizeMapping kOldPlatformSizesScale2[] = {{4, 3}, {5, 6}, {9, 8}, {11, 10}, {13, 12}};

// The first match wins and its result is not looked up again; a size that is not in the table
// stays as it is.
template <size_t N>
int MapSize(int size, const SizeMapping (&table)[N]) {
  for (const SizeMapping& m : table)
    if (m.from == size) return m.to;
  return size;
}

}  // namespace

// The minimum is applied before the platform mapping, so the tables see a size already in range.
// At scale 1 with data version 200, size 5 becomes 7, and on an old platform size 8 also becomes
// 7. At higher scales the last cap shrinks with the scale: 128 / 2 = 64 at scale 2.
int NormaliseFontSize(int size) {
  const int version = Game_Settings::GetValue(kSettingValueDataVersion);
  const bool old_platform = Screen.OsVersion.PlatformId < kNtPlatformId;
  if (ScreenScale <= 1) {
    int minimum = kMinimumScale1;
    if (version < kSizeCapDataVersion) {
      size = std::min(size, kOldCapScale1);
      minimum = kOldMinimumScale1;
    }
    size = std::max(size, minimum);
    if (old_platform) size = MapSize(size, kOldPlatformSizesScale1);
    return std::min(size, kLargestFontSize);
  }
  if (version < kSizeCapDataVersion) size = std::min(size, kOldCapScale2);
  size = std::max(size, kMinimumScale2);
  if (old_platform) size = MapSize(size, kOldPlatformSizesScale2);
  return std::min(size, kLargestFontSize / ScreenScale);
}

int32_t TextLayoutScale() {
  return FontCache.TextScale == kLargeTextScale ? ScreenScale : 2 * ScreenScale;
}

Game_TextContext::Game_TextContext() {
  platform::SetDefaultFontType(platform::kFontTypeAntialiasing8x8);
  platform::SetDefaultFontThickness(kDefaultFontThickness);
}

Game_TextContext::~Game_TextContext() = default;
Game_TextContext::Game_TextContext(const Game_TextContext& other) = default;
Game_TextContext& Game_TextContext::operator=(const Game_TextContext& other) = default;

void Game_TextContext::Measure(int& width, int& height) {
  width = 0;
  height = 0;
  // An empty text lays nothing out: the line metrics still held are the text's before.
  if (sourceText.empty()) return;
  Render(false, 0.0, 1.0, 1.0);
  for (int32_t w : lineWidths) width = std::max(width, static_cast<int>(w));
  for (size_t i = 0; i < lineTops.size(); ++i) {
    const int32_t line_height = i < lineHeights.size() ? lineHeights[i] : 0;
    // The height is the lowest bottom edge, not a sum: tops 0 and 30 with heights of 24 give 54.
    // The sum is made in 64 bits because top plus height may pass the int range.
    const int64_t bottom = int64_t{lineTops[i]} + line_height;
    height = std::max(height, static_cast<int>(std::clamp<int64_t>(bottom, INT32_MIN, INT32_MAX)));
  }
}

uint32_t Game_TextContext::ColourByIndex(int index) const {
  if (index >= 0 && static_cast<size_t>(index) < colours.size()) return colours[index];
  return platform::ColorOf(0, 0, 0);
}

// Every database item adds exactly one entry, even when its values are negative and become 0, so a
// colour's index stays equal to its item number.
void Game_TextContext::RebuildColourTable() {
  rebuildColours = 0;
  colours.clear();
  const int32_t count = SystemDatabase.GetDataCount(kColourType);
  for (int32_t i = 0; i < count; ++i) {
    const int red = std::max(0, SystemDatabase.GetInt(kColourType, i, 0));
    const int green = std::max(0, SystemDatabase.GetInt(kColourType, i, 1));
    const int blue = std::max(0, SystemDatabase.GetInt(kColourType, i, 2));
    colours.push_back(platform::ColorOf(red, green, blue));
  }
}

// The four lists grow together, so one line index fits them all. Width and end position only grow,
// which keeps the widest point when the cursor moves back; top and height take the latest call's
// values. A cursorX of 100 at layout scale 4 is stored as width 50, while lineEndX keeps the 100
// pixels.
void Game_TextContext::RecordLineMetrics(int lineHeight) {
  const size_t line = static_cast<size_t>(std::max(lineIndex, 0));
  for (std::vector<int32_t>* v : {&lineWidths, &lineTops, &lineHeights, &lineEndX})
    if (v->size() <= line) v->resize(line + 1, 0);
  const int32_t scale = std::max(layoutScale, 1);
  const int32_t width = static_cast<int32_t>(int64_t{cursorX} * 2 / scale);
  if (lineWidths[line] < width) {
    lineWidths[line] = width;
    lineEndX[line] = cursorX;
    maxLineWidth = std::max(maxLineWidth, width);
    maxLineEndX = std::max(maxLineEndX, cursorX);
  }
  lineTops[line] = static_cast<int32_t>(int64_t{cursorY} * 2 / scale);
  lineHeights[line] = lineHeight;
}
