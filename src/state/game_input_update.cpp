// Game_Input::Update: one input step, in the fixed order the rest of the game relies
// on: devices, script inputs, live directions and buttons (or the replay's), then the
// edges, winners, repeats and function keys derived from them.

#include <algorithm>
#include <array>
#include <cstring>
#include <initializer_list>

#include "base/error_report.h"
#include "base/start_up_values.h"
#include "platform/input.h"
#include "platform/system.h"
#include "state/game_input.h"
#include "state/game_input_replay.h"
#include "state/game_system_state.h"

namespace {

constexpr double kPadDeadZone = 0.15;
constexpr int kPad = 1;
constexpr int kTriggerThreshold = 10;
// Inclusive on both sides: a stick at exactly 50 or -50 already holds a direction in
// ReadDirections.
constexpr int kStickThreshold = 50;
constexpr int kPovCentred = -1;
constexpr int kFunctionKeyCount = 11;

// What the update remembers of earlier steps outside the record. It lives for the
// whole run and is never reset, so the first step after a title start compares with
// the last step before it.
struct LastStep {
  bool dead_zone_set = false;
  bool active = false;         // window active in the last live step
  bool active_before = false;  // ... and in the one before
  uint8_t escape = 0, ctrl = 0, shift = 0, print_screen = 0, enter = 0, windows_key = 0;
  uint8_t buttons[4] = {};
  uint8_t direction[4] = {};
  // Dir8 of the step before. UpdateDirections compares against it, so UpdateRepeats overwrites it
  // only after that.
  int32_t dir8 = 0;
  uint8_t function_keys[kFunctionKeyCount] = {};
  // Steps since Dir8 last changed: 0 on the first step of a direction, 1 on the second.
  // DecideHoldFrames and CancelHoldFrames differ, as they already stand at 1 on the first step.
  int32_t direction_hold = 0;
};
LastStep g_last;

// Sees the state that ApplyScriptKeys leaves: a forced key counts as held and a disabled one does
// not. The code is not range-checked here, so it must be a valid index into KeyState.
bool KeyHeld(const Game_Input& in, int code) { return in.KeyState[code] != 0; }

// A configured key code is 100 + kit key code; a damaged or foreign save can carry any
// number, which then names no key.
bool ConfiguredKeyHeld(const Game_Input& in, int32_t code) {
  // Code 128 reads KeyState[28]; 99 would give index -1, so the range is tested before the
  // subtraction.
  if (code < 100 || code >= 100 + platform::kKeyCount) return false;
  return in.KeyState[code - 100] != 0;
}

bool IsNew(uint8_t now, uint8_t last) { return now && !last; }

// ---- Device steps -------------------------------------------------------------------

void ReadPad(Game_Input& in, bool active, bool* extended_ok) {
  // Cleared in each step, because the trigger bits are ORed in below and an inactive window or a
  // disabled pad must read as no buttons.
  in.PadButtons = 0;
  *extended_ok = false;
  if (active && in.PadEnabled) {
    in.PadButtons = platform::ReadPadButtons(kPad);
    platform::ReadPadRecord(kPad, &in.PadDirectState);
    *extended_ok = platform::ReadPadExtended(kPad, &in.PadXState) == 0;
    if (*extended_ok) {
      // The analog triggers become two more button bits, so the configured pad masks can match
      // them like ordinary buttons; the fourth button is read from the left one.
      if (in.PadXState.left_trigger >= kTriggerThreshold) in.PadButtons |= kPadTriggerLeftBit;
      if (in.PadXState.right_trigger >= kTriggerThreshold) in.PadButtons |= kPadTriggerRightBit;
    }
    // Angle 0 means up, so a hat that has never read centred could hold up for good.
    // ReadDirections therefore ignores the hat until this has been set once.
    if (in.PadDirectState.pov[0] == kPovCentred) in.PovUsable = 1;
  } else {
    in.PadDirectState = platform::PadRecord{};
    std::fill(std::begin(in.PadDirectState.pov), std::end(in.PadDirectState.pov), 0);
    // Centred has to be written explicitly: the 0 from the fill would read as the hat pushed up.
    in.PadDirectState.pov[0] = kPovCentred;
  }
}

void ReadKeyboard(Game_Input& in, bool active) {
  // Copied before the new read, so KeyStateLast holds the previous step's final state, with script
  // forcing and disabling already applied.
  std::memcpy(in.KeyStateLast, in.KeyState, sizeof in.KeyState);
  // Read even while the window is inactive, because ReadModifiers takes the Windows keys from this
  // raw copy.
  platform::ReadKeyboard(in.KeyStateRaw);
  if (active) {
    std::memcpy(in.KeyState, in.KeyStateRaw, sizeof in.KeyState);
  } else {
    // Drops the real keys only. ApplyScriptKeys runs later and can still turn forced keys on while
    // the window is inactive.
    std::memset(in.KeyState, 0, sizeof in.KeyState);
  }
}

// Copies from the record that ReadPad has just filled, so it has to run after it. A trigger value
// of -1 means no reading, as distinct from a released trigger's 0.
void ReadSticks(Game_Input& in, bool active, bool extended_ok) {
  if (active && in.PadEnabled) {
    const platform::PadRecord& r = in.PadDirectState;
    in.StickX = r.x;
    in.StickY = r.y;
    in.StickZ = r.z;
    in.StickRx = r.rx;
    in.StickRy = r.ry;
    in.TriggerLeft = extended_ok ? in.PadXState.left_trigger : -1;
    in.TriggerRight = extended_ok ? in.PadXState.right_trigger : -1;
  } else {
    in.StickX = in.StickY = in.StickZ = in.StickRx = in.StickRy = 0;
    in.TriggerLeft = in.TriggerRight = -1;
  }
}

// A diagonal turns to the cardinal neighbour that was not held last, so moving the
// hat from up to up-right reads as right and from right to up-right as up.
void DerivePovFourWay(Game_Input& in) {
  // Angles are hundredths of a degree, clockwise from up: 9000 is right. After up (0), 4500 finds
  // the last cardinal equal to a and gives b, 9000. A diagonal does not change PovLastCardinal, so
  // holding it gives the same answer in each step.
  int32_t p = in.PovAngle;
  if (p == 0 || p == 9000 || p == 18000 || p == 27000) {
    in.PovLastCardinal = p;
    in.PovFourWay = p;
    return;
  }
  int32_t a, b, vertical;
  switch (p) {
    case 4500:
      a = 0, b = 9000, vertical = 0;
      break;
    case 13500:
      a = 9000, b = 18000, vertical = 18000;
      break;
    case 22500:
      a = 18000, b = 27000, vertical = 18000;
      break;
    case 31500:
      a = 27000, b = 0, vertical = 0;
      break;
    default:
      // Other angles, the centred -1 among them, leave PovLastCardinal and PovFourWay as they
      // were.
      return;
  }
  if (in.PovLastCardinal == a) {
    in.PovFourWay = b;
  } else if (in.PovLastCardinal == b) {
    in.PovFourWay = a;
  } else {
    // Neither neighbour was held last, for instance straight after centre or on a jump from up (0)
    // to 13500; the vertical neighbour is taken, here 18000.
    in.PovFourWay = vertical;
  }
}

void ReadPov(Game_Input& in, bool active) {
  if (active && in.PadEnabled) {
    int32_t pov = in.PadDirectState.pov[0];
    in.PovAngle = pov < 0 ? -1 : pov;
    DerivePovFourWay(in);
  } else {
    in.PovAngle = in.PovLastCardinal = in.PovFourWay = -1;
  }
}

void ApplyScriptKeys(Game_Input& in) {
  for (int k = 0; k < platform::kKeyCount; ++k) {
    // Forcing beats disabling: a key both disabled and forced reads as held. This must run before
    // anything that uses KeyHeld, and it also reduces the state to 0 or 1.
    in.KeyState[k] = ((in.KeyState[k] && in.KeyEnabled[k]) || in.ForceKey[k]) ? 1 : 0;
  }
  // Kept apart because the merged KeyState no longer tells a forced Enter from a real one, and
  // ForceKey is wiped at the end of the step.
  in.EnterForced = in.ForceKey[kit_key::kEnter];
  in.Dir8 = 0;
  in.Dir4 = 0;
}

// ---- Live steps ---------------------------------------------------------------------

bool PovInRange(int32_t p, int direction) {
  if (p < 0) return false;
  switch (direction) {
    case kDirUp:
      // Up wraps round 0, hence the "or" where the other directions use a range. The ranges share
      // their end points, so 4500 holds up and right together and 31500 holds up and left.
      return p <= 4500 || p >= 31500;
    case kDirDown:
      return p >= 13500 && p <= 22500;
    case kDirLeft:
      return p >= 22500 && p <= 31500;
    default:
      return p >= 4500 && p <= 13500;
  }
}

void ReadDirections(Game_Input& in, bool active, const Game_SystemState& sys) {
  struct Source {
    int control;
    int key, keypad;
  };
  static constexpr Source kSources[4] = {
      {kControlUp, kit_key::kUp, kit_key::kNumpad8},
      {kControlDown, kit_key::kDown, kit_key::kNumpad2},
      {kControlLeft, kit_key::kLeft, kit_key::kNumpad4},
      {kControlRight, kit_key::kRight, kit_key::kNumpad6},
  };
  // Same order as kSources and as the direction numbers PovInRange takes: up, down, left, right.
  // Reordering one of them means reordering all. Negative StickY is up.
  bool stick[4] = {in.StickY <= -kStickThreshold, in.StickY >= kStickThreshold, in.StickX <= -kStickThreshold,
                   in.StickX >= kStickThreshold};
  for (int d = 0; d < 4; ++d) {
    const Source& s = kSources[d];
    // A forced direction holds even with the window inactive or the control disabled; the stick
    // and the keys need both conditions.
    bool held = in.ForceButton[s.control];
    if (active && in.InputEnabled[s.control]) {
      held = held || (sys.PadStickAsDirection && stick[d]) || KeyHeld(in, s.key) || KeyHeld(in, s.keypad);
    }
    // The hat answers even while scripts switch the direction off.
    if (in.PovUsable && sys.PadPovAsDirection && PovInRange(in.PovAngle, d)) held = true;
    in.DirectionHeld[d] = held ? 1 : 0;
  }
}

struct MouseRead {
  bool x = false, y = false;  // read from the kit or forced in this step
};

// Leaves MouseX and MouseY in window pixels where it read or forced them; the returned flags tell
// FinishMouseCoordinates which of the two still need converting. PlaybackStep uses it for the
// buttons and ignores the flags.
MouseRead ReadMouseButtons(Game_Input& in, bool active) {
  MouseRead read;
  std::fill(std::begin(in.MouseButtons), std::end(in.MouseButtons), 0);
  std::fill(std::begin(in.MouseButtonsPressed), std::end(in.MouseButtonsPressed), 0);
  bool device = active && in.MouseEnabled;
  int kit_buttons = 0;
  if (device) {
    platform::ReadMousePosition(&in.MouseX, &in.MouseY);
    kit_buttons = platform::ReadMouseButtons();
    read.x = read.y = true;
  }
  if (in.ForceMouseX != kNoForcedValue) {
    in.MouseX = in.ForceMouseX;
    read.x = true;
  }
  if (in.ForceMouseY != kNoForcedValue) {
    in.MouseY = in.ForceMouseY;
    read.y = true;
  }
  // Compared in window pixels, before any scaling, with both edges counted as inside.
  bool inside = in.MouseX >= 0 && in.MouseX <= ScreenWidth && in.MouseY >= 0 && in.MouseY <= ScreenHeight;

  struct Button {
    int index, forced, kit_bit;
  };
  static constexpr Button kButtons[3] = {
      {kMouseIndexLeft, kForcedMouseLeft, platform::kMouseLeft},
      {kMouseIndexRight, kForcedMouseRight, platform::kMouseRight},
      {kMouseIndexMiddle, kForcedMouseMiddle, platform::kMouseMiddle},
  };
  // A drag that leaves the screen keeps its button; a press outside is not seen.
  for (const Button& b : kButtons) {
    // MouseButtonsLast carries the drag: a button pressed inside stays held at x = -5. A button
    // pressed outside is ignored until the pointer comes in, and then counts as pressed in that
    // step. Forced buttons skip the position test.
    bool held = in.ForceMouseButton[b.forced] ||
                (device && (inside || in.MouseButtonsLast[b.index]) && (kit_buttons & b.kit_bit));
    if (!held) continue;
    in.MouseButtons[b.index] = 1;
    if (!in.MouseButtonsLast[b.index]) in.MouseButtonsPressed[b.index] = 1;
  }
  // Must follow the loop, which still needs the previous step's buttons both for the drag rule and
  // for detecting a press.
  std::copy(std::begin(in.MouseButtons), std::end(in.MouseButtons), in.MouseButtonsLast);
  return read;
}

void ReadWheel(Game_Input& in, bool active) {
  // The flag decides, not the value, so a script can force a rotation of 0 and thereby hide the
  // real wheel.
  if (in.ForceWheel) {
    in.WheelDelta = in.ForceWheelValue;
  } else if (active && in.MouseEnabled) {
    // Here g_last still describes the two live steps before this one. If the window becomes active
    // again in step 10, steps 10 and 11 give 0 and step 12 is the first whose rotation counts.
    int rotation = platform::ReadMouseWheel();
    // Rotation gathered while the window was away is not the player's input here.
    in.WheelDelta = (g_last.active && g_last.active_before) ? rotation : 0;
  } else {
    in.WheelDelta = 0;
  }
}

void UpdateCursor(const Game_Input& in, bool active, const Game_SystemState& sys) {
  if (sys.MouseCursorVisible) return;
  bool shown = platform::IsMouseVisible();
  if (!active) {
    platform::SetMouseVisible(true);
  } else if (in.MouseY < -1 && !shown) {
    platform::SetMouseVisible(true);
  } else if (in.MouseY >= 0 && shown) {
    platform::SetMouseVisible(false);
  }
}

int32_t ToGamePixels(int32_t v, int32_t limit) {
  // The limit itself is allowed, and the inner max keeps clamp's bounds in order should the limit
  // be negative. With limit 640 and scale 2, 700 becomes 640 and then 320.
  v = std::clamp(v, 0, std::max(limit, 0));
  return ScreenScale >= 2 ? v / ScreenScale : v;
}

void FinishMouseCoordinates(Game_Input& in, MouseRead read) {
  // A coordinate not read in this step is still in game pixels from an earlier one; converting it
  // again would halve it each step at scale 2. Forced coordinates set the flag too, so scripts'
  // values are scaled like the device's.
  if (read.x) in.MouseX = ToGamePixels(in.MouseX, ScreenWidth);
  if (read.y) in.MouseY = ToGamePixels(in.MouseY, ScreenHeight);
  in.MouseDeltaX = in.MouseX - in.MouseLastX;
  in.MouseDeltaY = in.MouseY - in.MouseLastY;
  in.MouseLastX = in.MouseX;
  in.MouseLastY = in.MouseY;
}

// The pressed flags compare with g_last, which RememberLiveStep renews at the end of the live
// step; it must not run before this.
void ReadModifiers(Game_Input& in, bool active) {
  using namespace kit_key;
  in.CtrlHeld = active && (KeyHeld(in, kLeftCtrl) || KeyHeld(in, kRightCtrl));
  in.ShiftHeld = active && (KeyHeld(in, kLeftShift) || KeyHeld(in, kRightShift));
  in.PrintScreenHeld =
      active && (KeyHeld(in, kPrintScreen) || KeyHeld(in, kScrollLock) || KeyHeld(in, kPause));
  in.CtrlPressed = IsNew(in.CtrlHeld, g_last.ctrl);
  in.ShiftPressed = IsNew(in.ShiftHeld, g_last.shift);
  in.PrintScreenPressed = IsNew(in.PrintScreenHeld, g_last.print_screen);
  in.AltHeld = active && (KeyHeld(in, kLeftAlt) || KeyHeld(in, kRightAlt));
  // Needs no window test for the real key, which ReadKeyboard has already dropped when inactive.
  // Unlike Ctrl, Shift and Alt, an Enter forced by a script therefore counts even then.
  in.EnterHeld = KeyHeld(in, kEnter);
  in.EnterPressed = IsNew(in.EnterHeld, g_last.enter);
  // Taken from the raw state, so neither an inactive window nor a script's disabling of keys hides
  // the Windows keys.
  in.WindowsKeyHeld = in.KeyStateRaw[kLeftWindows] || in.KeyStateRaw[kRightWindows];
  in.WindowsKeyPressed = IsNew(in.WindowsKeyHeld, g_last.windows_key);
}

struct ButtonKeys {
  int control;
  int32_t pad_mask;
  int32_t configured;
};

std::array<ButtonKeys, 3> ConfiguredButtons(const Game_SystemState& sys) {
  // The order decide, cancel, sub is relied on by both callers: they pair entry b with fixed[b]
  // and store the result in ButtonsReal[b].
  return {{{kControlDecide, sys.PadDecide, sys.KeyDecide},
           {kControlCancel, sys.PadCancel, sys.KeyCancel},
           {kControlSub, sys.PadSub, sys.KeySub}}};
}

bool AnyHeld(const Game_Input& in, std::initializer_list<int> keys) {
  for (int k : keys) {
    if (KeyHeld(in, k)) return true;
  }
  return false;
}

void ReadRealButtons(Game_Input& in, bool active, const Game_SystemState& sys) {
  using namespace kit_key;
  auto buttons = ConfiguredButtons(sys);
  bool fixed[3] = {AnyHeld(in, {kEnter, kSpace, kNumpadEnter}),
                   AnyHeld(in, {kNumpad0, kInsert, kEscape, kBackspace}),
                   AnyHeld(in, {kLeftShift, kRightShift})};
  for (int b = 0; b < 3; ++b) {
    const ButtonKeys& k = buttons[b];
    bool device = (in.PadButtons & k.pad_mask) || ConfiguredKeyHeld(in, k.configured) || fixed[b];
    // Forcing works even on a disabled control. An inactive window needs no test, since ReadPad
    // and ReadKeyboard have then already emptied the device state.
    in.ButtonsReal[b] = (in.ForceButton[k.control] || (in.InputEnabled[k.control] && device)) ? 1 : 0;
  }
  // The fourth button comes from the left trigger alone; forcing, the enables and the key settings
  // do not reach it.
  in.ButtonsReal[kButtonFourth] = (active && (in.PadButtons & kPadTriggerLeftBit)) ? 1 : 0;
  in.EscapeHeld = KeyHeld(in, kEscape);
  in.EscapePressed = IsNew(in.EscapeHeld, g_last.escape);
}

void RememberLiveStep(const Game_Input& in, bool active) {
  // Shifted before the next line overwrites active; the other way round, both fields would hold
  // the current step and ReadWheel would lose a step of its delay.
  g_last.active_before = g_last.active;
  g_last.active = active;
  g_last.escape = in.EscapeHeld;
  g_last.ctrl = in.CtrlHeld;
  g_last.shift = in.ShiftHeld;
  g_last.print_screen = in.PrintScreenHeld;
  g_last.enter = in.EnterHeld;
  g_last.windows_key = in.WindowsKeyHeld;
}

void LiveStep(Game_Input& in, bool active, const Game_SystemState& sys) {
  ReadDirections(in, active, sys);
  MouseRead read = ReadMouseButtons(in, active);
  ReadWheel(in, active);
  // Saved before FinishMouseCoordinates clamps and scales the position.
  in.MouseRawX = in.MouseX;
  in.MouseRawY = in.MouseY;
  // Has to come before FinishMouseCoordinates, whose clamp to 0 would remove the negative MouseY
  // that shows the cursor.
  UpdateCursor(in, active, sys);
  FinishMouseCoordinates(in, read);
  ReadModifiers(in, active);
  ReadRealButtons(in, active, sys);
  std::copy(std::begin(in.ButtonsReal), std::end(in.ButtonsReal), in.Buttons);
  RememberLiveStep(in, active);
  // Recorded last, once directions and buttons are settled. Playback gets back only eight held
  // flags; edges, winners and repeats are worked out again by the steps shared with live play.
  // Playback steps do not come here, so they add nothing to the recording.
  InputReplay.Record(InputStateOf(in));
}

// ---- Playback steps -----------------------------------------------------------------

// The buttons the player holds while a replay plays: the frame loop reads them for the
// replay's speed and to end it. Neither scripts nor the enables touch them.
void ReadPlaybackRealButtons(Game_Input& in, const Game_SystemState& sys) {
  using namespace kit_key;
  auto buttons = ConfiguredButtons(sys);
  // Not the same sets as in ReadRealButtons: the keypad Enter is absent from decide, and kKanji is
  // added to cancel.
  bool fixed[3] = {AnyHeld(in, {kEnter, kSpace}),
                   AnyHeld(in, {kNumpad0, kInsert, kKanji, kEscape, kBackspace}),
                   AnyHeld(in, {kLeftShift, kRightShift})};
  for (int b = 0; b < 3; ++b) {
    const ButtonKeys& k = buttons[b];
    bool held = (in.PadButtons & k.pad_mask) || ConfiguredKeyHeld(in, k.configured) || fixed[b];
    in.ButtonsReal[b] = held ? 1 : 0;
  }
  in.ButtonsReal[kButtonFourth] = 0;
}

void PlaybackStep(Game_Input& in, bool active, const Game_SystemState& sys) {
  // Done before the branch, so the player's own buttons are current in ButtonsReal whether or not
  // the recording advances.
  ReadPlaybackRealButtons(in, sys);
  // The playback's own report waits, or any report still waits after the data ended:
  // the player closes it with the real buttons or the mouse.
  if (Game_InputReplay::ReportWaiting() || ReplayPlaybackEnded) {
    std::fill(std::begin(in.DirectionHeld), std::end(in.DirectionHeld), 0);
    std::copy(std::begin(in.ButtonsReal), std::end(in.ButtonsReal), in.Buttons);
    ReadMouseButtons(in, active);
    return;
  }
  // Writes to Buttons, not ButtonsReal, so the recorded and the real buttons stay separate. The
  // call can report, and input steps run during that wait re-enter this function; ReportWaiting
  // sends them into the branch above instead of playing on.
  InputReplay.PlayFrame(in.DirectionHeld[kDirUp], in.DirectionHeld[kDirDown], in.DirectionHeld[kDirLeft],
                        in.DirectionHeld[kDirRight], in.Buttons[kButtonDecide], in.Buttons[kButtonCancel],
                        in.Buttons[kButtonSub], in.Buttons[kButtonFourth]);
}

// ---- Both ---------------------------------------------------------------------------

void UpdateButtonEdges(Game_Input& in) {
  // Compares Buttons, which live play and playback both fill, so recorded presses give the same
  // edges as live ones.
  for (int b = 0; b < 4; ++b) in.ButtonsPressed[b] = IsNew(in.Buttons[b], g_last.buttons[b]);
  in.DecideHoldFrames = in.Buttons[kButtonDecide] ? in.DecideHoldFrames + 1 : 0;
  in.CancelHoldFrames = in.Buttons[kButtonCancel] ? in.CancelHoldFrames + 1 : 0;
  std::copy(std::begin(in.Buttons), std::end(in.Buttons), g_last.buttons);
}

// The later pressed of two opposite directions wins; the other takes over when the
// winner is released; pressed together, down (or right) wins.
void UpdateAxis(Game_Input& in, int a, int b, const bool* is_new) {
  // At most one of the pair is set. With down held, pressing up sets up and clears down; releasing
  // up sees down still held and hands it back. If both are new, the second block runs last, so b
  // wins; the order of the arguments decides that.
  uint8_t* w = in.AxisWinner;
  const uint8_t* held = in.DirectionHeld;
  if (is_new[a]) {
    w[a] = 1, w[b] = 0;
  } else if (!held[a]) {
    w[a] = 0;
    if (held[b]) w[b] = 1;
  }
  if (is_new[b]) {
    w[a] = 0, w[b] = 1;
  } else if (!held[b]) {
    w[b] = 0;
    if (held[a]) w[a] = 1;
  }
}

int32_t Dir8Of(const uint8_t* w) {
  int32_t side = w[kDirLeft] ? -1 : (w[kDirRight] ? 1 : 0);
  // Numeric keypad layout: up with left is 8 - 1 = 7, down with right is 2 + 1 = 3, and 0 means no
  // direction.
  if (w[kDirUp]) return 8 + side;
  if (w[kDirDown]) return 2 + side;
  if (w[kDirLeft]) return 4;
  if (w[kDirRight]) return 6;
  return 0;
}

void UpdateFourWay(Game_Input& in, const bool* is_new) {
  // Who takes over when the winner is released: the opposite direction first, then the others in
  // the order listed. Releasing up with left and right both held gives left.
  static constexpr int kFallback[4][3] = {
      {kDirDown, kDirLeft, kDirRight},
      {kDirUp, kDirLeft, kDirRight},
      {kDirRight, kDirUp, kDirDown},
      {kDirLeft, kDirUp, kDirDown},
  };
  uint8_t* w = in.FourWayWinner;
  const uint8_t* held = in.DirectionHeld;
  for (int x = 0; x < 4; ++x) {
    if (is_new[x]) {
      // The newest press takes the single slot. Of several new in one step the highest index wins,
      // so right beats left, down and up.
      std::fill(w, w + 4, 0);
      w[x] = 1;
    } else if (!held[x]) {
      w[x] = 0;
      bool other_set = false;
      for (int o : kFallback[x]) other_set = other_set || w[o];
      // Releasing a direction that was not the winner changes nothing: with right winning over a
      // held up, letting go of up leaves right set.
      if (other_set) continue;
      for (int o : kFallback[x]) {
        if (held[o]) {
          w[o] = 1;
          break;
        }
      }
    }
  }
}

void UpdateDirections(Game_Input& in) {
  bool is_new[4];
  // Needs the previous step's directions, which UpdateRepeats replaces later in the same step; the
  // order of those two calls matters.
  for (int d = 0; d < 4; ++d) is_new[d] = IsNew(in.DirectionHeld[d], g_last.direction[d]);

  UpdateAxis(in, kDirUp, kDirDown, is_new);
  UpdateAxis(in, kDirLeft, kDirRight, is_new);
  in.Dir8 = Dir8Of(in.AxisWinner);
  // Any change restarts the delay, even from 8 to 9 when a second key joins in.
  g_last.direction_hold = (in.Dir8 == 0 || in.Dir8 != g_last.dir8) ? 0 : g_last.direction_hold + 1;

  UpdateFourWay(in, is_new);
  static constexpr int32_t kKeypad[4] = {8, 2, 4, 6};
  in.Dir4 = 0;
  for (int d = 0; d < 4; ++d) {
    if (in.FourWayWinner[d]) in.Dir4 = kKeypad[d];
  }
  const uint8_t* w = in.AxisWinner;
  in.DirVertical = w[kDirUp] ? 8 : (w[kDirDown] ? 2 : 0);
  in.DirHorizontal = w[kDirLeft] ? 4 : (w[kDirRight] ? 6 : 0);

  in.Dir4Pressed = 0;
  for (int d = 0; d < 4; ++d) {
    in.DirectionPressed[d] = is_new[d] ? 1 : 0;
    // The last new direction wins, as in UpdateFourWay, so a nonzero Dir4Pressed equals Dir4.
    // Holding up and then pressing right gives Dir4 6 while Dir8 is 9.
    if (is_new[d]) in.Dir4Pressed = kKeypad[d];
  }
  // Letting go of one key of a diagonal counts as a change (9 to 8 gives 8); letting go of
  // everything gives 0.
  in.Dir8Changed = in.Dir8 != g_last.dir8 ? in.Dir8 : 0;
  // The repeat values start out as the press itself; UpdateRepeats overwrites them when the hold
  // counter ticks.
  in.Dir4Repeat = in.Dir4Pressed;
  in.Dir8Repeat = in.Dir8Changed;
  // A direction that wins because its opposite was released is not a press: with up held,
  // releasing down turns DirVertical back to 8 while this stays 0.
  in.DirVerticalPressed = (in.DirVertical == 2 && is_new[kDirDown]) ? 2
                          : (in.DirVertical == 8 && is_new[kDirUp]) ? 8
                                                                    : 0;
  in.DirVerticalRepeat = in.DirVerticalPressed;
  in.DirHorizontalPressed = (in.DirHorizontal == 4 && is_new[kDirLeft])    ? 4
                            : (in.DirHorizontal == 6 && is_new[kDirRight]) ? 6
                                                                           : 0;
  in.DirHorizontalRepeat = in.DirHorizontalPressed;
}

// A hold counter c ticks at the delay D and then every interval I.
bool RepeatTicks(int32_t c, int32_t delay, int32_t interval) {
  // With delay 3 and interval 2 it ticks at 3, 5 and 7.
  return c == delay || (c > delay && (c - delay) % interval == 0);
}

void UpdateRepeats(Game_Input& in, const Game_SystemState& sys) {
  int32_t factor = std::max(FrameFactor, 1);
  // Settings of 30 and 6 with a factor of 2 become 15 and 3. The floor of 1 matters twice: an
  // interval of 0 would divide by zero, and a delay of 0 would tick at counter 0, when nothing is
  // held.
  int32_t delay = std::max(sys.KeyRepeatDelay / factor, 1);
  int32_t interval = std::max(sys.KeyRepeatInterval / factor, 1);
  in.DecideRepeat = RepeatTicks(in.DecideHoldFrames, delay, interval) ? 1 : 0;
  in.CancelRepeat = RepeatTicks(in.CancelHoldFrames, delay, interval) ? 1 : 0;
  // This counter starts at 0, so with a delay of 15 a direction first repeats in its 16th step,
  // where decide and cancel do so in their 15th.
  if (RepeatTicks(g_last.direction_hold, delay, interval)) {
    in.Dir4Repeat = in.Dir4;
    in.Dir8Repeat = in.Dir8;
    in.DirVerticalRepeat = in.DirVertical;
    in.DirHorizontalRepeat = in.DirHorizontal;
  }
  // The previous step's directions are replaced here, after UpdateDirections has made its last
  // comparison with them.
  g_last.dir8 = in.Dir8;
  std::copy(std::begin(in.DirectionHeld), std::end(in.DirectionHeld), g_last.direction);
}

void UpdateFunctionKeys(Game_Input& in, bool active) {
  struct FunctionKey {
    int code;
    uint8_t Game_Input::*held;
    uint8_t Game_Input::*pressed;
  };
  static constexpr FunctionKey kKeys[kFunctionKeyCount] = {
      {kit_key::kF2, &Game_Input::F2Held, &Game_Input::F2Pressed},
      {kit_key::kF2 + 1, &Game_Input::F3Held, &Game_Input::F3Pressed},
      {kit_key::kF2 + 2, &Game_Input::F4Held, &Game_Input::F4Pressed},
      {kit_key::kF2 + 3, &Game_Input::F5Held, &Game_Input::F5Pressed},
      {kit_key::kF2 + 4, &Game_Input::F6Held, &Game_Input::F6Pressed},
      {kit_key::kF2 + 5, &Game_Input::F7Held, &Game_Input::F7Pressed},
      {kit_key::kF2 + 6, &Game_Input::F8Held, &Game_Input::F8Pressed},
      {kit_key::kF2 + 7, &Game_Input::F9Held, &Game_Input::F9Pressed},
      {kit_key::kF2 + 8, &Game_Input::F10Held, &Game_Input::F10Pressed},
      {kit_key::kF11, &Game_Input::F11Held, &Game_Input::F11Pressed},
      {kit_key::kF12, &Game_Input::F12Held, &Game_Input::F12Pressed},
  };
  // Index into kKeys, not a key code; F2 is entry 0.
  constexpr int kF10 = 8;
  for (int i = 0; i < kFunctionKeyCount; ++i) {
    const FunctionKey& k = kKeys[i];
    // The window test also drops function keys forced by scripts while inactive. Losing the window
    // with F10 down therefore sets F10Released.
    uint8_t held = active && KeyHeld(in, k.code) ? 1 : 0;
    in.*k.held = held;
    in.*k.pressed = IsNew(held, g_last.function_keys[i]);
    if (i == kF10) in.F10Released = g_last.function_keys[i] && !held;
    g_last.function_keys[i] = held;
  }
}

// Script inputs last for one step, so a script that wants to hold something must force it again
// before each step. The coordinates return to kNoForcedValue because 0 is a valid position.
void ClearScriptInputs(Game_Input& in) {
  std::fill(std::begin(in.ForceButton), std::end(in.ForceButton), 0);
  std::fill(std::begin(in.ForceKey), std::end(in.ForceKey), 0);
  std::fill(std::begin(in.ForceMouseButton), std::end(in.ForceMouseButton), 0);
  in.ForceWheel = 0;
  in.ForceMouseX = in.ForceMouseY = in.ForceWheelValue = kNoForcedValue;
}

}  // namespace

