// Pads: the first four SDL joysticks, kept from their events.
//
// A game controller (a pad SDL knows a mapping for) is read through the mapping, so
// every such pad numbers its buttons alike; it also gives the extended record with
// triggers. Other joysticks give their raw axes, hats and buttons.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "platform/input.h"
#include "platform/internal/input_devices.h"
#include "platform/system.h"

namespace platform {
namespace {

// The largest value of a signed 16-bit axis. The lowest, -32768, is one step further out, so code
// dividing by this has to clamp.
constexpr int kRawMax = 32767;
constexpr int kAxisRange = 1000;
// Also the size of each slot's raw button array, so joystick buttons numbered past it are dropped.
constexpr int kRecordButtons = 32;
// Bits above button 28 would not fit the int the callers keep.
constexpr int kButtonBits = 28;
// This order is the index order of the table in `FillJoystickRecord` and of `kStickAxis` in
// `PadAxisInput`; all of them must change together.
constexpr int kJoystickAxes = 8;  // X, Y, Z, Rx, Ry, Rz, two sliders
constexpr int kJoystickHats = 4;

// Button n of a game controller, in the order most pads number their buttons. The Guide
// button has no number: games read the bit after the right stick's (0x4000) as a trigger.
constexpr SDL_GameControllerButton kControllerButtonOrder[] = {
    SDL_CONTROLLER_BUTTON_A,
    SDL_CONTROLLER_BUTTON_B,
    SDL_CONTROLLER_BUTTON_X,
    SDL_CONTROLLER_BUTTON_Y,
    SDL_CONTROLLER_BUTTON_LEFTSHOULDER,
    SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,
    SDL_CONTROLLER_BUTTON_BACK,
    SDL_CONTROLLER_BUTTON_START,
    SDL_CONTROLLER_BUTTON_LEFTSTICK,
    SDL_CONTROLLER_BUTTON_RIGHTSTICK,
};

// Where a controller button lies in the extended record, -1 when it has no place.
int ExtendedButtonIndex(int button) {
  // Index 11 belongs to no button. Buttons SDL knows beyond those listed fall to the default and
  // are left out of the record.
  switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
      return 0;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
      return 1;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
      return 2;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
      return 3;
    case SDL_CONTROLLER_BUTTON_START:
      return 4;
    case SDL_CONTROLLER_BUTTON_BACK:
      return 5;
    case SDL_CONTROLLER_BUTTON_LEFTSTICK:
      return 6;
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK:
      return 7;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
      return 8;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
      return 9;
    case SDL_CONTROLLER_BUTTON_GUIDE:
      return 10;
    case SDL_CONTROLLER_BUTTON_A:
      return 12;
    case SDL_CONTROLLER_BUTTON_B:
      return 13;
    case SDL_CONTROLLER_BUTTON_X:
      return 14;
    case SDL_CONTROLLER_BUTTON_Y:
      return 15;
    default:
      return -1;
  }
}

// One pad's last known state, updated by events and read by the record functions. Copying it
// copies the SDL handles without opening them again, so only one copy may be closed.
struct PadSlot {
  bool connected = false;
  // Chooses which arrays count: the `controller_` ones when true, the raw axes, hats and buttons
  // when false.
  bool controller = false;
  // Connected by `ConnectFakePad`: it has no SDL handles, and it stays when SDL shuts down.
  bool fake = false;
  SDL_JoystickID instance = -1;
  // When `game_controller` is set this is borrowed from it and must not be closed separately.
  SDL_Joystick* joystick = nullptr;
  SDL_GameController* game_controller = nullptr;
  std::array<int16_t, kJoystickAxes> axes{};
  std::array<uint8_t, kJoystickHats> hats{};  // SDL hat bits
  std::array<uint8_t, kRecordButtons> buttons{};
  std::array<int16_t, SDL_CONTROLLER_AXIS_MAX> controller_axes{};
  std::array<uint8_t, SDL_CONTROLLER_BUTTON_MAX> controller_buttons{};
};

struct PadState {
  std::array<PadSlot, kPadCount> slots;
  // Kept outside the slots, so a dead zone survives unplugging and can be set before a pad is
  // connected.
  std::array<double, kPadCount> dead_zones{};
  // What `KeepPadSubsystem` last found or started. `CloseSlot` relies on it to leave alone handles
  // that SDL has already closed.
  bool subsystem_running = false;
};
PadState& Pads() {
  static PadState p;
  return p;
}

// Pads count from 1. A number out of range and an empty slot both give nullptr, so callers need
// one check only.
PadSlot* SlotOf(int pad) {
  if (pad < 1 || pad > kPadCount) return nullptr;
  PadSlot& s = Pads().slots[static_cast<size_t>(pad - 1)];
  return s.connected ? &s : nullptr;
}

// Connected slots never carry -1, so the -1 that `EventInstance` gives for other events finds no
// slot.
PadSlot* SlotByInstance(SDL_JoystickID instance) {
  for (PadSlot& s : Pads().slots) {
    if (s.connected && s.instance == instance) return &s;
  }
  return nullptr;
}

// A raw SDL axis value in -1000..1000, with the dead zone cut out and the rest of the
// range stretched back, so the edge of the dead zone reads 0 and a full push 1000.
int32_t ScaleAxis(int raw, double dead_zone) {
  // With a dead zone of 0.2, raw 19660 is about 0.6 of full travel, and (0.6 - 0.2) / 0.8 * 1000
  // reads as 500.
  double n = std::clamp(raw / static_cast<double>(kRawMax), -1.0, 1.0);
  double magnitude = std::fabs(n);
  // The test includes equality, so a dead zone of 1.0 always returns here and the division below
  // never meets zero.
  if (magnitude <= dead_zone) return 0;
  double scaled = (magnitude - dead_zone) / (1.0 - dead_zone) * kAxisRange;
  // Rounded, so that a value sent as exactly n thousandths reads back as n.
  int32_t v = static_cast<int32_t>(std::lround(std::min(scaled, static_cast<double>(kAxisRange))));
  return n < 0 ? -v : v;
}

// Hundredths of a degree, clockwise from up. `HatBitsForAngle` is the way back.
int32_t HatAngle(uint8_t bits) {
  switch (bits) {
    case SDL_HAT_UP:
      return 0;
    case SDL_HAT_RIGHTUP:
      return 4500;
    case SDL_HAT_RIGHT:
      return 9000;
    case SDL_HAT_RIGHTDOWN:
      return 13500;
    case SDL_HAT_DOWN:
      return 18000;
    case SDL_HAT_LEFTDOWN:
      return 22500;
    case SDL_HAT_LEFT:
      return 27000;
    case SDL_HAT_LEFTUP:
      return 31500;
    default:
      return -1;  // centred, or opposite directions at once
  }
}

// Turns the direction pad into SDL hat bits so that `HatAngle` serves both kinds of pad. Up and
// down held together match none of its cases and read as centred.
uint8_t DpadBits(const PadSlot& s) {
  uint8_t bits = 0;
  if (s.controller_buttons[SDL_CONTROLLER_BUTTON_DPAD_UP]) bits |= SDL_HAT_UP;
  if (s.controller_buttons[SDL_CONTROLLER_BUTTON_DPAD_DOWN]) bits |= SDL_HAT_DOWN;
  if (s.controller_buttons[SDL_CONTROLLER_BUTTON_DPAD_LEFT]) bits |= SDL_HAT_LEFT;
  if (s.controller_buttons[SDL_CONTROLLER_BUTTON_DPAD_RIGHT]) bits |= SDL_HAT_RIGHT;
  return bits;
}

// Negated as an int because -32768 has no positive partner in 16 bits; it becomes 32767.
int16_t InvertAxis(int16_t v) {
  return static_cast<int16_t>(std::clamp(-static_cast<int>(v), -32768, 32767));
}

// Maps 0..32767 to 0..255, rounding to nearest: 16384 gives (16384 * 255 + 16383) / 32767 = 128.
// Negative values count as released.
uint8_t TriggerByte(int16_t raw) {
  return static_cast<uint8_t>((std::clamp(static_cast<int>(raw), 0, kRawMax) * 255 + kRawMax / 2) / kRawMax);
}

// Fills only what a mapped controller has. Rz, the sliders, the other hats and the buttons after
// the tenth keep the values the caller's cleared record came with.
void FillControllerRecord(const PadSlot& s, double dz, PadRecord* r) {
  const auto& a = s.controller_axes;
  r->x = ScaleAxis(a[SDL_CONTROLLER_AXIS_LEFTX], dz);
  r->y = ScaleAxis(a[SDL_CONTROLLER_AXIS_LEFTY], dz);
  // Both triggers share the Z axis, left pushing it up and right down.
  r->z = ScaleAxis(
      std::clamp(a[SDL_CONTROLLER_AXIS_TRIGGERLEFT] - a[SDL_CONTROLLER_AXIS_TRIGGERRIGHT], -kRawMax, kRawMax),
      dz);
  r->rx = ScaleAxis(a[SDL_CONTROLLER_AXIS_RIGHTX], dz);
  r->ry = ScaleAxis(a[SDL_CONTROLLER_AXIS_RIGHTY], dz);
  r->pov[0] = HatAngle(DpadBits(s));
  // The direction pad and the Guide button are not in this order, so they never show up among the
  // numbered buttons.
  for (size_t i = 0; i < std::size(kControllerButtonOrder); ++i) {
    r->buttons[i] = s.controller_buttons[kControllerButtonOrder[i]] ? 128 : 0;
  }
}

void FillJoystickRecord(const PadSlot& s, double dz, PadRecord* r) {
  // Pointers into the record, so that SDL's axis number picks the field directly.
  int32_t* axes[kJoystickAxes] = {&r->x, &r->y, &r->z, &r->rx, &r->ry, &r->rz, &r->slider[0], &r->slider[1]};
  for (int i = 0; i < kJoystickAxes; ++i) *axes[i] = ScaleAxis(s.axes[static_cast<size_t>(i)], dz);
  for (int i = 0; i < kJoystickHats; ++i) r->pov[i] = HatAngle(s.hats[static_cast<size_t>(i)]);
  for (int i = 0; i < kRecordButtons; ++i) r->buttons[i] = s.buttons[static_cast<size_t>(i)] ? 128 : 0;
}

// Takes a device index, which is valid only at the moment of the event; from here on the pad is
// known by its instance id.
void OpenDevice(int device_index) {
  SDL_JoystickID instance = SDL_JoystickGetDeviceInstanceID(device_index);
  // A device that already has a slot is skipped, so a repeated announcement cannot fill a second
  // one.
  if (instance < 0 || SlotByInstance(instance)) return;
  auto& slots = Pads().slots;
  auto free_slot = std::find_if(slots.begin(), slots.end(), [](const PadSlot& s) { return !s.connected; });
  if (free_slot == slots.end()) return;  // only four pads are read
  // Built aside and stored only once the device is open, so a failed open leaves the slot free.
  PadSlot s;
  if (SDL_IsGameController(device_index)) {
    s.game_controller = SDL_GameControllerOpen(device_index);
    if (s.game_controller) s.joystick = SDL_GameControllerGetJoystick(s.game_controller);
    s.controller = s.game_controller != nullptr;
  }
  // Reached by plain joysticks, and by controllers that could not be opened through their mapping;
  // these are then read raw.
  if (!s.joystick) s.joystick = SDL_JoystickOpen(device_index);
  if (!s.joystick) return;
  s.connected = true;
  s.instance = SDL_JoystickInstanceID(s.joystick);
  *free_slot = s;
}

// Empties the slot for any kind of pad, which also releases every button held on it. The SDL
// handle is closed only for a real pad while the subsystem runs.
void CloseSlot(PadSlot* s) {
  if (!s->fake && Pads().subsystem_running) {
    // Closing the controller also closes the joystick under it, so just one of the two calls may
    // be made.
    if (s->game_controller) {
      SDL_GameControllerClose(s->game_controller);
    } else if (s->joystick) {
      SDL_JoystickClose(s->joystick);
    }
  }
  *s = PadSlot{};
}

// Records a raw joystick's event. Axes, hats and buttons beyond the arrays are ignored rather than
// written past their ends.
void HandleJoystickEvent(PadSlot* s, const SDL_Event& e) {
  switch (e.type) {
    case SDL_JOYAXISMOTION:
      if (e.jaxis.axis < kJoystickAxes) s->axes[e.jaxis.axis] = e.jaxis.value;
      break;
    case SDL_JOYHATMOTION:
      if (e.jhat.hat < kJoystickHats) s->hats[e.jhat.hat] = e.jhat.value;
      break;
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP:
      if (e.jbutton.button < kRecordButtons) s->buttons[e.jbutton.button] = e.jbutton.state == SDL_PRESSED;
      break;
    default:
      break;
  }
}

// The mapped counterpart of `HandleJoystickEvent`, with SDL's own counts as the bounds of the
// arrays.
void HandleControllerEvent(PadSlot* s, const SDL_Event& e) {
  switch (e.type) {
    case SDL_CONTROLLERAXISMOTION:
      if (e.caxis.axis < SDL_CONTROLLER_AXIS_MAX) s->controller_axes[e.caxis.axis] = e.caxis.value;
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      if (e.cbutton.button < SDL_CONTROLLER_BUTTON_MAX) {
        s->controller_buttons[e.cbutton.button] = e.cbutton.state == SDL_PRESSED;
      }
      break;
    default:
      break;
  }
}

// Each event kind keeps the instance id in its own struct. Device events are absent because
// `HandlePadEvent` deals with them earlier, and an added device's `which` is an index, not an id.
SDL_JoystickID EventInstance(const SDL_Event& e) {
  switch (e.type) {
    case SDL_JOYAXISMOTION:
      return e.jaxis.which;
    case SDL_JOYHATMOTION:
      return e.jhat.which;
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP:
      return e.jbutton.which;
    case SDL_CONTROLLERAXISMOTION:
      return e.caxis.which;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      return e.cbutton.which;
    default:
      return -1;
  }
}

bool IsJoystickEvent(Uint32 type) {
  return type == SDL_JOYAXISMOTION || type == SDL_JOYHATMOTION || type == SDL_JOYBUTTONDOWN ||
         type == SDL_JOYBUTTONUP;
}

}  // namespace

