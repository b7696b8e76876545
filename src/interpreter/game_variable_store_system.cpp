// System variables and system strings. Only what the title start, the character
// information and the text renderer need is here so far: the window-position defaults
// of 1 to 4, the shadow numbers of the hero (36) and the party (87 to 91), and the
// reads of the text settings (8, 11, 21, 23, 125), and the panorama and fog settings
// (61 to 68, strings 30 and 31), which set the scene's images up anew. Every other
// system variable and string comes later with the rest of the system's values; until
// then reads give -1 or "" and writes do nothing.
#include "interpreter/game_variable_store.h"
#include "map/game_fog.h"
#include "map/game_panorama.h"
#include "shell/game_screen.h"
#include "shell/game_system_state.h"
#include "shell/start_up_values.h"

namespace {
constexpr int32_t kHeroShadow = 36;
constexpr int32_t kFirstPartyShadow = 87;
constexpr int32_t kLastPartyShadow = 91;
constexpr int32_t kDefaultFontSize = 8;
constexpr int32_t kDefaultTextSpeed = 11;
constexpr int32_t kShadowOffset = 21;
constexpr int32_t kRubySize = 23;
constexpr int32_t kFontThickness = 125;
constexpr int32_t kFogNumber = 61;
constexpr int32_t kFogSpeedX = 62;
constexpr int32_t kFogSpeedY = 63;
constexpr int32_t kFogBlendMode = 64;
constexpr int32_t kFogOpacity = 65;
constexpr int32_t kPanoramaNumber = 66;
constexpr int32_t kPanoramaSpeedX = 67;
constexpr int32_t kPanoramaSpeedY = 68;
constexpr int32_t kPanoramaFile = 30;
constexpr int32_t kFogFile = 31;
}  // namespace

int32_t Game_VariableStore::GetSystemVariable(int32_t n) {
  if (System == nullptr) return -1;
  switch (n) {
    case kDefaultFontSize:
      return System->SystemFontSize;
    case kDefaultTextSpeed:
      return System->PictureTextSpeed;
    case kShadowOffset:
      return System->TextShadowOffset;
    case kRubySize:
      return System->SystemValue23;
    case kFontThickness:
      return System->FontThickness;
    default:
      return -1;
  }
}

void Game_VariableStore::SetSystemVariable(int32_t n, int32_t value) {
  if (System == nullptr) return;
  switch (n) {
    case 1:
      System->MessageTextX = value == -1 ? TileSize / 2 : value;
      break;
    case 2:
      System->MessageTextY = value == -1 ? static_cast<int32_t>(TileSize * 9.5) : value;
      break;
    case 3:
      System->ChoiceWindowX = value == -1 ? TileSize * 10 : value;
      break;
    case 4:
      System->ChoiceWindowY = value == -1 ? 170 / ScreenScale : value;
      break;
    case kHeroShadow:
      System->SystemValue36 = static_cast<int16_t>(value);
      break;
    // A save snapshot's store only stores: the scene shows the live settings.
    case kFogNumber:
      System->FogNumber = value;
      if (System == &SystemState && Screen.FogRef) Screen.FogRef->Change();
      break;
    case kFogSpeedX:
      System->FogSpeedX = value;
      break;
    case kFogSpeedY:
      System->FogSpeedY = value;
      break;
    case kFogBlendMode:
      System->FogBlendMode = value;
      break;
    case kFogOpacity:
      System->FogOpacity = value;
      break;
    case kPanoramaNumber:
      System->PanoramaNumber = value;
      if (System == &SystemState && Screen.PanoramaRef) Screen.PanoramaRef->Change();
      break;
    case kPanoramaSpeedX:
      System->PanoramaSpeedX = value;
      break;
    case kPanoramaSpeedY:
      System->PanoramaSpeedY = value;
      break;
    default:
      if (n >= kFirstPartyShadow && n <= kLastPartyShadow) {
        const size_t member = static_cast<size_t>(n - kFirstPartyShadow);
        if (member < System->PartyOverrides.size()) System->PartyOverrides[member] = value;
      }
      break;
  }
}

std::string Game_VariableStore::GetSystemString(int32_t /*n*/) { return ""; }

std::string Game_VariableStore::SetSystemString(int32_t n, std::string text) {
  if (System == nullptr) return "";
  const bool live = System == &SystemState;
  if (n == kPanoramaFile) {
    System->PanoramaFile = std::move(text);
    if (live) Screen.PanoramaRefresh = 1;
  } else if (n == kFogFile) {
    System->FogFile = std::move(text);
    if (live) Screen.FogRefresh = 1;
  }
  return "";
}
