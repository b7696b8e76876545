// The game values of the variable operation plus: map, music, mouse, running events,
// memory, language and the map's tileset and events.
#include <algorithm>
#include <array>
#include <cstdint>

#include "base/start_up_values.h"
#include "data/game_settings.h"
#include "interpreter/game_event_interpreter.h"
#include "interpreter/main_interpreter.h"
#include "interpreter/variable_operation_plus_values.h"
#include "map/game_character_math.h"
#include "map/game_map.h"
#include "platform/sound.h"
#include "platform/system.h"
#include "sound/game_sound.h"
#include "sound/midi_binding.h"
#include "state/game_input.h"
#include "state/game_screen.h"
#include "state/game_system_state.h"

namespace {

enum Code : int32_t {
  kMapNumber = 0,
  kMusicNumber = 1,
  kBackgroundNumber = 2,
  kMusicPosition = 3,
  kBackgroundPosition = 4,
  kMusicLength = 5,
  kBackgroundLength = 6,
  kLeftButton = 7,
  kRightButton = 8,
  kMiddleButton = 9,
  kWheel = 10,
  kMouseMoveX = 11,
  kMouseMoveY = 12,
  kEventUnderMouse = 13,
  kRunningMapEvent = 14,
  kMapWidth = 15,
  kMapHeight = 16,
  kRunningCommonEvent = 17,
  kDeepestEvent = 18,
  kDeepestLine = 19,
  kMouseX = 20,
  kMouseY = 21,
  kProcessMemory = 22,
  kFreeMemory = 23,
  kLanguage = 24,
  kTilesetNumber = 25,
  kEventCount = 26,
};

constexpr int32_t kCommonEventBase = 500'000;
constexpr int kMebibyteShift = 20;
// Language numbers by setting byte 17 mod 100; other values have none and give 0.
constexpr std::array<int32_t, 11> kLanguageNumbers{1, 1, 6, 5, 4, 2, 3, 0, 0, 0, 5};

// 2 pressed in this frame, 1 held, 0 up.
int32_t MouseButton(InputMouseButton b) {
  if (Input.MouseButtonsPressed[b]) return 2;
  return Input.MouseButtons[b] ? 1 : 0;
}

// A number of a sound list that lies past the list as loaded names a sound played by
// file name, which has no number of its own.
int32_t ListedSound(int32_t number, int kind) {
  return number < Screen.SoundFileSlotBase[static_cast<size_t>(kind)] ? number : -1;
}

int32_t HandleMs(int32_t handle, int64_t (*read)(int)) {
  if (handle <= 0) return 0;
  return ClampToInt32(std::max<int64_t>(read(handle), 0));
}

int32_t SoundValue(int32_t code) {
  switch (code) {
    case kMusicPosition:
      if (SystemState.CurrentBgm == -1) return 0;
      return Sound.midiPlaying ? MidiPlayPosition() : HandleMs(Sound.bgmHandle, platform::GetSoundPositionMs);
    case kBackgroundPosition:
      return SystemState.CurrentBgs == -1 ? 0 : HandleMs(Sound.bgsHandle, platform::GetSoundPositionMs);
    case kMusicLength:
      if (SystemState.CurrentBgm == -1) return 0;
      return Sound.midiPlaying ? MidiSongLength(Sound.midiKey)
                               : HandleMs(Sound.bgmHandle, platform::GetSoundTotalMs);
    default:
      return SystemState.CurrentBgs == -1 ? 0 : HandleMs(Sound.bgsHandle, platform::GetSoundTotalMs);
  }
}

// a mod period, or a when the map has no size to wrap by.
int64_t WrapOrSelf(int64_t a, int64_t period) { return period <= 0 ? a : a % period; }

// The smallest id among the events whose drawn cell holds the mouse point; a tall
// event also counts half a tile above its cell.
int32_t EventUnderMouse() {
  const int64_t t = TileSize;
  const int64_t w = int64_t{Map.Width()} * t;
  const int64_t h = int64_t{Map.Height()} * t;
  const int64_t px = WrapOrSelf(Map.ScrollX / 4 + int64_t{Input.MouseX} + w, w);
  const int64_t py = WrapOrSelf(Map.ScrollY / 4 + int64_t{Input.MouseY} + h, h);
  int32_t found = -1;
  for (const Game_Event& e : Map.Events) {
    const int64_t dx = px - e.DrawnX / 4;
    const int64_t dy = py - e.DrawnY / 4;
    const int64_t reach_up = e.TwoRowsTall ? t / 2 : 0;
    if (dx < 0 || dx >= t || dy < t / 2 - reach_up || dy >= t) continue;
    if (found == -1 || e.Id < found) found = e.Id;
  }
  return found;
}

// The interpreter at the main interpreter's deepest call level, or none while it runs
// nothing.
const Game_EventInterpreter* DeepestMainInterpreter() {
  const Game_EventInterpreter* level = &MainInterpreter;
  if (!level->CommandList.IsSet()) return nullptr;
  while (!level->Children.empty()) level = &level->Children[0];
  return level;
}

int32_t DeepestValue(int32_t code) {
  const Game_EventInterpreter* deepest = DeepestMainInterpreter();
  if (deepest == nullptr) return -1;
  const bool common = deepest->CommonEventId >= 0;
  if (code == kDeepestEvent) return common ? deepest->CommonEventId + kCommonEventBase : deepest->MapEventId;
  if (!common && deepest->MapEventId < 0) return -1;
  return deepest->CurrentLine;
}

int32_t LanguageNumber() {
  const int32_t selector = Game_Settings::GetByte(kSettingByteCodePage) % 100;
  if (selector < 0 || static_cast<size_t>(selector) >= kLanguageNumbers.size()) return 0;
  return kLanguageNumbers[static_cast<size_t>(selector)];
}

}  // namespace

