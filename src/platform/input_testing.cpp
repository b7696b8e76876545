/*
 * Turns each injected input into a small closure handed to QueueInput, which later calls the same
 * internal functions that hold the keyboard, mouse, touch, text and pad state. The closures hold
 * their arguments by value, since they run after the injecting call has returned. SetInputScript
 * and ResetInput are not queued: they act at once, on the caller's stack.
 */
#include "platform/input_testing.h"

#include <SDL.h>

#include "platform/internal/input_devices.h"
#include "platform/internal/kit_state.h"
#include "platform/testing.h"

namespace platform::testing {

using internal::QueueInput;

void InjectKey(int code, bool down) {
  QueueInput([=] { internal::ApplyKey(code, down); });
}

void InjectMouseMove(int x, int y) {
  QueueInput([=] { internal::SetMouseScreenPosition(x, y); });
}

void InjectMouseMoveInWindow(int wx, int wy) {
  QueueInput([=] {
    // Goes in as an SDL motion event rather than a position, so the event handler does the mapping
    // from window pixels.
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = wx;
    e.motion.y = wy;
    internal::HandleMouseEvent(e);
  });
}

void InjectMouseButton(int bit, bool down) {
  QueueInput([=] { internal::SetMouseButton(bit, down); });
}

void InjectMouseWheel(int notches) {
  QueueInput([=] { internal::AddWheel(notches); });
}

void InjectTouch(int id, int x, int y, TouchAction action) {
  internal::TouchPhase phase = action == TouchAction::kDown   ? internal::TouchPhase::kDown
                               : action == TouchAction::kMove ? internal::TouchPhase::kMove
                                                              : internal::TouchPhase::kUp;
  QueueInput([=] { internal::ApplyTouch(id, x, y, phase); });
}

void InjectText(std::string_view utf8) {
  // The view may point at text that is gone by the time the closure runs, so it takes its own
  // copy.
  QueueInput([text = std::string(utf8)] { internal::CommitText(text); });
}

void InjectComposition(std::string_view utf8) {
  // The cursor is counted in bytes: one three-byte UTF-8 character puts it at 3, not 1.
  QueueInput([text = std::string(utf8)] { internal::SetComposition(text, static_cast<int>(text.size())); });
}

void InjectPadConnect(int pad, bool game_controller) {
  QueueInput([=] {
    // Dropping the pad first lets a connected one be replaced, perhaps by the other kind.
    internal::DisconnectPad(pad);
    internal::ConnectFakePad(pad, game_controller);
  });
}

void InjectPadDisconnect(int pad) {
  QueueInput([=] { internal::DisconnectPad(pad); });
}

void InjectPadButton(int pad, int button, bool down) {
  QueueInput([=] { internal::PadButtonInput(pad, button, down); });
}

void InjectPadAxis(int pad, PadAxis axis, int raw) {
  // The enum's order is the axis number, kX 0 to kSlider2 7, so reordering it would move inputs to
  // other axes.
  QueueInput([=] { internal::PadAxisInput(pad, static_cast<int>(axis), raw); });
}

void InjectPadHat(int pad, int hat, int angle) {
  QueueInput([=] { internal::PadHatInput(pad, hat, angle); });
}

void InjectPadGuide(int pad, bool down) {
  QueueInput([=] { internal::PadGuideInput(pad, down); });
}

void InjectPadTrigger(int pad, bool right, int raw) {
  QueueInput([=] { internal::PadTriggerInput(pad, right, raw); });
}

void InjectFocus(bool active) {
  // Both steps share one closure, so no other injected input can fall between them.
  QueueInput([=] {
    SetWindowActive(active);
    internal::ApplyFocus(active);
  });
}

void SetInputScript(const std::string& path) {
  internal::EnsureInputHooked();
  internal::Harness().input_script_path = path;
  // Comes after the path is stored, so that the script starts over with the new one.
  internal::ResetScript();
}

void ResetInput() {
  // Injections still waiting would otherwise run later, on the freshly reset state.
  internal::ClearInputQueue();
  internal::ResetKeyboard();
  internal::ResetPads();
  internal::ResetMouse();
  internal::ResetTextEntry();
}

}  // namespace platform::testing