// Slots do not move up when a pad goes: with pad 1 unplugged and pad 2 still there this gives 1,
// yet the pad is still read as number 2.
int PadCount() {
  internal::EnsureInputHooked();
  return static_cast<int>(
      std::count_if(Pads().slots.begin(), Pads().slots.end(), [](const PadSlot& s) { return s.connected; }));
}

int ReadPadButtons(int pad) {
  PadRecord r;
  if (ReadPadRecord(pad, &r) != 0) return 0;
  uint32_t bits = 0;
  for (int i = 0; i < kButtonBits; ++i) {
    // Button 1 is bit 4, so the tenth button is 0x10 << 9 = 0x2000. The four lowest bits stay
    // clear.
    if (r.buttons[i]) bits |= 0x10u << i;
  }
  return static_cast<int>(bits);
}

// The record is reset before the pad is looked up, so after -1 the caller holds a default record
// and not old input.
int ReadPadRecord(int pad, PadRecord* out) {
  internal::EnsureInputHooked();
  *out = PadRecord{};
  const PadSlot* s = SlotOf(pad);
  if (!s) return -1;
  // `SlotOf` has already proved the pad number to be in range.
  double dz = Pads().dead_zones[static_cast<size_t>(pad - 1)];
  if (s->controller) {
    FillControllerRecord(*s, dz, out);
  } else {
    FillJoystickRecord(*s, dz, out);
  }
  return 0;
}

