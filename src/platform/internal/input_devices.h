#pragma once
// What the input areas (keyboard, pads, mouse and touch, text entry, the harness
// glue) share. Each area keeps its own state and takes its SDL events here.

#include <SDL.h>

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace platform::internal {

// Registers the input areas with the core (event listener, frame hook, script verbs).
// Safe to call any number of times.
void EnsureInputHooked();
// Runs `action` at the start of the next message processing.
void QueueInput(std::function<void()> action);
void ClearInputQueue();
// The window gained or lost focus. Losing it lets go of every key and button,
// since their releases go to another window.
void ApplyFocus(bool active);
// Handles one ZELT_INPUT line's verb and rest; false when it is malformed.
bool RunInputScriptLine(std::string_view verb, std::string_view rest);
// The same check without touching any input.
bool CheckInputScriptLine(std::string_view verb, std::string_view rest);

// ---- Keyboard ----
// The game's key code for an SDL key (scancode and layout keycode), 0 for none.
int KitKeyFromSdl(int scancode, int keycode);
void HandleKeyboardEvent(const SDL_Event& e);
// A key event as the desktop's X server sent it, ahead of SDL's own for it.
void NoteServerKeyEvent(bool press, unsigned keycode, unsigned long time);
// An injected key (the harness, an input script) goes down or up, taking effect at once.
void ApplyKey(int code, bool down);
// Every key goes up at once.
void ReleaseAllKeys();
// Whether any key is down now, whatever the game has seen of it.
bool AnyKeyHeld();
// The keys held when the window lost the keyboard.
void NoteKeysAtFocusLoss();
// The window got the keyboard back: a key the game saw held when it lost it and still
// down reads held on, with no new press, and is not pressed anew by its auto-repeat.
void HoldOnKeysStillDown();
// Tests only: answers in place of the X server whether each key, named by its X key
// code, is down (nullopt: cannot tell), in one look for all; an empty function asks the
// server again.
void SetDesktopKeyQuery(std::function<std::vector<std::optional<bool>>(const std::vector<unsigned>&)> query);

// ---- Pads ----
void HandlePadEvent(const SDL_Event& e);
// Opens the pad devices when the window runs, and forgets them once SDL has shut
// its joystick subsystem down. Called at every message processing.
void KeepPadSubsystem();
bool AnyPadButtonHeld();
// Injection: takes pad slot 1..4 for a pad that no device backs. Its events carry
// the instance id PadInstance gives. Returns false when the slot is taken.
bool ConnectFakePad(int pad, bool game_controller);
void DisconnectPad(int pad);
// The SDL joystick instance id a pad slot answers to, or -1 when it is empty.
int PadInstance(int pad);
bool PadIsGameController(int pad);
// Input as the pad's device would send it (an empty slot gets a game controller):
// button 1..32, axis 0..7 (X, Y, Z, Rx, Ry, Rz, two sliders) and trigger values in
// SDL units, hat 1..4 at an angle in hundredths of a degree or -1.
void PadButtonInput(int pad, int button, bool down);
void PadAxisInput(int pad, int axis, int raw);
void PadHatInput(int pad, int hat, int angle);
void PadTriggerInput(int pad, bool right, int raw);
void PadGuideInput(int pad, bool down);

// ---- Mouse and touch ----
void HandleMouseEvent(const SDL_Event& e);
void SetMouseScreenPosition(int x, int y);
void SetMouseButton(int bit, bool down);
void AddWheel(int notches);
void ReleaseAllMouseButtons();
enum class TouchPhase { kDown, kMove, kUp };
void ApplyTouch(long long id, int x, int y, TouchPhase phase);  // game-screen pixels
void ClearTouches();

// ---- Text entry ----
void HandleTextEvent(const SDL_Event& e);
// A key went down while a field may be active; the field edits or ends on it.
void TextEntryKey(int code, bool repeat);
// Keeps SDL's text input (and with it the input method) on only while a field is
// active, so that game keys do not end up in a composition.
void KeepTextInputState();
void CommitText(std::string_view utf8);
void SetComposition(std::string_view utf8, int cursor);

// Everything back to the state of a fresh process (tests only).
void ResetKeyboard();
void ResetPads();
void ResetMouse();
void ResetTextEntry();

}  // namespace platform::internal
