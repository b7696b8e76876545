// The input verbs of the ZELT_INPUT script. Coordinates are game-screen pixels,
// pad axes -1000..1000 and triggers 0..255 as a device would give them (before the
// dead zone).

#include <charconv>
#include <functional>
#include <string>
#include <vector>

#include "platform/input.h"
#include "platform/internal/input_devices.h"
#include "platform/testing.h"

namespace platform::internal {
namespace {

using Words = std::vector<std::string_view>;

// The words are views into s and are valid only as long as its text. Runs of blanks count as one
// separator, so " 10  20 " gives "10" and "20", and a blank line gives no words.
Words SplitWords(std::string_view s) {
  Words words;
  size_t pos = 0;
  while (pos < s.size()) {
    size_t start = s.find_first_not_of(" \t", pos);
    if (start == std::string_view::npos) break;
    size_t end = s.find_first_of(" \t", start);
    if (end == std::string_view::npos) end = s.size();
    words.push_back(s.substr(start, end - start));
    pos = end;
  }
  return words;
}

// The whole word must be a decimal number that fits an int: "-5" passes, while "", "+5" and "12px"
// fail. After a failure *out may still have changed, as "12px" leaves 12 in it.
bool ParseInt(std::string_view word, int* out) {
  auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), *out);
  return ec == std::errc() && end == word.data() + word.size();
}

// Both bounds are included. A number out of range is still stored in *out, so callers use it only
// after true.
bool ParseIntIn(std::string_view word, int low, int high, int* out) {
  return ParseInt(word, out) && *out >= low && *out <= high;
}

// "down" true, "up" false; anything else fails.
bool ParseDownUp(std::string_view word, bool* down) {
  if (word != "down" && word != "up") return false;
  *down = word == "down";
  return true;
}

// 0 stands for an unknown word, which works because no button has the value 0.
int MouseButtonBit(std::string_view word) {
  if (word == "left") return kMouseLeft;
  if (word == "right") return kMouseRight;
  if (word == "middle") return kMouseMiddle;
  return 0;
}

// Each line reader checks the whole line first and changes input only when `apply`
// is set, so that a script can be checked when it is read.
bool KeyLine(const Words& w, bool apply) {
  int code = 0;
  bool down = false;
  // Code 0 is refused, although the key table has an entry for it.
  if (w.size() != 2 || !ParseIntIn(w[0], 1, kKeyCount - 1, &code) || !ParseDownUp(w[1], &down)) return false;
  if (!apply) return true;
  ApplyKey(code, down);
  return true;
}

// "<x> <y> [left|right|middle] [down|up]": a button without down or up is a click,
// released at the next frame.
bool MouseLine(const Words& w, bool apply) {
  int x = 0, y = 0;
  // The coordinates have no range check, since the pointer may lie outside the screen.
  if (w.size() < 2 || w.size() > 4 || !ParseInt(w[0], &x) || !ParseInt(w[1], &y)) return false;
  int bit = w.size() >= 3 ? MouseButtonBit(w[2]) : 0;
  bool down = true;
  // A third word must name a button, and a fourth must be down or up. Without a fourth, down keeps
  // its true.
  if ((w.size() >= 3 && bit == 0) || (w.size() == 4 && !ParseDownUp(w[3], &down))) return false;
  if (!apply) return true;
  // The pointer moves first, so that the press happens at the new place.
  SetMouseScreenPosition(x, y);
  if (bit == 0) return true;
  SetMouseButton(bit, down);
  // OnMessages empties the queue before it runs the actions, so a release added by a running
  // action waits for the next round. The bit is captured by value because this function has
  // returned by then.
  if (w.size() == 3) QueueInput([bit] { SetMouseButton(bit, false); });
  return true;
}

bool WheelLine(const Words& w, bool apply) {
  int notches = 0;
  if (w.size() != 1 || !ParseInt(w[0], &notches)) return false;
  if (!apply) return true;
  AddWheel(notches);
  return true;
}

// The position in kNames is the axis number handed to PadAxisInput, so the order matters; -1 means
// an unknown name.
int AxisIndex(std::string_view name) {
  static constexpr std::string_view kNames[] = {"x", "y", "z", "rx", "ry", "rz", "slider1", "slider2"};
  for (size_t i = 0; i < std::size(kNames); ++i) {
    if (kNames[i] == name) return static_cast<int>(i);
  }
  return -1;
}

