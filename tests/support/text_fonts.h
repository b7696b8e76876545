#pragma once
// Drawn text in tests, fuzzers and benchmarks: only the project's Gothic font exists,
// and it is the font of every slot, so results depend on no font of the machine.

#include "../platform/font_test_fonts.h"
#include "data/game_settings.h"
#include "platform/fonts.h"
#include "platform/fonts_testing.h"
#include "text/game_font_cache.h"

namespace test_support {

inline constexpr int kSlotFontSettingStrings[] = {3, 4, 5, 6};

inline void UseOnlyTheProjectGothicFont() {
  platform::testing::HideSystemFonts(true);
  platform::AddPrivateFont(test_fonts::kGothic);
}

// Game.dat's slot fonts name it; the font cache then chooses its defaults.
inline void GiveEveryFontSlotTheProjectGothic() {
  for (int s : kSlotFontSettingStrings) Game_Settings::SetString(s, "IPAGothic");
  FontCache.ChooseDefaults();
}

}  // namespace test_support
