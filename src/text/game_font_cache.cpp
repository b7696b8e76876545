/*
 * Chooses the game's fonts and caches created font handles by slot, outline, quality and size.
 * ChooseDefaults has to run first, since GetHandle relies on the slot names, font types and
 * quality index it sets. SetSlotFont gives a slot another font later and empties the cache,
 * because cached handles still belong to the former font. Clear can also happen inside GetHandle,
 * so a handle should be asked for again at each use and not kept.
 */
#include "text/game_font_cache.h"

#include <algorithm>
#include <cassert>
#include <vector>

#include "base/byte_fill.h"
#include "base/error_report.h"
#include "data/game_settings.h"
#include "platform/fonts.h"
#include "state/game_system_state.h"

namespace {

constexpr int kSettingStringFirstSlotFont = 3;
constexpr int kSettingByteFontLanguage = 17;
constexpr int kSettingByteFontQuality = 14;
constexpr int kKitDefaultFontSize = 10;
constexpr int kKitDefaultFontThickness = 5;
constexpr int kDefaultFontSlot = 4;

// In both pairs the first type is for text without an outline and the second for outlined text.
constexpr int kPlainTypes[2] = {platform::kFontTypeNormal, platform::kFontTypeEdge};
constexpr int kSmoothTypes[2] = {platform::kFontTypeAntialiasing8x8, platform::kFontTypeAntialiasingEdge8x8};

constexpr const char* kNotGenerable = "This font was not generable.";

// The fonts tried for a language, in order; the last is taken without a check.
std::vector<const char*> DefaultFontRow(int language) {
  if (language <= 1) return {"Meiryo", "MS UI Gothic"};
  switch (language) {
    case 2: return {"Malgun Gothic", "Batang", "Gulim", "Malgun Gothic"};
    case 3: return {"Microsoft JhengHei", "微軟正黑體", "PMingLiu", "新細明體", "Microsoft JhengHei"};
    case 4:
      return {"Microsoft YaHei", "黑体", "SimHei", "KaiTi",     "楷体",
              "SimSun",          "宋体", "SimSun-ExtB", "中易宋体", "Microsoft YaHei"};
    case 5: return {"Arial", "Segoe UI", "Times New Roman", "MS Serif", "System", "Arial"};
    case 6:
    case 7: return {"Segoe UI", "Times New Roman", "MS Serif", "Arial"};
    default: return {};
  }
}

}  // namespace

void Game_FontCache::ChooseDefaults() {
  SlotFontNames.resize(kSlots);
  for (int slot = 0; slot < kSlots; ++slot) {
    SlotFontNames[slot] = Game_Settings::GetString(kSettingStringFirstSlotFont + slot);
  }
  platform::SetDefaultFontSize(kKitDefaultFontSize);
  platform::SetDefaultFontThickness(kKitDefaultFontThickness);

  // The remainder keeps the sign, so every negative code is the first row.
  const int language = Game_Settings::GetByte(kSettingByteFontLanguage) % 100;
  const std::vector<const char*> row = DefaultFontRow(language);
  // Stops at the first installed font. An empty row, as for language 8, leaves DefaultFontName as
  // it was.
  for (size_t i = 0; i < row.size(); ++i) {
    DefaultFontName = row[i];
    if (i + 1 == row.size() || platform::IsFontInstalled(DefaultFontName, platform::kCharSetAny)) break;
  }
  TextCodePage = kTextCodePage;
  SystemState.DefaultFontName = DefaultFontName;
  platform::SetDefaultFont(DefaultFontName, kSlotCharset);
  for (int slot = 0; slot < kSlots; ++slot) {
    // Slots without a font of their own take the default, so this has to follow the search above.
    if (SlotFontNames[slot].empty()) SlotFontNames[slot] = DefaultFontName;
    SlotCharsets[slot] = kSlotCharset;
  }
  Clear();

  TextScale = 100;
  switch (Game_Settings::GetByte(kSettingByteFontQuality)) {
    case 0:
      std::copy(std::begin(kSmoothTypes), std::end(kSmoothTypes), FontTypes.begin());
      QualityIndex = 1;
      break;
    case 1:
      std::copy(std::begin(kPlainTypes), std::end(kPlainTypes), FontTypes.begin());
      QualityIndex = 0;
      break;
    case 2:
      TextScale = 200;
      std::copy(std::begin(kPlainTypes), std::end(kPlainTypes), FontTypes.begin());
      break;
    default:
      break;
  }
}

