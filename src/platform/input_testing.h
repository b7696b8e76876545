#pragma once
// Input injection for tests. Every call takes effect at the next message processing,
// in the order the calls were made, as if the devices had sent it.

#include <string>
#include <string_view>

namespace platform::testing {

void InjectKey(int code, bool down);

// Pointer position in game-screen pixels.
void InjectMouseMove(int x, int y);
// Pointer position in window pixels, mapped as the real pointer is (scaling and
// letterbox undone).
void InjectMouseMoveInWindow(int wx, int wy);
// bit: kMouseLeft, kMouseRight or kMouseMiddle.
void InjectMouseButton(int bit, bool down);
void InjectMouseWheel(int notches);

enum class TouchAction { kDown, kMove, kUp };
void InjectTouch(int id, int x, int y, TouchAction action);  // game-screen pixels

// Text committed by the keyboard or the input method.
void InjectText(std::string_view utf8);
// The input method's composition (empty ends it); its cursor stands at its end.
void InjectComposition(std::string_view utf8);

// Pads 1..4. A pad that is not connected is connected as a game controller by the
// first input sent to it.
void InjectPadConnect(int pad, bool game_controller);
void InjectPadDisconnect(int pad);
void InjectPadButton(int pad, int button, bool down);  // button 1..32
enum class PadAxis { kX, kY, kZ, kRx, kRy, kRz, kSlider1, kSlider2 };
void InjectPadAxis(int pad, PadAxis axis, int raw);   // SDL units, -32768..32767
void InjectPadHat(int pad, int hat, int angle);       // hat 1..4; hundredths of a degree, -1 centred
void InjectPadTrigger(int pad, bool right, int raw);  // SDL units, 0..32767
// A game controller's Guide button, which has no place among the numbered buttons.
void InjectPadGuide(int pad, bool down);

// The window gains or loses focus.
void InjectFocus(bool active);

// Reads the ZELT_INPUT script from `path` (empty: none) and runs it from its first
// line, as if the variable had named it when the program started.
void SetInputScript(const std::string& path);

// Releases every key and button, forgets pads, touches, text fields and queued
// injections, and puts the dead zones and the input method back to their defaults.
void ResetInput();

}  // namespace platform::testing
