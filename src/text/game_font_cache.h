#pragma once
// Game_FontCache: the font handles of the message text, by font slot, outline size
// and smoothing, and the message icons.
//
// Only what the runtime shell calls is here so far: the lists and the title start's
// two calls, which do nothing until the message text lands.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/fonts.h"

class Game_FontCache {
 public:
  static constexpr int kHandleLists = 100;

  void ChooseDefaults() {}
  void LoadIcons() {}

  static constexpr int32_t kLargeTextScale = 200;
  // Coming with the fonts: for now one handle per request, cached by slot, outline,
  // smoothing and size, in the Part's table.
  int32_t GetHandle(int slot, int size, int thickness, int outline, int antiAlias) {
    size = size < 0 ? 0 : (size > 1024 ? 1024 : size);
    const int index = antiAlias == 0 || antiAlias == 1 ? antiAlias : QualityIndex;
    std::vector<int32_t>& list = Handles[static_cast<size_t>(((slot * 10 + outline) * 2 + index) % kHandleLists)];
    if (list.size() <= static_cast<size_t>(size)) list.resize(static_cast<size_t>(size) + 1, 0);
    if (list[size] == 0)
      list[size] = platform::CreateFontHandle("IPAGothic", size, thickness, index ? 0x22 : 0, 7, outline);
    return list[size];
  }
  int32_t TextScale = 100;
  int32_t QualityIndex = 0;

  std::array<std::vector<int32_t>, kHandleLists> Handles;
  std::string FontName;
  std::vector<int32_t> IconHandles;
  std::vector<int32_t> IconWidths;
  std::vector<int32_t> IconHeights;
  std::vector<std::string> IconNames;
  int32_t CodePage = 0;
};

extern Game_FontCache FontCache;
