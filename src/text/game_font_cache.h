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

class Game_FontCache {
 public:
  static constexpr int kHandleLists = 100;

  void ChooseDefaults() {}
  void LoadIcons() {}

  std::array<std::vector<int32_t>, kHandleLists> Handles;
  std::string FontName;
  std::vector<int32_t> IconHandles;
  std::vector<int32_t> IconWidths;
  std::vector<int32_t> IconHeights;
  std::vector<std::string> IconNames;
  int32_t CodePage = 0;
};

extern Game_FontCache FontCache;
