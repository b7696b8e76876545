// The key-state table, kept from key events so that injected keys work headless.

#include <array>
#include <cstdint>
#include <cstring>

#include "platform/input.h"
#include "platform/internal/desktop_window_manager.h"
#include "platform/internal/event_hub.h"
#include "platform/internal/input_devices.h"

namespace platform {
namespace {

std::array<uint8_t, kKeyCount>& Keys() {
  static std::array<uint8_t, kKeyCount> keys{};
  return keys;
}

// The SDL key each game key last went down by, to ask the desktop about it.
std::array<SDL_Keycode, kKeyCount>& SdlKeys() {
  static std::array<SDL_Keycode, kKeyCount> keys{};
  return keys;
}

// The keys the game saw held at its last frame, and those of them when the window last
// lost the keyboard (SDL lets every key go just before it says so).
std::array<uint8_t, kKeyCount>& SeenHeld() {
  static std::array<uint8_t, kKeyCount> keys{};
  return keys;
}
std::array<uint8_t, kKeyCount>& HeldAtFocusLoss() {
  static std::array<uint8_t, kKeyCount> keys{};
  return keys;
}

// Keys the game saw held when the window lost the keyboard and still down when it got
// it back: their key-downs until they go up are the desktop's auto-repeat of a press the
// game has acted on, not new presses. A window manager that frames the window anew
// takes the keyboard for a moment, and a key held through it would otherwise be pressed
// twice.
std::array<bool, kKeyCount>& HeldOn() {
  static std::array<bool, kKeyCount> held{};
  return held;
}

}  // namespace

int ReadKeyboard(uint8_t* out) {
  internal::EnsureInputHooked();
  std::memcpy(out, Keys().data(), kKeyCount);
  return 0;
}

bool IsKeyHeld(int code) {
  internal::EnsureInputHooked();
  return code >= 0 && code < kKeyCount && Keys()[code] != 0;
}

namespace internal {

void HandleKeyboardEvent(const SDL_Event& e) {
  if (e.type != SDL_KEYDOWN && e.type != SDL_KEYUP) return;
  int code = KitKeyFromSdl(e.key.keysym.scancode, e.key.keysym.sym);
  if (code == 0) return;
  const bool down = e.type == SDL_KEYDOWN;
  if (down) SdlKeys()[code] = e.key.keysym.sym;
  if (HeldOn()[code]) {
    HeldOn()[code] = down;  // held on until it goes up
    return;
  }
  ApplyKey(code, down, e.key.repeat != 0);
}

void HoldOnKeysStillDown() {
  SDL_Window* window = MainWindow();
  for (int code = 0; code < kKeyCount; ++code) {
    HeldOn()[code] = false;
    if (!HeldAtFocusLoss()[code] || Keys()[code] || SdlKeys()[code] == 0) continue;
    HeldOn()[code] = KeyDownOnServer(window, SdlKeys()[code]).value_or(false);
  }
}

void NoteKeysSeen() {
  SeenHeld() = Keys();
  // SDL let the key go already and sends no key-up when it is let go: the desktop tells.
  for (int code = 0; code < kKeyCount; ++code) {
    if (HeldOn()[code]) HeldOn()[code] = KeyDownOnServer(MainWindow(), SdlKeys()[code]).value_or(false);
  }
}

void NoteKeysAtFocusLoss() { HeldAtFocusLoss() = SeenHeld(); }

void ApplyKey(int code, bool down, bool repeat) {
  if (code <= 0 || code >= kKeyCount) return;
  Keys()[code] = down ? 1 : 0;
  if (down) TextEntryKey(code, repeat);
}

void ReleaseAllKeys() { Keys().fill(0); }

bool AnyKeyHeld() {
  for (uint8_t k : Keys()) {
    if (k) return true;
  }
  return false;
}

void ResetKeyboard() {
  ReleaseAllKeys();
  SdlKeys().fill(0);
  SeenHeld().fill(0);
  HeldAtFocusLoss().fill(0);
  HeldOn().fill(false);
}

}  // namespace internal
}  // namespace platform
