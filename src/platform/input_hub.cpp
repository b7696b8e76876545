// Ties the input areas to the core: the SDL event listener, the frame hook that
// applies injected input, the ZELT_INPUT verbs, and the wait for any input.

#include <cstdio>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/input.h"
#include "platform/internal/desktop_window_manager.h"
#include "platform/internal/event_hub.h"
#include "platform/internal/input_devices.h"
#include "platform/system.h"

namespace platform {
namespace {

constexpr const char* kScriptVerbs[] = {"key", "mouse", "wheel", "pad", "text", "compose", "touch", "focus"};

std::vector<std::function<void()>>& Queue() {
  static std::vector<std::function<void()>> queue;
  return queue;
}

// The window an event belongs to, or 0 for events of no window (pads, injected input).
Uint32 EventWindowId(const SDL_Event& e) {
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: return e.key.windowID;
    case SDL_TEXTINPUT: return e.text.windowID;
    case SDL_TEXTEDITING: return e.edit.windowID;
    case SDL_MOUSEMOTION: return e.motion.windowID;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: return e.button.windowID;
    case SDL_MOUSEWHEEL: return e.wheel.windowID;
    case SDL_WINDOWEVENT: return e.window.windowID;
    default: return 0;
  }
}

void OnEvent(const SDL_Event& e) {
  // Typing or clicking in the debug window is not game input.
  SDL_Window* main_window = internal::MainWindow();
  Uint32 id = EventWindowId(e);
  if (main_window && id != 0 && id != SDL_GetWindowID(main_window)) return;
  if (const auto key = internal::ServerKeyEventOf(main_window, e))
    internal::NoteServerKeyEvent(key->press, key->keycode, key->time);
  internal::HandleKeyboardEvent(e);
  internal::HandleMouseEvent(e);
  internal::HandlePadEvent(e);
  internal::HandleTextEvent(e);
  if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
    internal::NoteKeysAtFocusLoss();
    internal::ApplyFocus(false);
  }
  if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) internal::HoldOnKeysStillDown();
}

// At every message processing, several times a game frame: what the game has seen of
// the keyboard is decided at its input step instead (ReadKeyboard).
void OnMessages() {
  internal::KeepPadSubsystem();
  internal::KeepTextInputState();
  // Actions may queue more (a click's release): those wait for the next frame.
  std::vector<std::function<void()>> due;
  due.swap(Queue());
  for (auto& action : due) action();
}

}  // namespace

int WaitForAnyInput() {
  internal::EnsureInputHooked();
  bool released = false;
  for (;;) {
    if (ProcessMessages() != 0) return -1;
    bool held = internal::AnyKeyHeld() || internal::AnyPadButtonHeld() || ReadMouseButtons() != 0;
    if (!released) {
      released = !held;
    } else if (held) {
      return 0;
    }
    if (IsHeadless() && Queue().empty()) return 0;
    WaitMilliseconds(5);
  }
}

namespace internal {

void EnsureInputHooked() {
  static bool hooked = false;
  if (hooked) return;
  hooked = true;
  AddEventListener(OnEvent);
  AddMessageHook(OnMessages);
  for (const char* verb : kScriptVerbs) {
    std::string name = verb;
    RegisterScriptVerb(name, [name](std::string_view rest) {
      if (!RunInputScriptLine(name, rest)) {
        std::fprintf(stderr, "ZELT_INPUT: cannot read '%s %.*s'\n", name.c_str(),
                     static_cast<int>(rest.size()), rest.data());
      }
    });
  }
}

void QueueInput(std::function<void()> action) {
  EnsureInputHooked();
  Queue().push_back(std::move(action));
}

void ClearInputQueue() { Queue().clear(); }

void ApplyFocus(bool active) {
  if (active) return;
  ReleaseAllKeys();
  ReleaseAllMouseButtons();
  ClearTouches();
}

}  // namespace internal
}  // namespace platform
