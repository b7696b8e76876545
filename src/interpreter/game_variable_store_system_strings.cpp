// System strings: key names, character graphics, the proxy, message and choice texts,
// panorama and fog files, the music playing, the data folder, the last error and the
// running script's callers. Writes that reach beyond the store's system state (the
// characters, the proxy, the reload flags) act only through the live store.
#include <string>

#include "base/data_folder.h"
#include "base/event_location.h"
#include "base/shell_globals.h"
#include "interpreter/event_call_stack.h"
#include "interpreter/game_variable_store.h"
#include "map/game_player.h"
#include "state/game_screen.h"
#include "state/game_system_state.h"
#include "state/key_configuration.h"

namespace {

constexpr int32_t kFirstKeyboardName = 1;
constexpr int32_t kFirstPadName = 4;
constexpr int32_t kHeroGraphic = 10;
constexpr int32_t kLastPartyGraphic = 15;
constexpr int32_t kFirstChoiceLine = 40;
constexpr int32_t kLastChoiceLine = 49;
// An escaped backslash of message text, which names folders as a slash does.
constexpr char kEscapedBackslash[] = "\x01\x02\x01";

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

// The character of a graphic string: the hero, or party member 1..5 by place.
Game_Character* GraphicCharacter(int32_t n) {
  if (n == kHeroGraphic) return &Player;
  const size_t member = static_cast<size_t>(n - kHeroGraphic - 1);
  return member < Player.Party.size() ? &Player.Party[member] : nullptr;
}

}  // namespace

std::string CleanGraphicName(std::string name) {
  ReplaceAll(name, kEscapedBackslash, "/");
  while (name.find("//") != std::string::npos) ReplaceAll(name, "//", "/");
  return name;
}

std::string Game_VariableStore::GetSystemString(int32_t n) {
  const Game_SystemState& s = System != nullptr ? *System : SystemState;
  if (n >= kFirstKeyboardName && n < kFirstPadName) return GetKeyConfigName(n - kFirstKeyboardName, 1);
  if (n >= kFirstPadName && n < kFirstPadName + 3) return GetKeyConfigName(n - kFirstPadName, 0);
  if (n >= kHeroGraphic && n <= kLastPartyGraphic) {
    const Game_Character* character = GraphicCharacter(n);
    return character != nullptr ? character->GraphicFile : "";
  }
  if (n >= kFirstChoiceLine && n <= kLastChoiceLine) return Screen.ChoiceTexts[static_cast<size_t>(n - kFirstChoiceLine)];
  switch (n) {
    case 20:
      return Proxy;
    case 21:
      return ProxyPort;
    case 25:
      return Screen.LastMessageText;
    case 26:
      return s.SystemStringA;
    case 27:
      return s.SystemStringB;
    case 30:
      return s.PanoramaFile;
    case 31:
      return s.FogFile;
    case 33:
      return s.CurrentBgmFile;
    case 34:
      return s.CurrentBgsFile;
    case 52:
      return DataFolder;
    case 54:
      return Screen.ErrorText;
    case 55:
      return BuildCallStackText(Screen.RunningInterpreter, false);
    default:
      return "";
  }
}

std::string Game_VariableStore::SetSystemString(int32_t n, std::string text) {
  Game_SystemState& s = System != nullptr ? *System : SystemState;
  const bool live = &s == &SystemState;
  if (n >= kHeroGraphic && n <= kLastPartyGraphic) {
    Game_Character* character = live ? GraphicCharacter(n) : nullptr;
    if (character != nullptr) {
      character->SetGraphic(CleanGraphicName(std::move(text)));
      Screen.SpritesRefresh = 1;
    }
    return "";
  }
  switch (n) {
    case 20:
      if (live) Proxy = std::move(text);
      break;
    case 21:
      if (live) ProxyPort = std::move(text);
      break;
    case 26:
      s.SystemStringA = std::move(text);
      break;
    case 27:
      s.SystemStringB = std::move(text);
      break;
    case 30:
      s.PanoramaFile = std::move(text);
      if (live) Screen.PanoramaRefresh = 1;
      break;
    case 31:
      s.FogFile = std::move(text);
      if (live) Screen.FogRefresh = 1;
      break;
    default:
      break;
  }
  return "";
}
