#pragma once
// Game_Input: the one input record of the program, filled once per input step from
// the keyboard, the first pad and the mouse. Everything that reacts to the player
// reads it directly, by field; event commands write its input-control part.
//
// Directions use keypad numbers: 8 up, 2 down, 4 left, 6 right, 7 up-left,
// 9 up-right, 1 down-left, 3 down-right, 0 none. Byte fields hold 0 or 1.

#include <cstdint>

#include "platform/input.h"

// Kit key codes (the keyboard scan codes) that the input update looks at.
namespace kit_key {
inline constexpr int kEscape = 1;
inline constexpr int kBackspace = 14;
inline constexpr int kEnter = 28;
inline constexpr int kLeftCtrl = 29;
inline constexpr int kLeftShift = 42;
inline constexpr int kRightShift = 54;
inline constexpr int kLeftAlt = 56;
inline constexpr int kSpace = 57;
inline constexpr int kF2 = 60;  // F2 .. F10 are 60 .. 68
inline constexpr int kScrollLock = 70;
inline constexpr int kNumpad8 = 72;
inline constexpr int kNumpad4 = 75;
inline constexpr int kNumpad6 = 77;
inline constexpr int kNumpad2 = 80;
inline constexpr int kNumpad0 = 82;
inline constexpr int kF11 = 87;
inline constexpr int kF12 = 88;
inline constexpr int kKanji = 148;
inline constexpr int kNumpadEnter = 156;
inline constexpr int kRightCtrl = 157;
inline constexpr int kPrintScreen = 183;
inline constexpr int kRightAlt = 184;
inline constexpr int kPause = 197;
inline constexpr int kUp = 200;
inline constexpr int kLeft = 203;
inline constexpr int kRight = 205;
inline constexpr int kDown = 208;
inline constexpr int kInsert = 210;
inline constexpr int kLeftWindows = 219;
inline constexpr int kRightWindows = 220;
}  // namespace kit_key

// Indexes of the four-entry direction arrays.
enum InputDirection { kDirUp = 0, kDirDown = 1, kDirLeft = 2, kDirRight = 3 };
// Indexes of the virtual buttons.
enum InputButton { kButtonDecide = 0, kButtonCancel = 1, kButtonSub = 2, kButtonFourth = 3 };
// Indexes of ForceButton, InputEnabled and HeroInputEnabled.
enum InputControl {
  kControlDecide = 0,
  kControlCancel = 1,
  kControlSub = 2,
  kControlUp = 3,
  kControlDown = 4,
  kControlLeft = 5,
  kControlRight = 6,
};
// Indexes of MouseButtons, MouseButtonsPressed and MouseButtonsLast.
enum InputMouseButton { kMouseIndexLeft = 0, kMouseIndexRight = 1, kMouseIndexMiddle = 2 };
// ForceMouseButton keeps its own order: left, middle, right.
enum InputForcedMouseButton { kForcedMouseLeft = 0, kForcedMouseMiddle = 1, kForcedMouseRight = 2 };

inline constexpr int32_t kNoForcedValue = -1000;  // ForceMouseX/Y and ForceWheelValue unset
inline constexpr int kPadTriggerLeftBit = 0x4000;
inline constexpr int kPadTriggerRightBit = 0x8000;

struct Game_Input {
  Game_Input();

  // One input step: fills the record from the devices, or from the replay while one
  // is played back, and records the step into the live replay otherwise.
  static void Update();
  // Restores the input-control part (enables, script inputs) of the global record.
  static void ResetControl();

  uint8_t MouseButtonsLast[3] = {};
  uint8_t DirectionHeld[4] = {};
  uint8_t CtrlHeld = 0, ShiftHeld = 0;
  uint8_t CtrlPressed = 0, ShiftPressed = 0;
  uint8_t AltHeld = 0;
  uint8_t DirectionPressed[4] = {};
  uint8_t AxisWinner[4] = {};
  uint8_t FourWayWinner[4] = {};
  uint8_t MouseButtons[3] = {};
  uint8_t MouseButtonsPressed[3] = {};
  int32_t MouseX = 0, MouseY = 0;
  int32_t Dir8 = 0;
  int32_t Dir4 = 0;
  int32_t Dir4Pressed = 0;
  int32_t Dir4Repeat = 0;
  int32_t Dir8Changed = 0;
  int32_t Dir8Repeat = 0;
  int32_t WheelDelta = 0;
  int32_t MouseDeltaX = 0, MouseDeltaY = 0;
  int32_t DirVertical = 0, DirVerticalPressed = 0, DirVerticalRepeat = 0;
  int32_t DirHorizontal = 0, DirHorizontalPressed = 0, DirHorizontalRepeat = 0;
  uint8_t ButtonsReal[4] = {};
  uint8_t Buttons[4] = {};
  uint8_t ButtonsPressed[4] = {};
  uint8_t F2Held = 0, F2Pressed = 0, F3Held = 0, F3Pressed = 0, F4Held = 0, F4Pressed = 0;
  uint8_t F5Held = 0, F5Pressed = 0, F6Held = 0, F6Pressed = 0, F7Held = 0, F7Pressed = 0;
  uint8_t F9Held = 0, F9Pressed = 0, F8Held = 0, F8Pressed = 0;
  uint8_t F10Held = 0, F10Pressed = 0, F10Released = 0;
  uint8_t F11Held = 0, F11Pressed = 0, F12Held = 0, F12Pressed = 0;
  uint8_t PrintScreenHeld = 0, PrintScreenPressed = 0;
  int32_t MouseLastX = 0, MouseLastY = 0;
  int32_t MouseRawX = 0, MouseRawY = 0;
  uint8_t KeyState[platform::kKeyCount] = {};
  uint8_t KeyStateRaw[platform::kKeyCount] = {};
  uint8_t KeyStateLast[platform::kKeyCount] = {};
  int32_t DecideRepeat = 0, CancelRepeat = 0;
  int32_t DecideHoldFrames = 0, CancelHoldFrames = 0;
  uint8_t EnterHeld = 0, EnterPressed = 0;
  int32_t PadButtons = 0;

  // Input-control part: script inputs (one step) and enables.
  uint8_t ForceButton[7] = {};
  uint8_t ForceKey[platform::kKeyCount] = {};
  uint8_t ForceMouseButton[3] = {};  // left, middle, right
  uint8_t ForceWheel = 0;
  int32_t ForceMouseX = kNoForcedValue, ForceMouseY = kNoForcedValue;
  int32_t ForceWheelValue = kNoForcedValue;
  uint8_t KeyEnabled[platform::kKeyCount];
  uint8_t InputEnabled[7];
  uint8_t HeroInputEnabled[7];
  uint8_t MouseEnabled = 1, PadEnabled = 1;

  uint8_t EscapeHeld = 0, EscapePressed = 0;
  uint8_t PovUsable = 1;
  uint8_t WindowsKeyHeld = 0, WindowsKeyPressed = 0;
  platform::PadRecord PadDirectState{};
  platform::PadExtendedRecord PadXState{};
  uint8_t EnterForced = 0;
  int32_t PovAngle = 0;
  int32_t PovLastCardinal = 0;
  int32_t PovFourWay = 0;
  int32_t StickX = 0, StickY = 0;
  int32_t StickRx = 0, StickRy = 0;
  int32_t TriggerLeft = 0, TriggerRight = 0;
  int32_t StickZ = 0;
};

extern Game_Input Input;

// The 8-bit state of one step as the replay stores it: bits 0..3 up, down, left,
// right (DirectionHeld), bits 4..7 decide, cancel, sub, fourth (Buttons).
uint8_t InputStateOf(const Game_Input& input);
