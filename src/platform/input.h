#pragma once
// Keyboard, pads, mouse, touch and text entry.
//
// Every device is kept from the window's events (and, in the headless harness, from
// ZELT_INPUT lines and the injection calls of input_testing.h), never from polled
// device state, so a test sees exactly what it injected. Values change only while
// ProcessMessages runs.

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// ---- Keyboard --------------------------------------------------------------------
//
// Keys are numbered by the keyboard scan code the games use (Esc 1, Enter 28, left
// Shift 42, Space 57, F11 87, F12 88, keypad Enter 156, up 200, left 203, right 205,
// down 208; the Japanese keyboard's Kana 112, Ro 115, Henkan 121, Muhenkan 123,
// Yen 125, Kanji 148).

inline constexpr int kKeyCount = 256;
inline constexpr int kKeyEscape = 1;
inline constexpr int kKeyBackspace = 14;
inline constexpr int kKeyEnter = 28;
inline constexpr int kKeyLeftShift = 42;
inline constexpr int kKeySpace = 57;
inline constexpr int kKeyPrintScreen = 183;
inline constexpr int kKeyNumpadEnter = 156;
inline constexpr int kKeyHome = 199;
inline constexpr int kKeyUp = 200;
inline constexpr int kKeyLeft = 203;
inline constexpr int kKeyRight = 205;
inline constexpr int kKeyEnd = 207;
inline constexpr int kKeyDown = 208;
inline constexpr int kKeyDelete = 211;

// Fills `out` (256 bytes) with 1 for each held key, 0 otherwise. Returns 0.
int ReadKeyboard(uint8_t* out);
// The state of one key right now, read from the same table (the asynchronous key
// state). False for codes outside 0..255.
bool IsKeyHeld(int code);

// ---- Pads ------------------------------------------------------------------------
//
// Pads are numbered 1..4, in the order the devices were connected.

inline constexpr int kPadCount = 4;

// Number of connected pads (0..4).
int PadCount();

// Button bits of a pad: button n (1..28) gives 0x10 << (n - 1). 0 for a missing pad.
int ReadPadButtons(int pad);

// The joystick record. Axes -1000..1000 (negative left and up) after the dead zone;
// hats in hundredths of a degree clockwise from up, -1 when centred.
struct PadRecord {
  int32_t x = 0, y = 0, z = 0;
  int32_t rx = 0, ry = 0, rz = 0;
  int32_t slider[2] = {0, 0};
  int32_t pov[4] = {-1, -1, -1, -1};
  uint8_t buttons[32] = {};  // 128 while held, else 0
};
static_assert(sizeof(PadRecord) == 80);
// 0, or -1 for a missing pad (the record then reads as released and centred).
int ReadPadRecord(int pad, PadRecord* out);

// The extended record of a game controller. Button bytes (1 while held) by index:
// 0 up, 1 down, 2 left, 3 right, 4 start, 5 back, 6 left stick, 7 right stick,
// 8 left shoulder, 9 right shoulder, 10 guide, 12 A, 13 B, 14 X, 15 Y.
// Thumbs -32768..32767, positive right and up.
struct PadExtendedRecord {
  uint8_t buttons[16] = {};
  uint8_t left_trigger = 0, right_trigger = 0;  // 0..255
  int16_t thumb_lx = 0, thumb_ly = 0, thumb_rx = 0, thumb_ry = 0;
};
static_assert(sizeof(PadExtendedRecord) == 26);
// 0; -1 and a cleared record when the pad is missing or not a game controller.
int ReadPadExtended(int pad, PadExtendedRecord* out);

// Dead zone of a pad's axes as a fraction of the range (0..1): readings inside it are
// 0 and the rest of the range is stretched back to 1000. Ignored for other pads.
void SetPadDeadZone(int pad, double zone);
double PadDeadZone(int pad);

// ---- Mouse and touch -------------------------------------------------------------

inline constexpr int kMouseLeft = 1;
inline constexpr int kMouseRight = 2;
inline constexpr int kMouseMiddle = 4;