// Only for mapped controllers; a raw joystick gives -1 like a missing pad. Sticks and triggers
// come without the dead zone, unlike in `ReadPadRecord`.
int ReadPadExtended(int pad, PadExtendedRecord* out) {
  internal::EnsureInputHooked();
  *out = PadExtendedRecord{};
  const PadSlot* s = SlotOf(pad);
  if (!s || !s->controller) return -1;
  for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b) {
    int index = ExtendedButtonIndex(b);
    if (index >= 0 && s->controller_buttons[static_cast<size_t>(b)]) out->buttons[index] = 1;
  }
  const auto& a = s->controller_axes;
  out->left_trigger = TriggerByte(a[SDL_CONTROLLER_AXIS_TRIGGERLEFT]);
  out->right_trigger = TriggerByte(a[SDL_CONTROLLER_AXIS_TRIGGERRIGHT]);
  // SDL counts the vertical axes downwards; the record counts them upwards.
  out->thumb_lx = a[SDL_CONTROLLER_AXIS_LEFTX];
  out->thumb_ly = InvertAxis(a[SDL_CONTROLLER_AXIS_LEFTY]);
  out->thumb_rx = a[SDL_CONTROLLER_AXIS_RIGHTX];
  out->thumb_ry = InvertAxis(a[SDL_CONTROLLER_AXIS_RIGHTY]);
  return 0;
}