void Game_Input::Update() {
  // An ended playback waits for the frame loop; the step must not disturb anything,
  // unless a report waits for the player.
  if (ReplayPlaybackActive && ReplayPlaybackEnded && !ErrorReportWaiting()) return;
  Game_Input& in = Input;
  const Game_SystemState& sys = SystemState;

  std::fill(std::begin(in.DirectionHeld), std::end(in.DirectionHeld), 0);
  // ReadModifiers and the Escape read belong to the live step; without this, playback would keep
  // the values of the last live step.
  in.CtrlHeld = in.ShiftHeld = in.EscapeHeld = 0;
  bool active = platform::IsWindowActive();
  if (!g_last.dead_zone_set) {
    platform::SetPadDeadZone(kPad, kPadDeadZone);
    g_last.dead_zone_set = true;
  }
  bool extended_ok = false;
  // ReadPad comes first because the sticks and the hat are taken from its record, and
  // ApplyScriptKeys last because it edits what ReadKeyboard stored.
  ReadPad(in, active, &extended_ok);
  ReadKeyboard(in, active);
  ReadSticks(in, active, extended_ok);
  ReadPov(in, active);
  ApplyScriptKeys(in);

  if (ReplayPlaybackActive) {
    PlaybackStep(in, active, sys);
  } else {
    LiveStep(in, active, sys);
  }

  UpdateButtonEdges(in);
  UpdateDirections(in);
  UpdateRepeats(in, sys);
  UpdateFunctionKeys(in, active);
  // Last, since the steps above still read the forced values. The early return skips it, so values
  // forced before a skipped step stay pending.
  ClearScriptInputs(in);
}