// The matching branch checks its words and only builds the action, which runs at the end when
// apply is set. The size tests come first in each condition, so no missing word is read.
bool PadLine(const Words& w, bool apply) {
  int pad = 0;
  if (w.size() < 2 || !ParseIntIn(w[0], 1, kPadCount, &pad)) return false;
  std::string_view what = w[1];
  int a = 0, b = 0;
  bool down = false;
  std::function<void()> action;
  if (what == "button" && w.size() == 4 && ParseIntIn(w[2], 1, 32, &a) && ParseDownUp(w[3], &down)) {
    action = [=] { PadButtonInput(pad, a, down); };
  } else if (what == "axis" && w.size() == 4 && AxisIndex(w[2]) >= 0 && ParseIntIn(w[3], -1000, 1000, &b)) {
    // Scales to the signed 16-bit range, cut toward zero: 1000 gives 32767 and -500 gives -16383.
    action = [=, axis = AxisIndex(w[2])] { PadAxisInput(pad, axis, b * 32767 / 1000); };
  } else if (what == "hat" && w.size() == 4 && ParseIntIn(w[2], 1, 4, &a) &&
             ParseIntIn(w[3], -1, 35999, &b)) {
    // The angle is in hundredths of a degree, so 9000 is right; -1 is centred.
    action = [=] { PadHatInput(pad, a, b); };
  } else if (what == "trigger" && w.size() == 4 && (w[2] == "left" || w[2] == "right") &&
             ParseIntIn(w[3], 0, 255, &b)) {
    // 255 gives 32767 and 128 gives 16447.
    action = [=, right = w[2] == "right"] { PadTriggerInput(pad, right, b * 32767 / 255); };
  } else if (what == "connect" && w.size() <= 3) {
    if (w.size() == 3 && w[2] != "joystick" && w[2] != "controller") return false;
    // Without a third word the pad is a controller. The size test has to come first, as w[2] does
    // not exist then.
    action = [=, controller = w.size() == 2 || w[2] == "controller"] {
      // Takes away whatever held this number before the new pad is connected.
      DisconnectPad(pad);
      ConnectFakePad(pad, controller);
    };
  } else if (what == "disconnect" && w.size() == 2) {
    action = [=] { DisconnectPad(pad); };
  } else {
    return false;
  }
  if (apply) action();
  return true;
}

bool TouchLine(const Words& w, bool apply) {
  int id = 0, x = 0, y = 0;
  if (w.size() != 4 || !ParseInt(w[0], &id) || !ParseInt(w[1], &x) || !ParseInt(w[2], &y)) return false;
  // Stays unset until a branch below picks a phase; any other word returns before it is used.
  TouchPhase phase;
  if (w[3] == "down") {
    phase = TouchPhase::kDown;
  } else if (w[3] == "move") {
    phase = TouchPhase::kMove;
  } else if (w[3] == "up") {
    phase = TouchPhase::kUp;
  } else {
    return false;
  }
  if (apply) ApplyTouch(id, x, y, phase);
  return true;
}

bool FocusLine(const Words& w, bool apply) {
  if (w.size() != 1 || (w[0] != "in" && w[0] != "out")) return false;
  if (!apply) return true;
  bool active = w[0] == "in";
  // The window state changes before ApplyFocus, which on "out" releases keys, mouse buttons and
  // touches and on "in" does nothing.
  testing::SetWindowActive(active);
  ApplyFocus(active);
  return true;
}

}  // namespace

namespace {

// The shared path of running and checking, so both accept exactly the same lines. Text and compose
// are handled before the split, which would lose their spaces, and they accept any text.
bool ReadInputScriptLine(std::string_view verb, std::string_view rest, bool apply) {
  // Text is taken as it stands, spaces included.
  if (verb == "text") {
    if (apply) CommitText(rest);
    return true;
  }
  if (verb == "compose") {
    // The cursor goes to the end of the composition, counted in bytes.
    if (apply) SetComposition(rest, static_cast<int>(rest.size()));
    return true;
  }
  Words w = SplitWords(rest);
  if (verb == "key") return KeyLine(w, apply);
  if (verb == "mouse") return MouseLine(w, apply);
  if (verb == "wheel") return WheelLine(w, apply);
  if (verb == "pad") return PadLine(w, apply);
  if (verb == "touch") return TouchLine(w, apply);
  if (verb == "focus") return FocusLine(w, apply);
  return false;
}

}  // namespace

// On false nothing was changed, and the verb handler in EnsureInputHooked prints the line to
// stderr.
bool RunInputScriptLine(std::string_view verb, std::string_view rest) {
  return ReadInputScriptLine(verb, rest, true);
}

// Goes through the same tests but leaves the input state as it was.
bool CheckInputScriptLine(std::string_view verb, std::string_view rest) {
  return ReadInputScriptLine(verb, rest, false);
}

}  // namespace platform::internal
