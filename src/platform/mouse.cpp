// Mouse and touch, kept from their events.

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "platform/input.h"
#include "platform/internal/event_hub.h"
#include "platform/internal/input_devices.h"
#include "platform/system.h"

namespace platform {
namespace {

// Keeps the pointer, buttons, wheel and touches in one shared record that events write and the
// Read functions report. HandleMouseEvent sorts SDL's events and updates the record through small
// setters, which also take input already in game-screen pixels. The readers call EnsureInputHooked
// before they look at the record. Mouse positions from the window are mapped to the game screen
// when read, but finger positions are mapped as they arrive.
struct TouchPoint {
  long long id = 0;
  int x = 0, y = 0;
};

struct MouseState {
  // A position from the window stays in window pixels and is mapped when read, so a
  // window resized since the last motion still reads right. Injected ones are in
  // game-screen pixels already.
  bool in_window_pixels = false;
  int x = 0, y = 0;
  // The kMouse bits of the buttons now held, combined with OR.
  int buttons = 0;
  // Notches added up since the last ReadMouseWheel.
  int wheel = 0;
  // Fingers now down, in the order they were first seen.
  std::vector<TouchPoint> touches;
};
MouseState& Mouse() {
  static MouseState m;
  return m;
}

// An unknown button gives 0, which changes nothing when SetMouseButton sets or clears it.
int ButtonBit(Uint8 sdl_button) {
  switch (sdl_button) {
    case SDL_BUTTON_LEFT:
      return kMouseLeft;
    case SDL_BUTTON_RIGHT:
      return kMouseRight;
    case SDL_BUTTON_MIDDLE:
      return kMouseMiddle;
    default:
      return 0;
  }
}

// The flag and the coordinates must change together, or a reader would map a position that needs
// no mapping, or miss one that does.
void SetPointerInWindow(int x, int y) {
  MouseState& m = Mouse();
  m.in_window_pixels = true;
  m.x = x;
  m.y = y;
}

// The window's size in its own pixels; headless, the size a window would have.
void WindowSize(int* w, int* h) {
  if (SDL_Window* window = internal::MainWindow()) {
    SDL_GetWindowSize(window, w, h);
    return;
  }
  *w = static_cast<int>(std::lround(ScreenWidth() * GetWindowSizeRate()));
  *h = static_cast<int>(std::lround(ScreenHeight() * GetWindowSizeRate()));
}

void HandleFinger(const SDL_TouchFingerEvent& f, internal::TouchPhase phase) {
  int ww = 0, wh = 0;
  WindowSize(&ww, &wh);
  int sx = 0, sy = 0;
  // SDL gives finger positions as fractions of the window: 0.5 across a window 640 wide is pixel
  // 320. The floor takes a position just outside the left or top edge to -1, where a plain cast
  // would pull it back to 0.
  internal::WindowToScreen(static_cast<int>(std::floor(f.x * ww)), static_cast<int>(std::floor(f.y * wh)),
                           &sx, &sy);
  internal::ApplyTouch(static_cast<long long>(f.fingerId), sx, sy, phase);
}

}  // namespace

int ReadMousePosition(int* x, int* y) {
  internal::EnsureInputHooked();
  const MouseState& m = Mouse();
  int sx = m.x, sy = m.y;
  if (m.in_window_pixels) internal::WindowToScreen(m.x, m.y, &sx, &sy);
  if (x) *x = sx;
  if (y) *y = sy;
  return 0;
}

int ReadMouseButtons() {
  internal::EnsureInputHooked();
  return Mouse().buttons;
}

// Reading empties the count: after notches of 2 and -1 the first call returns 1 and the next
// returns 0.
int ReadMouseWheel() {
  internal::EnsureInputHooked();
  int notches = Mouse().wheel;
  Mouse().wheel = 0;
  return notches;
}

int TouchCount() {
  internal::EnsureInputHooked();
  return static_cast<int>(Mouse().touches.size());
}

// The index is a place in the list and shifts down when an earlier finger lifts, so follow a
// finger by its id. A bad index returns -1 and leaves the outputs untouched.
int ReadTouch(int index, int* x, int* y, int* id) {
  internal::EnsureInputHooked();
  const auto& touches = Mouse().touches;
  if (index < 0 || static_cast<size_t>(index) >= touches.size()) return -1;
  const TouchPoint& t = touches[static_cast<size_t>(index)];
  if (x) *x = t.x;
  if (y) *y = t.y;
  if (id) *id = static_cast<int>(t.id);
  return 0;
}

namespace internal {

void HandleMouseEvent(const SDL_Event& e) {
  switch (e.type) {
    case SDL_MOUSEMOTION:
      SetPointerInWindow(e.motion.x, e.motion.y);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      // The position is taken from the button event too, so a click reads at its own place even if
      // no motion came before it.
      SetPointerInWindow(e.button.x, e.button.y);
      SetMouseButton(ButtonBit(e.button.button), e.type == SDL_MOUSEBUTTONDOWN);
      break;
    case SDL_MOUSEWHEEL:
      // A flipped wheel reports its sign reversed; negating it keeps one direction for both
      // settings.
      AddWheel(e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y);
      break;
    case SDL_FINGERDOWN:
      HandleFinger(e.tfinger, TouchPhase::kDown);
      break;
    case SDL_FINGERMOTION:
      HandleFinger(e.tfinger, TouchPhase::kMove);
      break;
    case SDL_FINGERUP:
      HandleFinger(e.tfinger, TouchPhase::kUp);
      break;
    default:
      break;
  }
}

void SetMouseScreenPosition(int x, int y) {
  MouseState& m = Mouse();
  m.in_window_pixels = false;
  m.x = x;
  m.y = y;
}

void SetMouseButton(int bit, bool down) {
  if (down) {
    Mouse().buttons |= bit;
  } else {
    Mouse().buttons &= ~bit;
  }
}

void AddWheel(int notches) {
  // Saturates: a caller that never reads must not overflow the count.
  long long sum = static_cast<long long>(Mouse().wheel) + notches;
  Mouse().wheel = static_cast<int>(std::clamp<long long>(sum, INT_MIN, INT_MAX));
}

void ReleaseAllMouseButtons() { Mouse().buttons = 0; }

// Touches are matched by id. A move for an unknown id adds it just as a down does, so a finger
// still held after ClearTouches comes back with its next motion, and an up for an unknown id does
// nothing.
void ApplyTouch(long long id, int x, int y, TouchPhase phase) {
  auto& touches = Mouse().touches;
  auto it = std::find_if(touches.begin(), touches.end(), [id](const TouchPoint& t) { return t.id == id; });
  if (phase == TouchPhase::kUp) {
    if (it != touches.end()) touches.erase(it);
    return;
  }
  if (it == touches.end()) {
    touches.push_back(TouchPoint{id, x, y});
  } else {
    it->x = x;
    it->y = y;
  }
}

void ClearTouches() { Mouse().touches.clear(); }

// Also clears in_window_pixels, so the pointer reads as 0, 0 on the game screen until the next
// event or injected position.
void ResetMouse() { Mouse() = MouseState{}; }

}  // namespace internal
}  // namespace platform