int32_t Game_FontCache::GetHandle(int slot, int size, int thickness, int outline, int anti_alias) {
  assert(slot >= 0 && slot < kTableSlots);
  assert(outline >= 0 && outline < kOutlineSizes);
  // Where asserts are compiled out, a bad slot or outline is moved to the nearest valid one
  // instead of reaching past the table.
  slot = std::clamp(slot, 0, kTableSlots - 1);
  outline = std::clamp(outline, 0, kOutlineSizes - 1);
  // Sizes come unnormalised from the ruby size setting: one list must not grow without
  // bound.
  size = std::clamp(size, 0, kLargestFontPixels);

  const int* types = anti_alias == 0 ? kPlainTypes : anti_alias == 1 ? kSmoothTypes : FontTypes.data();
  // Has to match the types chosen above, so that plain and smooth handles of one size go into
  // separate lists.
  const int index = anti_alias == 0 ? 0 : anti_alias == 1 ? 1 : QualityIndex;
  // Limits how many handles pile up, at the price of creating again those still in use.
  if (CreationCount > kMaxCreationsBeforeClear) Clear();

  std::vector<int32_t>& list = Handles[HandleListIndex(slot, outline, index)];
  // The size is the index, so size 24 needs 25 entries; 0 marks a size not created yet.
  if (list.size() <= static_cast<size_t>(size)) list.resize(size + 1, 0);
  if (list[size] != 0) return list[size];

  const int type = outline == 0 ? types[0] : types[1];
  int32_t handle = CreateHandle(slot, size, thickness, type, outline);
  // A failure is met in two steps: first all handles are dropped and the same font is tried again,
  // then the slot is switched to the default font for good and tried a last time.
  if (handle < 1) {
    Clear();
    handle = CreateHandle(slot, size, thickness, type, outline);
  }
  if (handle < 1) {
    ReportError(SlotFontName(slot), kNotGenerable, "");
    if (slot < kSlots && static_cast<size_t>(slot) < SlotFontNames.size()) SlotFontNames[slot] = DefaultFontName;
    handle = CreateHandle(slot, size, thickness, type, outline);
  }
  // The clear above shrinks every list back to its cleared size.
  if (list.size() <= static_cast<size_t>(size)) list.resize(size + 1, 0);
  // A negative handle is stored too and returned until the next Clear, so a failing font is not
  // reported at each request.
  list[size] = handle;
  ++CreationCount;
  return handle;
}

int32_t Game_FontCache::CreateHandle(int slot, int size, int thickness, int type, int outline) {
  const int charset = slot < kSlots ? SlotCharsets[slot] : kSlotCharset;
  return platform::CreateFontHandle(SlotFontName(slot), size, thickness, type, charset, outline, false);
}

const std::string& Game_FontCache::SlotFontName(int slot) const {
  // Slots past the list use the default font, which lets the table have more slots than there are
  // names.
  return slot >= 0 && static_cast<size_t>(slot) < SlotFontNames.size() ? SlotFontNames[slot] : DefaultFontName;
}

void Game_FontCache::Clear() {
  platform::DeleteAllFontHandles();
  CreationCount = 0;
  // Zeroed together with the deletion, or GetHandle would return handles that no longer exist.
  for (std::vector<int32_t>& list : Handles) FillWithByte(list, kClearedListSize, 0);
}

void Game_FontCache::SetSlotFont(int slot, std::string name) {
  if (slot < 0 || slot > kDefaultFontSlot) return;
  if (SystemState.FontSlotNames.size() <= static_cast<size_t>(slot)) SystemState.FontSlotNames.resize(slot + 1);
  if (SystemState.FontSlotFallback.size() <= static_cast<size_t>(slot)) {
    SystemState.FontSlotFallback.resize(slot + 1, 0);
  }
  if (SlotFontNames.size() < static_cast<size_t>(kSlots)) SlotFontNames.resize(kSlots);
  SystemState.FontSlotNames[slot] = name;

  const bool installed = !name.empty() && platform::IsFontInstalled(name, kSlotCharset);
  // 1 means the named font is in use, 0 that no name was given and -1 that the named font is not
  // installed.
  SystemState.FontSlotFallback[slot] = installed ? 1 : name.empty() ? 0 : -1;
  if (slot == kDefaultFontSlot) {
    // The last slot changes the default name in SystemState; the cache's own DefaultFontName stays
    // as the fallback.
    SystemState.DefaultFontName = installed ? name : DefaultFontName;
  } else if (installed) {
    SlotFontNames[slot] = name;
  } else {
    // Without a usable font the slot returns to the one in the game's settings, and to the default
    // if that is empty.
    const std::string& game_font = Game_Settings::GetString(kSettingStringFirstSlotFont + slot);
    SlotFontNames[slot] = game_font.empty() ? DefaultFontName : game_font;
  }
  Clear();
}
