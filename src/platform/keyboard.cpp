// The key-state table, kept from key events so that injected keys work headless.
//
// What the game reads is decided at its input step (ReadKeyboard), not at each message
// processing: the game processes messages several times a frame (at the frame's end and
// throughout its pacing wait), and a key let go and pressed again meanwhile must still
// reach it as a press. Each key keeps the state the game saw at its last step and the
// changes since, which the game is shown one a step: however long a frame takes, each
// press the player makes is one press to the game.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "platform/input.h"
#include "platform/internal/desktop_window_manager.h"
#include "platform/internal/event_hub.h"
#include "platform/internal/input_devices.h"

namespace platform {
namespace {

// Changes of a key not yet shown to the game are shown one a step; past this many
// (a player hammering a key through a long stall) the oldest press is dropped, so that
// the game never trails the keyboard by more than a few frames.
constexpr uint8_t kMostChangesWaiting = 8;

// X key codes run to 255.
constexpr int kServerKeyCodes = 256;

struct KeyboardState {
  // Per key: its state as the game saw it at its last step, its state now, and how
  // many changes since have yet to be shown to the game.
  std::array<uint8_t, kKeyCount> seen{};
  std::array<uint8_t, kKeyCount> now{};
  std::array<uint8_t, kKeyCount> waiting{};
  // Keys that went down since the game's last step, and the keys held when the window
  // last lost the keyboard: those the game saw held and those it had yet to see (SDL
  // lets every key go just before it says so). A key pressed just before the loss is
  // the player's all the same: the press would otherwise be lost while the key stays
  // down.
  std::array<uint8_t, kKeyCount> down_since_seen{};
  std::array<uint8_t, kKeyCount> held_at_focus_loss{};
  // Keys held when the window lost the keyboard and still down when it got it back:
  // they read held on, with no fresh press (the game takes one it had not seen yet for
  // its press). SDL let them go at the loss and takes the desktop's next auto-repeat for
  // a new press, and a window manager that frames the window anew takes the keyboard
  // for a moment: a key held through it (F11) would otherwise be pressed twice, or read
  // released while the player still holds it. SDL sends no key-up for a key it let go
  // unless an auto-repeat came since: the desktop tells when it goes up.
  std::array<bool, kKeyCount> held_on{};
  // Keys that went down by the desktop's own key events, not injected ones: only of
  // those can the desktop tell that they are up.
  std::array<bool, kKeyCount> down_by_desktop{};
  // Held keys the desktop showed up at the game's last step, with no event of theirs
  // since. The look runs ahead of the events still on their way: a key the player has
  // just let go shows up while its key-up, and an auto-repeat before it, wait to be
  // read, and that auto-repeat would press the key anew. So a key is let go only when it
  // shows up at two steps in a row with nothing of it between: the key-up on its way
  // has come by then.
  std::array<bool, kKeyCount> shown_up{};
  // The X server's last key-up of each key code, while it is the key's last event: a
  // key-down of the same key at the same moment is its auto-repeat, one later a new
  // press. SDL drops the key-up of a key held on (it let the key go at the loss), so
  // only this tells that the player let it go before pressing it again; and SDL, which
  // tells an auto-repeat by the key-down already waiting behind its key-up, takes one
  // apart on a busy machine, where the key-down comes in a moment later.
  std::array<std::optional<unsigned long>, kServerKeyCodes> server_key_up_at{};
  // Key codes whose last X server event here was a key-down: another key-down with no
  // key-up between is the auto-repeat (where SDL asks for auto-repeat without key-ups).
  // It may come after SDL's word that the keyboard went, before or after its word that it
  // is back (a window manager framing the window anew, the debug window opening), after
  // SDL let the key go: it is no new press of a key the player never let go. The look at
  // the X server as the keyboard comes back cannot tell: it runs ahead of the events
  // still on their way, and shows the key already let go.
  std::array<bool, kServerKeyCodes> server_down{};
  enum class ServerDown { kUnknown, kAutoRepeat, kAfterKeyUp };
  ServerDown next_down = ServerDown::kUnknown;
  // The X key code each key last went down by, where the X server told (0 where it did
  // not): a key it has let go since was let go by the player, not by SDL at a loss of the
  // keyboard, however recently the game saw it held.
  std::array<unsigned, kKeyCount> server_keycode{};
  unsigned next_down_keycode = 0;
  // The X key code the desktop is asked about each key by (0: it cannot be asked): the
  // one the key last went down by, kept where SDL presses the key with no key event of
  // the X server's, as it does a Shift or Ctrl held while the window gets the keyboard
  // back. SDL's names of many keys (Space, Left Shift, Keypad 6) are no X names: only
  // the key itself tells every key alike.
  std::array<unsigned, kKeyCount> asked_keycode{};
  std::function<std::vector<std::optional<bool>>(const std::vector<unsigned>&)> desktop_query;
};

KeyboardState& K() {
  static KeyboardState state;
  return state;
}

// What the game reads at its next step: the first change it has yet to see, if any.
bool Shown(int code) {
  const KeyboardState& k = K();
  return k.waiting[code] > 0 ? k.seen[code] == 0 : k.seen[code] != 0;
}

// The key goes down or up, a change the game is to see at a step of its own.
void Change(int code, bool down) {
  KeyboardState& k = K();
  if ((k.now[code] != 0) == down) return;
  k.now[code] = down ? 1 : 0;
  if (++k.waiting[code] > kMostChangesWaiting) k.waiting[code] -= 2;
}

// The key is `down` as of now, whatever came between: the game's next step reads it so.
void Settle(int code, bool down) {
  KeyboardState& k = K();
  k.now[code] = down ? 1 : 0;
  k.waiting[code] = k.now[code] != k.seen[code] ? 1 : 0;
  k.shown_up[code] = false;
}

// Whether the desktop shows each of `codes` down now, where it can tell: one look for
// all of them.
std::vector<std::optional<bool>> DesktopShowsDown(const std::vector<int>& codes) {
  KeyboardState& k = K();
  std::vector<unsigned> keycodes;
  keycodes.reserve(codes.size());
  for (int code : codes) keycodes.push_back(k.asked_keycode[code]);
  if (k.desktop_query) return k.desktop_query(keycodes);
  return internal::KeysDownOnServer(internal::MainWindow(), keycodes);
}

// Held keys whose key-up may have gone astray, let go where the desktop shows them up
// at two steps in a row (shown_up): a key held on (SDL sends no key-up for it), or one
// from the desktop the game saw held (SDL can miss a key-up that went elsewhere, a
// window manager holding the keyboard for a moment), which would stay held until the
// player pressed it again. A key held on that the desktop cannot tell of counts as up;
// any other is kept.
void LetGoKeysTheDesktopShowsUp() {
  KeyboardState& k = K();
  std::vector<int> codes;
  for (int code = 0; code < kKeyCount; ++code) {
    if (k.now[code] && k.asked_keycode[code] != 0 &&
        (k.held_on[code] || (k.seen[code] && k.down_by_desktop[code])))
      codes.push_back(code);
  }
  if (codes.empty()) return;
  const std::vector<std::optional<bool>> shown = DesktopShowsDown(codes);
  for (size_t i = 0; i < codes.size() && i < shown.size(); ++i) {
    const int code = codes[i];
    const bool up = k.held_on[code] ? !shown[i].value_or(false) : shown[i] == false;
    if (!std::exchange(k.shown_up[code], up) || !up) continue;
    k.shown_up[code] = false;
    k.held_on[code] = false;
    Change(code, false);
  }
}

}  // namespace

int ReadKeyboard(uint8_t* out) {
  internal::EnsureInputHooked();
  KeyboardState& k = K();
  LetGoKeysTheDesktopShowsUp();
  for (int code = 0; code < kKeyCount; ++code) {
    const bool shown = Shown(code);
    out[code] = shown ? 1 : 0;
    k.seen[code] = out[code];
    if (k.waiting[code] > 0) --k.waiting[code];
  }
  k.down_since_seen.fill(0);
  return 0;
}

bool IsKeyHeld(int code) {
  internal::EnsureInputHooked();
  return code >= 0 && code < kKeyCount && Shown(code);
}

namespace internal {

void HandleKeyboardEvent(const SDL_Event& e) {
  if (e.type != SDL_KEYDOWN && e.type != SDL_KEYUP) return;
  const int code = KitKeyFromSdl(e.key.keysym.scancode, e.key.keysym.sym);
  if (code == 0) return;
  KeyboardState& k = K();
  const bool down = e.type == SDL_KEYDOWN;
  k.shown_up[code] = false;
  if (down) {
    k.server_keycode[code] = std::exchange(k.next_down_keycode, 0);
    if (k.server_keycode[code] != 0) k.asked_keycode[code] = k.server_keycode[code];
    k.down_since_seen[code] = 1;
    const KeyboardState::ServerDown server = std::exchange(k.next_down, KeyboardState::ServerDown::kUnknown);
    const bool auto_repeat = server == KeyboardState::ServerDown::kAutoRepeat;
    // A key held on goes down again only by its auto-repeat, unless the X server
    // says the player let it go first.
    if (server == KeyboardState::ServerDown::kAfterKeyUp && k.held_on[code]) {
      k.held_on[code] = false;
      Change(code, false);
    }
    // The key-up SDL sent just before (the auto-repeat's, or its own as the keyboard
    // went) was no letting go, unless the game has read it already.
    if (auto_repeat && !k.now[code] && k.waiting[code] > 0) {
      k.now[code] = 1;
      --k.waiting[code];
    }
    TextEntryKey(code, e.key.repeat != 0 || k.held_on[code] || auto_repeat);
  } else {
    k.held_on[code] = false;
  }
  Change(code, down);
  k.down_by_desktop[code] = down;
}

void NoteServerKeyEvent(bool press, unsigned keycode, unsigned long time) {
  KeyboardState& k = K();
  k.next_down = KeyboardState::ServerDown::kUnknown;
  k.next_down_keycode = 0;
  if (keycode >= kServerKeyCodes) return;
  if (!press) {
    k.server_down[keycode] = false;
    k.server_key_up_at[keycode] = time;
    return;
  }
  k.next_down_keycode = keycode;
  if (std::exchange(k.server_down[keycode], true)) {
    k.next_down = KeyboardState::ServerDown::kAutoRepeat;
    return;
  }
  // As SDL tells an auto-repeat: its key-up and key-down come within a millisecond. The
  // server's 32-bit clock wraps.
  constexpr unsigned long kRepeatWithinMs = 2, kServerClock = 0xFFFFFFFFUL;
  const std::optional<unsigned long> up = std::exchange(k.server_key_up_at[keycode], std::nullopt);
  if (!up) return;
  k.next_down = ((time - *up) & kServerClock) >= kRepeatWithinMs ? KeyboardState::ServerDown::kAfterKeyUp
                                                                 : KeyboardState::ServerDown::kAutoRepeat;
}

void HoldOnKeysStillDown() {
  KeyboardState& k = K();
  std::vector<int> codes;
  for (int code = 0; code < kKeyCount; ++code) {
    k.held_on[code] = false;
    if (k.held_at_focus_loss[code] && k.asked_keycode[code] != 0) codes.push_back(code);
  }
  if (codes.empty()) return;
  const std::vector<std::optional<bool>> shown = DesktopShowsDown(codes);
  for (size_t i = 0; i < codes.size() && i < shown.size(); ++i) {
    if (!shown[i].value_or(false)) continue;
    const int code = codes[i];
    k.held_on[code] = true;
    Settle(code, true);
    k.down_by_desktop[code] = true;
  }
}

// A key the X server let go before the loss was let go by the player even where the game
// has yet to read it up: pressed again while the keyboard is away (as a window manager
// frames the window anew), it is a fresh press, not one held on.
void NoteKeysAtFocusLoss() {
  KeyboardState& k = K();
  for (int code = 0; code < kKeyCount; ++code) {
    const unsigned keycode = k.server_keycode[code];
    const bool let_go_on_server = keycode != 0 && !k.server_down[keycode];
    k.held_at_focus_loss[code] = (k.seen[code] || k.down_since_seen[code]) && !let_go_on_server ? 1 : 0;
  }
}

void SetDesktopKeyQuery(std::function<std::vector<std::optional<bool>>(const std::vector<unsigned>&)> query) {
  K().desktop_query = std::move(query);
}

// Injected keys (the harness, input scripts) take effect as they come, as they always
// have: a script's key-down and key-up in one frame is no press.
void ApplyKey(int code, bool down) {
  if (code <= 0 || code >= kKeyCount) return;
  KeyboardState& k = K();
  Settle(code, down);
  k.down_by_desktop[code] = false;
  k.held_on[code] = false;
  k.server_keycode[code] = 0;
  k.asked_keycode[code] = 0;
  if (down) TextEntryKey(code, false);
}

// The window lost the keyboard: every key goes up at once, a press the game has yet to
// see included (a key held through the loss is pressed once the window is back,
// HoldOnKeysStillDown).
void ReleaseAllKeys() {
  for (int code = 0; code < kKeyCount; ++code) Settle(code, false);
}

bool AnyKeyHeld() {
  const KeyboardState& k = K();
  return std::any_of(k.now.begin(), k.now.end(), [](uint8_t held) { return held != 0; });
}

void ResetKeyboard() { K() = KeyboardState{}; }

}  // namespace internal
}  // namespace platform