// Pointer position in game-screen pixels, the window's scaling and letterbox undone.
// Not clamped: it lies outside the screen when the pointer does. Returns 0.
int ReadMousePosition(int* x, int* y);
// Held buttons: kMouseLeft | kMouseRight | kMouseMiddle.
int ReadMouseButtons();
// Wheel notches since the last call (positive away from the player); the count
// starts again from 0.
int ReadMouseWheel();

// Touch points in the order they touched down.
int TouchCount();
// Position in game-screen pixels and the point's identifier. 0, or -1 when there is
// no such point (outputs untouched).
int ReadTouch(int index, int* x, int* y, int* id);

// ---- Waiting ---------------------------------------------------------------------

// Waits until no key, pad button or mouse button is held, then until one is pressed,
// or until message processing reports the end. Returns 0 for a press, -1 for the end.
// Headless, nobody can press anything while the frames stand still, so the wait
// returns as soon as the queued input is used up.
int WaitForAnyInput();

// ---- Text entry ------------------------------------------------------------------
//
// A field takes typed text (and the input method's composition) while it is the
// active field. Enter completes it, Esc cancels it when cancelling is allowed;
// Backspace, Delete, Left, Right, Home and End edit. It never takes line breaks and
// never holds more than its maximum number of bytes, cutting no UTF-8 character.

enum class TextEntryState { kRunning = 0, kCompleted = 1, kCancelled = 2 };

// Returns the field's handle (never 0), or -1 when max_bytes is below 1.
int MakeKeyInput(int max_bytes, bool cancel_allowed);
// 0, or -1 for an unknown handle. Deleting the active field leaves none active.
int DeleteKeyInput(int handle);
// Deletes every field; the exit and the restart do so before the process ends.
void DeleteAllKeyInputs();
// Makes the field active (-1: none). A field made active runs again, with its text.
int SetActiveKeyInput(int handle);
int ActiveKeyInput();  // -1 when none
// Replaces the text (cut to the maximum length) and puts the cursor at its end.
int SetKeyInputString(int handle, std::string_view utf8);
// The entered text (empty for an unknown handle).
std::string GetKeyInputString(int handle);
// 0 running, 1 completed by Enter, 2 cancelled by Esc, -1 unknown handle.
int CheckKeyInput(int handle);
// Cursor position in bytes, -1 for an unknown handle.
int GetKeyInputCursorPosition(int handle);

// The input method's text that is being composed: shown, not yet part of the text.
struct KeyInputComposition {
  std::string text;
  int cursor = 0;  // bytes into text
};
KeyInputComposition GetKeyInputComposition(int handle);

// Where the field is drawn (game-screen pixels); the input method's candidate window
// is placed there while the field is active.
int SetKeyInputPosition(int handle, int x, int y);

// Input method on or off. While off, composition events are ignored.
void SetImeEnabled(bool on);
bool IsImeEnabled();

// Colours (0xRRGGBB) with which fields are drawn, for every field.
struct KeyInputColors {
  uint32_t text = 0xFFFFFF;
  uint32_t cursor = 0xFFFFFF;
  uint32_t composition_background = 0x000000;
  uint32_t composition_cursor = 0xFFFFFF;
  uint32_t conversion_line = 0xFFFFFF;
  uint32_t selected_candidate = 0xFFFF00;
  uint32_t ime_mode_text = 0xFFFFFF;
  uint32_t text_edge = 0x000000;
  uint32_t selected_candidate_edge = 0x000000;
  uint32_t ime_mode_text_edge = 0x000000;
  uint32_t candidate_window_edge = 0xFFFFFF;
  uint32_t candidate_window_fill = 0x000000;
  uint32_t selection_background = 0x0000FF;
  uint32_t selection_text = 0xFFFFFF;
  uint32_t selection_edge = 0x000000;
  uint32_t composition_text = 0xFFFFFF;
  uint32_t composition_edge = 0x000000;
};
void SetKeyInputColors(const KeyInputColors& colors);
const KeyInputColors& GetKeyInputColors();

}  // namespace platform
