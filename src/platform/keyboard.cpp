// The key-state table, kept from key events so that injected keys work headless.

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <utility>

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

// The keys the game saw held at its last frame, those that went down since, and those
// of both when the window last lost the keyboard (SDL lets every key go just before it
// says so). A key pressed just before the loss, which the game has not seen yet, is the
// player's all the same: the press would otherwise be lost while the key stays down.
std::array<uint8_t, kKeyCount>& SeenHeld() {
  static std::array<uint8_t, kKeyCount> keys{};
  return keys;
}
std::array<uint8_t, kKeyCount>& DownSinceSeen() {
  static std::array<uint8_t, kKeyCount> keys{};
  return keys;
}
std::array<uint8_t, kKeyCount>& HeldAtFocusLoss() {
  static std::array<uint8_t, kKeyCount> keys{};
  return keys;
}

// Keys held when the window lost the keyboard and still down when it got it back: they
// read held on, with no fresh press (the game takes one it had not seen yet for its
// press). SDL let them go at the loss and takes the desktop's next auto-repeat for a new
// press, and a window manager that frames the window anew takes the keyboard for a
// moment: a key held through it (F11) would otherwise be pressed twice, or read released
// while the player still holds it. SDL sends no key-up for a key it let go unless an
// auto-repeat came since: the desktop tells when it goes up.
std::array<bool, kKeyCount>& HeldOn() {
  static std::array<bool, kKeyCount> held{};
  return held;
}

// Keys that went down by the desktop's own key events, not injected ones: only of those
// can the desktop tell that they are up.
std::array<bool, kKeyCount>& DownByDesktop() {
  static std::array<bool, kKeyCount> keys{};
  return keys;
}

// Keys that went up since the game's last frame, and those of them that went down again
// meanwhile: such a key reads up for a frame and is pressed at the next, or the game,
// seeing it held at both, would miss the press (frames come far apart on a busy machine).
std::array<uint8_t, kKeyCount>& UpSinceSeen() {
  static std::array<uint8_t, kKeyCount> keys{};
  return keys;
}
std::array<uint8_t, kKeyCount>& PressNextFrame() {
  static std::array<uint8_t, kKeyCount> keys{};
  return keys;
}

// The X server's last key-up, until its next key event: a key-down of the same key at
// the same moment is its auto-repeat, one later a new press. SDL drops the key-up of a
// key held on (it let the key go at the loss), so only this tells that the player let
// it go before pressing it again.
struct ServerKeyUp {
  unsigned keycode = 0;
  unsigned long time = 0;
};
std::optional<ServerKeyUp>& LastServerKeyUp() {
  static std::optional<ServerKeyUp> up;
  return up;
}
bool& NextDownFollowsKeyUp() {
  static bool follows = false;
  return follows;
}

std::function<std::optional<bool>(SDL_Keycode)>& DesktopKeyQuery() {
  static std::function<std::optional<bool>(SDL_Keycode)> query;
  return query;
}

// Whether the desktop shows the key down now, where it can tell.
std::optional<bool> DesktopShowsDown(int code) {
  const SDL_Keycode key = SdlKeys()[code];
  if (key == 0) return std::nullopt;
  if (DesktopKeyQuery()) return DesktopKeyQuery()(key);
  return internal::KeyDownOnServer(internal::MainWindow(), key);
}

// A key the desktop cannot tell of counts as up.
bool DownOnDesktop(int code) { return DesktopShowsDown(code).value_or(false); }

// A key the game saw held whose key-up never came while the desktop shows it up: SDL
// can miss a key-up that went elsewhere (a window manager holding the keyboard for a
// moment), and the key would stay held until the player pressed it again.
bool KeyUpLost(int code) {
  return SeenHeld()[code] && DownByDesktop()[code] && DesktopShowsDown(code) == false;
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
  if (down) {
    SdlKeys()[code] = e.key.keysym.sym;
    DownSinceSeen()[code] = 1;
    if (std::exchange(NextDownFollowsKeyUp(), false) && HeldOn()[code]) {
      HeldOn()[code] = false;
      UpSinceSeen()[code] = 1;
    }
  } else {
    UpSinceSeen()[code] = 1;
    PressNextFrame()[code] = 0;
  }
  if (down && !HeldOn()[code] && SeenHeld()[code] && UpSinceSeen()[code]) {
    Keys()[code] = 0;
    PressNextFrame()[code] = 1;
    return;
  }
  // A key held on goes down again only by its auto-repeat.
  ApplyKey(code, down, e.key.repeat != 0 || HeldOn()[code]);
  DownByDesktop()[code] = down;
  if (!down) HeldOn()[code] = false;
}

void NoteServerKeyEvent(bool press, unsigned keycode, unsigned long time) {
  const std::optional<ServerKeyUp> up = std::exchange(LastServerKeyUp(), std::nullopt);
  NextDownFollowsKeyUp() = false;
  if (!press) {
    LastServerKeyUp() = ServerKeyUp{keycode, time};
    return;
  }
  // As SDL tells an auto-repeat: its key-up and key-down come within a millisecond. The
  // server's 32-bit clock wraps.
  constexpr unsigned long kRepeatWithinMs = 2, kServerClock = 0xFFFFFFFFUL;
  NextDownFollowsKeyUp() = up && up->keycode == keycode && ((time - up->time) & kServerClock) >= kRepeatWithinMs;
}

void HoldOnKeysStillDown() {
  for (int code = 0; code < kKeyCount; ++code) {
    HeldOn()[code] = HeldAtFocusLoss()[code] && DownOnDesktop(code);
    if (HeldOn()[code]) {
      Keys()[code] = 1;
      DownByDesktop()[code] = true;
    }
  }
}

void NoteKeysSeen() {
  SeenHeld() = Keys();
  DownSinceSeen().fill(0);
  UpSinceSeen().fill(0);
  for (int code = 0; code < kKeyCount; ++code) {
    if (!std::exchange(PressNextFrame()[code], 0)) continue;
    ApplyKey(code, true);
    DownByDesktop()[code] = true;
  }
  for (int code = 0; code < kKeyCount; ++code) {
    if (HeldOn()[code] && !DownOnDesktop(code)) {
      HeldOn()[code] = false;
      Keys()[code] = 0;
    } else if (KeyUpLost(code)) {
      Keys()[code] = 0;
    }
  }
}

void NoteKeysAtFocusLoss() {
  for (int code = 0; code < kKeyCount; ++code)
    HeldAtFocusLoss()[code] = SeenHeld()[code] || DownSinceSeen()[code] ? 1 : 0;
}

void SetDesktopKeyQuery(std::function<std::optional<bool>(SDL_Keycode)> query) {
  DesktopKeyQuery() = std::move(query);
}

void ApplyKey(int code, bool down, bool repeat) {
  if (code <= 0 || code >= kKeyCount) return;
  Keys()[code] = down ? 1 : 0;
  DownByDesktop()[code] = false;
  if (down) TextEntryKey(code, repeat);
}

void ReleaseAllKeys() {
  Keys().fill(0);
  PressNextFrame().fill(0);
}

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
  DownSinceSeen().fill(0);
  HeldAtFocusLoss().fill(0);
  HeldOn().fill(false);
  DownByDesktop().fill(false);
  UpSinceSeen().fill(0);
  PressNextFrame().fill(0);
  LastServerKeyUp().reset();
  NextDownFollowsKeyUp() = false;
  DesktopKeyQuery() = nullptr;
}

}  // namespace internal
}  // namespace platform
