// The commands that simulate input for one input step and that switch parts of the
// real input off or on. They only set the input record's control fields; the next
// input update and the hero's update act on them.
#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

#include "interpreter/game_event_interpreter.h"
#include "state/game_input.h"

namespace {

constexpr int32_t kKindShift = 28;
constexpr int32_t kKindMask = 0xF;
constexpr int32_t kKeyCodeBase = 100;
constexpr int32_t kHighestKey = 255;
// The basic inputs by bit of the command word; bit 3 names none.
constexpr std::array<std::pair<int32_t, InputControl>, 7> kBasicInputs = {{
    {0x1, kControlDecide},
    {0x2, kControlCancel},
    {0x4, kControlSub},
    {0x10, kControlDown},
    {0x20, kControlLeft},
    {0x40, kControlRight},
    {0x80, kControlUp},
}};

// Simulation kinds.
constexpr int32_t kSimulateBasic = 0;
constexpr int32_t kSimulateKey = 1;
constexpr int32_t kSimulateMouse = 2;
constexpr int32_t kMouseLeftBit = 0x1;
constexpr int32_t kMouseRightBit = 0x2;
constexpr int32_t kMouseMiddleBit = 0x4;
constexpr int32_t kMousePositionBit = 0x8;
constexpr int32_t kWheelBit = 0x10;

// Control kinds and the devices of kind 1.
constexpr int32_t kControlBasic = 0;
constexpr int32_t kControlDevices = 1;
constexpr int32_t kModeHeroOnlyBit = 1 << 8;
constexpr int32_t kModeDisableBit = 1 << 9;
constexpr int32_t kDeviceDisableBit = 1 << 8;
constexpr int32_t kDeviceKey = 0;
constexpr int32_t kDeviceMouse = 1;
constexpr int32_t kDevicePad = 2;
constexpr int32_t kDeviceAll = 3;
constexpr int32_t kAllKeys = -1;

int32_t Kind(int32_t word) { return (word >> kKindShift) & kKindMask; }

// A script's key code 100..355 as a key index; codes outside press the nearest end.
size_t KeyIndex(int32_t code) { return static_cast<size_t>(std::clamp(int64_t{code} - kKeyCodeBase, int64_t{0}, int64_t{kHighestKey})); }

}  // namespace

int32_t Game_EventInterpreter::CmdInputSimulation() {
  const Game_EventCommand* command = CurrentCommand();
  if (command == nullptr) return 1;
  const int32_t word = command->IntOrZero(1);
  switch (Kind(word)) {
    case kSimulateBasic:
      for (const auto& [bit, control] : kBasicInputs) {
        if (word & bit) Input.ForceButton[control] = 1;
      }
      break;
    case kSimulateKey:
      Input.ForceKey[KeyIndex(GetInt(command->IntOrZero(2)))] = 1;
      break;
    case kSimulateMouse:
      if (word & kMouseLeftBit) Input.ForceMouseButton[kForcedMouseLeft] = 1;
      if (word & kMouseRightBit) Input.ForceMouseButton[kForcedMouseRight] = 1;
      if (word & kMouseMiddleBit) Input.ForceMouseButton[kForcedMouseMiddle] = 1;
      if (word & kMousePositionBit) {
        Input.ForceMouseX = GetInt(command->IntOrZero(2));
        Input.ForceMouseY = GetInt(command->IntOrZero(3));
      }
      if (word & kWheelBit) {
        Input.ForceWheel = 1;
        Input.ForceWheelValue = GetInt(command->IntOrZero(2));
      }
      break;
    default:
      break;
  }
  return 1;
}

int32_t Game_EventInterpreter::CmdInputControl() {
  const Game_EventCommand* command = CurrentCommand();
  if (command == nullptr) return 1;
  const int32_t word = command->IntOrZero(1);
  if (Kind(word) == kControlBasic) {
    // Mode 0 enables fully, 1 keeps the input for scripts and windows only, 2 and 3
    // disable it.
    const uint8_t enable = (word & kModeDisableBit) ? 0 : 1;
    const uint8_t hero = (word & (kModeDisableBit | kModeHeroOnlyBit)) ? 0 : 1;
    for (const auto& [bit, control] : kBasicInputs) {
      if (!(word & bit)) continue;
      Input.InputEnabled[control] = enable;
      Input.HeroInputEnabled[control] = hero;
    }
  } else if (Kind(word) == kControlDevices) {
    const uint8_t value = (word & kDeviceDisableBit) ? 0 : 1;
    switch (word & kKindMask) {
      case kDeviceKey:
        // The key's id is tested as stored: -1 names every key.
        if (command->IntOrZero(2) == kAllKeys) {
          std::fill(std::begin(Input.KeyEnabled), std::end(Input.KeyEnabled), value);
        } else {
          Input.KeyEnabled[KeyIndex(GetInt(command->IntOrZero(2)))] = value;
        }
        break;
      case kDeviceMouse:
        Input.MouseEnabled = value;
        break;
      case kDevicePad:
        Input.PadEnabled = value;
        break;
      case kDeviceAll:
        std::fill(std::begin(Input.KeyEnabled), std::end(Input.KeyEnabled), value);
        Input.MouseEnabled = Input.PadEnabled = value;
        break;
      default:
        break;
    }
  }
  return 1;
}