int32_t GameValue(int32_t code, const Game_EventInterpreter& running) {
  switch (code) {
    case kMapNumber:
      return Screen.MapChangeRequested ? Screen.MapChangeTarget : Map.CurrentMapNumber;
    case kMusicNumber:
      return ListedSound(SystemState.CurrentBgm, kSoundKindMusic);
    case kBackgroundNumber:
      return ListedSound(SystemState.CurrentBgs, kSoundKindBackground);
    case kMusicPosition:
    case kBackgroundPosition:
    case kMusicLength:
    case kBackgroundLength:
      return SoundValue(code);
    case kLeftButton:
      return MouseButton(kMouseIndexLeft);
    case kRightButton:
      return MouseButton(kMouseIndexRight);
    case kMiddleButton:
      return MouseButton(kMouseIndexMiddle);
    case kWheel:
      return Input.WheelDelta;
    case kMouseMoveX:
      return Input.MouseDeltaX;
    case kMouseMoveY:
      return Input.MouseDeltaY;
    case kEventUnderMouse:
      return EventUnderMouse();
    case kRunningMapEvent:
      return running.MapEventId;
    case kMapWidth:
      return Map.Width();
    case kMapHeight:
      return Map.Height();
    case kRunningCommonEvent:
      return running.CommonEventId;
    case kDeepestEvent:
    case kDeepestLine:
      return DeepestValue(code);
    case kMouseX:
      return Input.MouseX;
    case kMouseY:
      return Input.MouseY;
    case kProcessMemory:
      return ClampToInt32(static_cast<int64_t>(platform::ProcessResidentSize() >> kMebibyteShift));
    case kFreeMemory:
      return ClampToInt32(static_cast<int64_t>(platform::AvailablePhysicalMemory() >> kMebibyteShift));
    case kLanguage:
      return LanguageNumber();
    case kTilesetNumber:
      return Map.Data.Header.TilesetNumber;
    case kEventCount:
      return ClampToInt32(static_cast<int64_t>(Map.Events.size()));
    default:
      return 0;
  }
}