void SetPadDeadZone(int pad, double zone) {
  // Written as a negation so that NaN is refused together with negative values. The pad need not
  // be connected.
  if (pad < 1 || pad > kPadCount || !(zone >= 0.0)) return;
  // At 1.0 the axes read 0 at any push.
  Pads().dead_zones[static_cast<size_t>(pad - 1)] = std::min(zone, 1.0);
}

double PadDeadZone(int pad) {
  if (pad < 1 || pad > kPadCount) return 0.0;
  return Pads().dead_zones[static_cast<size_t>(pad - 1)];
}

namespace internal {

// The one way in for pad input, from SDL as well as from the injecting functions below, so both
// change the slots by the same rules.
void HandlePadEvent(const SDL_Event& e) {
  // `which` is a device index when a pad is added but an instance id when it is removed, so the
  // two cannot share a lookup.
  if (e.type == SDL_JOYDEVICEADDED) {
    OpenDevice(e.jdevice.which);
    return;
  }
  if (e.type == SDL_JOYDEVICEREMOVED) {
    if (PadSlot* s = SlotByInstance(e.jdevice.which)) CloseSlot(s);
    return;
  }
  // Events of pads without a slot, such as a fifth one, end here.
  PadSlot* s = SlotByInstance(EventInstance(e));
  if (!s) return;
  // A game controller sends both kinds; its mapped events are the ones read.
  if (s->controller) {
    HandleControllerEvent(s, e);
  } else if (IsJoystickEvent(e.type)) {
    HandleJoystickEvent(s, e);
  }
}

// Compares the remembered state with SDL's real one: first it drops pads whose subsystem has gone,
// then it starts the subsystem when allowed. It can be called repeatedly.
void KeepPadSubsystem() {
  PadState& p = Pads();
  bool running = SDL_WasInit(SDL_INIT_GAMECONTROLLER) != 0;
  if (p.subsystem_running && !running) {
    // SDL_Quit has closed the devices already; only their slots are left.
    for (PadSlot& s : p.slots) {
      // Fake pads have nothing in SDL to lose, so they stay connected.
      if (!s.fake) s = PadSlot{};
    }
    p.subsystem_running = false;
  }
  // Headless runs read injected pads only, so a pad lying on the desk cannot
  // disturb a test.
  if (!p.subsystem_running && IsStarted() && !IsHeadless()) {
    // Pads keep reporting while the window is in the background, so no button
    // stays held whose release happened there.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    // After a failure the flag stays false, so the next call tries again.
    p.subsystem_running = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
  }
}

// Only numbered buttons count; sticks, triggers, hats and the direction pad do not.
bool AnyPadButtonHeld() {
  for (int pad = 1; pad <= kPadCount; ++pad) {
    if (ReadPadButtons(pad) != 0) return true;
  }
  return false;
}

// Connects a pad without a device. It refuses a slot in use, real or fake, so it never overwrites
// handles that still need closing.
bool ConnectFakePad(int pad, bool game_controller) {
  if (pad < 1 || pad > kPadCount) return false;
  PadSlot& s = Pads().slots[static_cast<size_t>(pad - 1)];
  if (s.connected) return false;
  s = PadSlot{};
  s.connected = true;
  s.fake = true;
  s.controller = game_controller;
  // Far below any id SDL hands out, and never -1.
  s.instance = -1000 - pad;
  return true;
}

// Works on real pads too, whose SDL device `CloseSlot` then closes. An empty slot is left as it
// is.
void DisconnectPad(int pad) {
  if (PadSlot* s = SlotOf(pad)) CloseSlot(s);
}

int PadInstance(int pad) {
  const PadSlot* s = SlotOf(pad);
  return s ? s->instance : -1;
}

bool PadIsGameController(int pad) {
  const PadSlot* s = SlotOf(pad);
  return s && s->controller;
}

namespace {

// The slot's instance id, connecting a game controller to an empty slot first.
SDL_JoystickID InstanceForInput(int pad) {
  if (pad < 1 || pad > kPadCount) return -1;
  // The default is a controller, so to inject into a raw joystick, `ConnectFakePad` has to be
  // called with false beforehand.
  if (!SlotOf(pad)) ConnectFakePad(pad, true);
  // Not null here: the number is in range and the slot was either taken or has just been filled.
  return SlotOf(pad)->instance;
}

// The event goes straight to `HandlePadEvent` and not through SDL's queue, so the new state can be
// read as soon as this returns.
void SendControllerButton(SDL_JoystickID instance, int button, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
  e.cbutton.which = instance;
  e.cbutton.button = static_cast<Uint8>(button);
  e.cbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
  HandlePadEvent(e);
}

void SendControllerAxis(SDL_JoystickID instance, int axis, int raw) {
  SDL_Event e{};
  e.type = SDL_CONTROLLERAXISMOTION;
  e.caxis.which = instance;
  e.caxis.axis = static_cast<Uint8>(axis);
  // Clamped before the cast, so 40000 becomes a full push of 32767 and does not wrap to a negative
  // value.
  e.caxis.value = static_cast<Sint16>(std::clamp(raw, -32768, 32767));
  HandlePadEvent(e);
}

uint8_t HatBitsForAngle(int angle) {
  static constexpr uint8_t kBits[] = {SDL_HAT_UP,   SDL_HAT_RIGHTUP,  SDL_HAT_RIGHT, SDL_HAT_RIGHTDOWN,
                                      SDL_HAT_DOWN, SDL_HAT_LEFTDOWN, SDL_HAT_LEFT,  SDL_HAT_LEFTUP};
  if (angle < 0) return SDL_HAT_CENTERED;
  // Rounds to the nearest of eight directions: 9000 gives 11250 / 4500 = 2, right. 35000 gives
  // 37250 / 4500 = 8, which the last remainder brings back to 0, up.
  return kBits[((angle % 36000) + 2250) / 4500 % 8];
}

}  // namespace

// Buttons count from 1 here and from 0 in SDL events. The number means a place in
// `kControllerButtonOrder` on a controller and the raw button on a joystick.
void PadButtonInput(int pad, int button, bool down) {
  SDL_JoystickID instance = InstanceForInput(pad);
  if (instance == -1 || button < 1 || button > kRecordButtons) return;
  if (SlotOf(pad)->controller) {
    // A controller has no numbered buttons past the end of the table, so higher numbers do
    // nothing.
    if (static_cast<size_t>(button) <= std::size(kControllerButtonOrder)) {
      SendControllerButton(instance, kControllerButtonOrder[button - 1], down);
    }
    return;
  }
  SDL_Event e{};
  e.type = down ? SDL_JOYBUTTONDOWN : SDL_JOYBUTTONUP;
  e.jbutton.which = instance;
  e.jbutton.button = static_cast<Uint8>(button - 1);
  e.jbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
  HandlePadEvent(e);
}

// Axes count from 0, unlike buttons and hats, in the order given at `kJoystickAxes`.
void PadAxisInput(int pad, int axis, int raw) {
  SDL_JoystickID instance = InstanceForInput(pad);
  if (instance == -1 || axis < 0 || axis >= kJoystickAxes) return;
  if (SlotOf(pad)->controller) {
    // A controller's sticks are X/Y and Rx/Ry; its Z comes from the triggers.
    static constexpr int kStickAxis[] = {SDL_CONTROLLER_AXIS_LEFTX,
                                         SDL_CONTROLLER_AXIS_LEFTY,
                                         -1,
                                         SDL_CONTROLLER_AXIS_RIGHTX,
                                         SDL_CONTROLLER_AXIS_RIGHTY,
                                         -1,
                                         -1,
                                         -1};
    // Z, Rz and the sliders have no stick behind them and are ignored; `PadTriggerInput` is what
    // moves a controller's Z.
    if (kStickAxis[axis] >= 0) SendControllerAxis(instance, kStickAxis[axis], raw);
    return;
  }
  SDL_Event e{};
  e.type = SDL_JOYAXISMOTION;
  e.jaxis.which = instance;
  e.jaxis.axis = static_cast<Uint8>(axis);
  e.jaxis.value = static_cast<Sint16>(std::clamp(raw, -32768, 32767));
  HandlePadEvent(e);
}

// Hats count from 1. The angle is in hundredths of a degree, and a negative one centres the hat.
void PadHatInput(int pad, int hat, int angle) {
  SDL_JoystickID instance = InstanceForInput(pad);
  if (instance == -1 || hat < 1 || hat > kJoystickHats) return;
  uint8_t bits = HatBitsForAngle(angle);
  if (SlotOf(pad)->controller) {
    if (hat != 1) return;  // a controller's one hat is its direction pad
    // All four directions are sent each time, so those not part of the new angle are released.
    // Turning from up to right sends up as released and right as pressed.
    SendControllerButton(instance, SDL_CONTROLLER_BUTTON_DPAD_UP, bits & SDL_HAT_UP);
    SendControllerButton(instance, SDL_CONTROLLER_BUTTON_DPAD_DOWN, bits & SDL_HAT_DOWN);
    SendControllerButton(instance, SDL_CONTROLLER_BUTTON_DPAD_LEFT, bits & SDL_HAT_LEFT);
    SendControllerButton(instance, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, bits & SDL_HAT_RIGHT);
    return;
  }
  SDL_Event e{};
  e.type = SDL_JOYHATMOTION;
  e.jhat.which = instance;
  e.jhat.hat = static_cast<Uint8>(hat - 1);
  e.jhat.value = bits;
  HandlePadEvent(e);
}

// Raw runs from 0, released, to 32767, fully pulled. Joysticks have no trigger of this kind, so
// for them the call does nothing.
void PadTriggerInput(int pad, bool right, int raw) {
  SDL_JoystickID instance = InstanceForInput(pad);
  if (instance == -1 || !SlotOf(pad)->controller) return;
  SendControllerAxis(instance, right ? SDL_CONTROLLER_AXIS_TRIGGERRIGHT : SDL_CONTROLLER_AXIS_TRIGGERLEFT,
                     raw);
}

// The button shows only in the extended record, at index 10; `ReadPadButtons` gives no sign of it.
void PadGuideInput(int pad, bool down) {
  SDL_JoystickID instance = InstanceForInput(pad);
  if (instance == -1 || !SlotOf(pad)->controller) return;
  SendControllerButton(instance, SDL_CONTROLLER_BUTTON_GUIDE, down);
}

// Empties every slot, real pads included. The dead zones are cleared separately because
// disconnecting a pad leaves them in place.
void ResetPads() {
  for (int pad = 1; pad <= kPadCount; ++pad) DisconnectPad(pad);
  Pads().dead_zones.fill(0.0);
}

}  // namespace internal
}  // namespace platform
