// The key-input command: reads a basic button, a keyboard key, a pad button, the mouse,
// a pad's sticks or hat, or a touch point into a variable, at once or by waiting until
// the player gives a non-zero answer.
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "base/start_up_values.h"
#include "interpreter/common_events.h"
#include "interpreter/game_event_interpreter.h"
#include "platform/input.h"
#include "state/game_input.h"
#include "state/game_screen.h"
#include "state/game_system_state.h"
#include "state/key_queries.h"

namespace {

constexpr int32_t kReadMask = 0xF;
constexpr int32_t kDecideBit = 1 << 4;
constexpr int32_t kCancelBit = 1 << 5;
constexpr int32_t kSubBit = 1 << 6;
constexpr int32_t kWaitBit = 1 << 7;
constexpr int32_t kDeviceShift = 8;
constexpr int32_t kAskedCodeBit = 1 << 12;

enum Device : int32_t {
  kBasicKeys = 0,
  kKeyboardCode = 1,
  kPadCode = 2,
  kMouse = 3,
  kPadAnalog = 4,
  kPadHat = 5,
  kTouch = 6,
};

constexpr int32_t kDecideValue = 10;
constexpr int32_t kCancelValue = 11;
constexpr int32_t kSubValue = 12;
constexpr int32_t kLeftClickValue = 20;
constexpr int32_t kRightClickValue = 21;
constexpr int32_t kMiddleClickValue = 22;
constexpr int32_t kFirstPadButton = 301;
constexpr int32_t kLastPadButton = 315;
constexpr int32_t kPadButtonOneBit = 0x10;
constexpr double kHalfTurn = 3.1415926535;
constexpr int32_t kTenthsPerHalfTurn = 1800;
constexpr int32_t kUpAngle = 2700;
constexpr int32_t kFullTurn = 3600;
constexpr int32_t kTriggerScale = 1000;
constexpr int32_t kTriggerMax = 255;
constexpr int32_t kNoTouch = -1;

// How one 123 command reads: its mode word and the form it runs in.
struct KeyRead {
  int32_t mode = 0;
  bool waiting = false;
  int32_t What() const { return mode & kReadMask; }
};

// The direction parts of the basic keys.
int32_t ReadDirection(const KeyRead& r, bool repeat_allowed) {
  const Game_Input& in = Input;
  // One-way reads: pressed this frame, or held while the four-way value repeats.
  auto single = [&](InputDirection d, int32_t value) {
    if (!r.waiting) return in.DirectionHeld[d] ? value : 0;
    const bool repeats = in.DirectionHeld[d] && in.Dir4Repeat != 0 && repeat_allowed;
    return in.DirectionPressed[d] || repeats ? value : 0;
  };
  auto repeated = [&](int32_t repeat, int32_t held) {
    if (!r.waiting) return held;
    return repeat_allowed ? repeat : 0;
  };
  switch (r.What()) {
    case 1: return repeated(in.Dir4Repeat, in.Dir4);
    case 2: return repeated(in.Dir8Repeat, in.Dir8);
    case 3: return single(kDirUp, 8);
    case 4: return single(kDirDown, 2);
    case 5: return single(kDirLeft, 4);
    case 6: return single(kDirRight, 6);
    case 7: return repeated(in.DirVerticalRepeat, in.DirVertical);
    case 8: return repeated(in.DirHorizontalRepeat, in.DirHorizontal);
    default: return 0;
  }
}

// Decide, cancel and sub in that order, then the directions. A held decide or cancel
// that is allowed to repeat keeps the other repeats from firing with it.
int32_t ReadBasicKeys(const KeyRead& r) {
  const Game_Input& in = Input;
  const int32_t decide_repeat = SystemState.KeyWaitDecideRepeat;
  const int32_t cancel_repeat = SystemState.KeyWaitCancelRepeat;
  bool repeat_allowed = true;
  if (r.mode & kDecideBit) {
    if (r.waiting ? in.ButtonsPressed[kButtonDecide] || (decide_repeat == 1 && in.DecideRepeat)
                  : in.Buttons[kButtonDecide]) {
      return kDecideValue;
    }
    if (r.waiting && (decide_repeat & 1) && in.Buttons[kButtonDecide]) repeat_allowed = false;
  }
  if (r.mode & kCancelBit) {
    if (r.waiting ? in.ButtonsPressed[kButtonCancel] || (cancel_repeat == 1 && in.CancelRepeat && repeat_allowed)
                  : in.Buttons[kButtonCancel]) {
      return kCancelValue;
    }
    if (r.waiting && (cancel_repeat & 1) && in.Buttons[kButtonCancel]) repeat_allowed = false;
  }
  if ((r.mode & kSubBit) && (r.waiting ? in.ButtonsPressed[kButtonSub] : in.Buttons[kButtonSub])) return kSubValue;
  return ReadDirection(r, repeat_allowed);
}

int32_t ReadMouse(const KeyRead& r) {
  const Game_Input& in = Input;
  const uint8_t* buttons = r.waiting ? in.MouseButtonsPressed : in.MouseButtons;
  switch (r.What()) {
    case 0:
      if ((r.mode & kDecideBit) && buttons[kMouseIndexLeft]) return kLeftClickValue;
      if ((r.mode & kCancelBit) && buttons[kMouseIndexRight]) return kRightClickValue;
      if ((r.mode & kSubBit) && buttons[kMouseIndexMiddle]) return kMiddleClickValue;
      return 0;
    case 1: return in.MouseX;
    case 2: return in.MouseY;
    case 3: return in.WheelDelta;
    default: return 0;
  }
}

// Tenths of a degree clockwise from the right: right 0, down 900, left 1800, up 2700.
int32_t StickAngle(int32_t x, int32_t y) {
  if (x == 0 && y == 0) return 0;
  const auto turned = static_cast<int32_t>(std::atan2(x, -y) / -kHalfTurn * kTenthsPerHalfTurn);
  return (kUpAngle - turned) % kFullTurn;
}

int32_t StickDistance(int32_t x, int32_t y) {
  const double d = std::sqrt(static_cast<double>(x) * x + static_cast<double>(y) * y);
  return d >= INT32_MAX ? INT32_MAX : static_cast<int32_t>(d);
}

// A trigger of 0..255 as 0..1000; a pad without triggers reads -1, which gives -3.
int32_t TriggerValue(int32_t trigger) { return static_cast<int32_t>(int64_t{trigger} * kTriggerScale / kTriggerMax); }

int32_t ReadPadAnalog(const KeyRead& r) {
  const Game_Input& in = Input;
  switch (r.What()) {
    case 1: return in.StickY;
    case 2: return in.StickX;
    case 3: return StickAngle(in.StickX, in.StickY);
    case 4: return StickDistance(in.StickX, in.StickY);
    case 5: return in.StickRy;
    case 6: return in.StickRx;
    case 7: return StickAngle(in.StickRx, in.StickRy);
    case 8: return StickDistance(in.StickRx, in.StickRy);
    case 9: return TriggerValue(in.TriggerLeft);
    case 10: return TriggerValue(in.TriggerRight);
    case 11: return in.StickZ;
    default: return 0;
  }
}

// Hat positions in hundredths of a degree clockwise from up.
int32_t HatFourWay(int32_t p) {
  switch (p) {
    case 0: return 8;
    case 9000: return 6;
    case 18000: return 2;
    case 27000: return 4;
    default: return 0;
  }
}

int32_t HatEightWay(int32_t p) {
  switch (p) {
    case 0: return 8;
    case 4500: return 9;
    case 9000: return 6;
    case 13500: return 3;
    case 18000: return 2;
    case 22500: return 1;
    case 27000: return 4;
    case 31500: return 7;
    default: return 0;
  }
}

// The ranges overlap at their ends, as the one-way reads have always taken them.
bool HatUp(int32_t p) { return p <= 4500 || p >= 31500; }
bool HatDown(int32_t p) { return p >= 13500 && p <= 22500; }
bool HatLeft(int32_t p) { return p >= 22500 && p <= 31500; }
bool HatRight(int32_t p) { return p >= 4500 && p <= 13500; }

int32_t ReadPadHat(const KeyRead& r) {
  const int32_t p = Input.PovAngle;
  if (p < 0) return 0;
  switch (r.What()) {
    case 1: return HatFourWay(Input.PovFourWay);
    case 2: return HatEightWay(p);
    case 3: return HatUp(p) ? 8 : 0;
    case 4: return HatDown(p) ? 2 : 0;
    case 5: return HatLeft(p) ? 4 : 0;
    case 6: return HatRight(p) ? 6 : 0;
    case 7: return HatDown(p) ? 2 : HatUp(p) ? 8 : 0;
    case 8: return HatLeft(p) ? 4 : HatRight(p) ? 6 : 0;
    default: return 0;
  }
}

int32_t ClampScreen(int32_t pixels, int32_t size) {
  const int32_t v = pixels / ScreenScale;
  const int32_t limit = size / ScreenScale;
  return v < 0 ? 0 : v > limit ? limit : v;
}

int32_t ReadTouch(const KeyRead& r, int32_t point) {
  int x = 0, y = 0, id = 0;
  if (point < 0 || point >= platform::TouchCount() || platform::ReadTouch(point, &x, &y, &id) != 0) return kNoTouch;
  switch (r.What()) {
    case 1: return ClampScreen(x, ScreenWidth);
    case 2: return ClampScreen(y, ScreenHeight);
    case 3: return std::abs(id);
    default: return kNoTouch;
  }
}

int32_t FirstHeldPadCode() {
  for (int32_t code = kFirstPadButton; code <= kLastPadButton; ++code) {
    if (Input.PadButtons & (kPadButtonOneBit << (code - kFirstPadButton))) return code;
  }
  return 0;
}

}  // namespace

