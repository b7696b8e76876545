#pragma once
// Game_FontCache: the kit font handles all text is drawn with, one per font slot,
// outline size, anti-alias index and pixel size, made on first use and dropped as a
// whole; the fonts of the game's language and of the four font slots; the message
// icons; the text scale and the code page text is stepped in. One global.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class Game_FontCache {
 public:
  static constexpr int kSlots = 4;
  // Slot 4 has vectors of its own that nothing uses, as the table has always had.
  static constexpr int kTableSlots = 5;
  static constexpr int kOutlineSizes = 10;
  static constexpr int kAntiAliasIndexes = 2;
  static constexpr int kHandleLists = kTableSlots * kOutlineSizes * kAntiAliasIndexes;
  static constexpr int kClearedListSize = 500;
  static constexpr int kMaxCreationsBeforeClear = 100;
  static constexpr int kLargestFontPixels = 1024;  // the platform's largest font
  static constexpr int kSlotCharset = 7;
  static constexpr int kTextCodePage = 65001;
  static constexpr int kMaxIcons = 10000;

  // At every title start and after a restore: the slot fonts from Game.dat, the
  // default font for the game's language, the font quality.
  void ChooseDefaults();
  // Makes sure Handles[HandleListIndex(...)][size] holds a font handle for these
  // values (a failed creation included) and returns it. `anti_alias` 0 plain, 1
  // smoothed, anything else the game's setting.
  int32_t GetHandle(int slot, int size, int thickness, int outline, int anti_alias);
  // Deletes every kit font handle; each list becomes kClearedListSize zeros.
  void Clear();
  // A font a saved game asked for: slot 0..3, or 4 for the default font. The name is
  // a copy: callers pass names from the system state's list, which this may grow.
  void SetSlotFont(int slot, std::string name);
  // Loads the message icons from the icon list file or the loose icon files.
  void LoadIcons();

  static int HandleListIndex(int slot, int outline, int anti_alias_index) {
    return (slot * kOutlineSizes + outline) * kAntiAliasIndexes + anti_alias_index;
  }

  std::array<std::vector<int32_t>, kHandleLists> Handles;
  // Kit font types when the game's setting decides: [0] without outline, [1] with.
  std::array<int32_t, 2> FontTypes{};
  int32_t CreationCount = 0;
  std::array<int32_t, kSlots> SlotCharsets{};
  // The anti-alias index the game's font quality stands for (1 smoothed, 0 plain).
  int32_t QualityIndex = 0;
  std::string DefaultFontName;
  std::vector<std::string> SlotFontNames;
  std::vector<int32_t> IconHandles;
  std::vector<int32_t> IconWidths;
  std::vector<int32_t> IconHeights;
  // 100, or 200 for font quality 2.
  int32_t TextScale = 0;
  int32_t TextCodePage = 0;

 private:
  int32_t CreateHandle(int slot, int size, int thickness, int type, int outline);
  const std::string& SlotFontName(int slot) const;
};

extern Game_FontCache FontCache;
