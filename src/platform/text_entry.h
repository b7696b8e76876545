#pragma once
// One text-entry field: its text, cursor, the input method's composition and whether
// it runs, was completed or cancelled. Knows nothing of SDL; the handle functions of
// input.h drive it.

#include <string>
#include <string_view>

#include "platform/input.h"

namespace platform {

class TextEntryField {
 public:
  TextEntryField(int max_bytes, bool cancel_allowed);

  // Replaces the text, cut to the maximum length, without line breaks; the cursor
  // goes to its end.
  void SetText(std::string_view utf8);
  // Typed text: inserted at the cursor as far as whole characters fit. Control
  // characters (line breaks included) are dropped.
  void Insert(std::string_view utf8);
  // A key went down: Enter completes, Esc cancels when allowed, the rest edit.
  // Keys belong to the input method while it composes. An auto-repeat edits but
  // never ends the field: an Enter still held from the menu that opened the field
  // must not complete it.
  void Key(int code, bool repeat = false);
  void SetComposition(std::string_view utf8, int cursor_bytes);
  // Runs again (made active once more).
  void Restart() { state_ = TextEntryState::kRunning; }

  const std::string& text() const { return text_; }
  int cursor() const { return static_cast<int>(cursor_); }
  const KeyInputComposition& composition() const { return composition_; }
  TextEntryState state() const { return state_; }
  bool cancel_allowed() const { return cancel_allowed_; }
  int x = 0, y = 0;  // where the field is drawn, game-screen pixels

 private:
  size_t PreviousCharStart(size_t pos) const;
  size_t NextCharEnd(size_t pos) const;

  size_t max_bytes_;
  bool cancel_allowed_;
  std::string text_;
  size_t cursor_ = 0;
  KeyInputComposition composition_;
  TextEntryState state_ = TextEntryState::kRunning;
};

// Byte length of the UTF-8 character at `s[pos]`: 1 to 4, and 1 for a byte that
// starts no well-formed character, so a walk always moves on.
size_t Utf8CharLength(std::string_view s, size_t pos);

}  // namespace platform