int32_t Game_EventInterpreter::CmdKeyInput() {
  const Game_EventCommand* command = CurrentCommand();
  if (command == nullptr) return 1;
  const int32_t mode = command->IntOrZero(2);
  AskedKey = (mode & kAskedCodeBit) && command->Ints.size() >= 4 ? GetInt(command->Ints[3]) : 0;
  if (!(mode & kWaitBit)) {
    UpdateKeyWait();
    return 1;
  }
  KeyWait = 1;
  const int32_t device = (mode >> kDeviceShift) & kReadMask;
  // A key or button already down when the command runs does not answer it.
  if (device == kKeyboardCode) GetPressedKeyCode(1, 0, LastKey, -1);
  if (device == kPadCode) LastPadCode = FirstHeldPadCode();
  return 1;
}

void Game_EventInterpreter::UpdateKeyWait() {
  if (SaveLoadedByEvent || Screen.StringInputActive) return;
  KeyRead r;
  r.waiting = KeyWait != 0;
  // The waiting form runs after the line has moved past the command.
  const std::vector<Game_EventCommand>* list = ResolveCommandList();
  const int64_t line = r.waiting ? int64_t{CurrentLine} - 1 : int64_t{CurrentLine};
  if (list == nullptr || line < 0 || line >= static_cast<int64_t>(list->size())) return;
  const Game_EventCommand& command = (*list)[static_cast<size_t>(line)];
  r.mode = command.IntOrZero(2);

  int32_t v = 0;
  switch ((r.mode >> kDeviceShift) & kReadMask) {
    case kBasicKeys: v = ReadBasicKeys(r); break;
    case kKeyboardCode: v = GetPressedKeyCode(0, r.waiting, LastKey, AskedKey); break;
    case kPadCode: v = GetPressedPadCode(0, r.waiting, LastPadCode, AskedKey); break;
    case kMouse: v = ReadMouse(r); break;
    case kPadAnalog: v = ReadPadAnalog(r); break;
    case kPadHat: v = ReadPadHat(r); break;
    // Read every time, so a script may change the point while it waits; a command
    // stored without it reads point 0.
    case kTouch: v = ReadTouch(r, command.Ints.size() >= 4 ? GetInt(command.Ints[3]) : 0); break;
    default: break;
  }
  if (r.waiting && v == 0) return;
  const int32_t target = command.IntOrZero(1);
  if (r.waiting) KeyWait = 0;
  SetInt(target, v);
}
