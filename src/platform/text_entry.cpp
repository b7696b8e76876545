/*
 * Edits one line of UTF-8 text as typed text, key codes and input-method updates arrive. Limits
 * and positions count bytes, but text is cut, erased and stepped over by whole characters, with
 * Utf8CharLength as the shared measure. Insert and Key act only while the field runs, and Key also
 * needs an empty composition; once completed or cancelled, the field ignores both until Restart.
 */
#include "platform/text_entry.h"

#include <algorithm>

namespace platform {
namespace {

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

}  // namespace

size_t Utf8CharLength(std::string_view s, size_t pos) {
  unsigned char lead = static_cast<unsigned char>(s[pos]);
  // The top bits of the lead byte give the length: 0xE3 >> 4 is 0xE, so n is 3. A continuation
  // byte such as 0x81 matches no pattern and counts as 1.
  size_t n = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
  // A sequence cut off by the end of the string counts as single bytes, which also keeps the reads
  // below within s.
  if (pos + n > s.size()) return 1;
  for (size_t i = 1; i < n; ++i) {
    if (!IsContinuation(static_cast<unsigned char>(s[pos + i]))) return 1;
  }
  return n;
}

TextEntryField::TextEntryField(int max_bytes, bool cancel_allowed)
    : max_bytes_(static_cast<size_t>(std::max(max_bytes, 1))), cancel_allowed_(cancel_allowed) {}

void TextEntryField::SetText(std::string_view utf8) {
  text_.clear();
  cursor_ = 0;
  for (size_t pos = 0; pos < utf8.size();) {
    size_t n = Utf8CharLength(utf8, pos);
    // With a limit of 4 bytes, two 3-byte characters leave only the first, since 3 + 3 is over 4.
    if (text_.size() + n > max_bytes_) break;
    if (utf8[pos] != '\r' && utf8[pos] != '\n') text_.append(utf8.substr(pos, n));
    pos += n;
  }
  cursor_ = text_.size();
}

void TextEntryField::Insert(std::string_view utf8) {
  if (state_ != TextEntryState::kRunning) return;
  std::string accepted;
  for (size_t pos = 0; pos < utf8.size();) {
    size_t n = Utf8CharLength(utf8, pos);
    // A character that does not fit ends the insertion: what follows it would
    // otherwise slip in out of order.
    if (text_.size() + accepted.size() + n > max_bytes_) break;
    // A length of 1 also covers stray bytes from 0x80 up; those are no control characters and are
    // kept.
    if (!(n == 1 && IsControl(static_cast<unsigned char>(utf8[pos])))) accepted.append(utf8.substr(pos, n));
    pos += n;
  }
  text_.insert(cursor_, accepted);
  cursor_ += accepted.size();
  // The typed text takes the place of the composition. Were it left standing, Key would go on
  // ignoring keys.
  composition_ = KeyInputComposition{};
}

void TextEntryField::Key(int code, bool repeat) {
  if (state_ != TextEntryState::kRunning || !composition_.text.empty()) return;
  switch (code) {
    case kKeyEnter:
    case kKeyNumpadEnter:
      if (!repeat) state_ = TextEntryState::kCompleted;
      break;
    case kKeyEscape:
      if (cancel_allowed_ && !repeat) state_ = TextEntryState::kCancelled;
      break;
    case kKeyBackspace:
      if (cursor_ > 0) {
        size_t start = PreviousCharStart(cursor_);
        text_.erase(start, cursor_ - start);
        cursor_ = start;
      }
      break;
    case kKeyDelete:
      if (cursor_ < text_.size()) text_.erase(cursor_, NextCharEnd(cursor_) - cursor_);
      break;
    case kKeyLeft:
      cursor_ = PreviousCharStart(cursor_);
      break;
    case kKeyRight:
      cursor_ = NextCharEnd(cursor_);
      break;
    case kKeyHome:
      cursor_ = 0;
      break;
    case kKeyEnd:
      cursor_ = text_.size();
      break;
    default:
      break;
  }
}

void TextEntryField::SetComposition(std::string_view utf8, int cursor_bytes) {
  composition_.text = std::string(utf8);
  composition_.cursor = std::clamp(cursor_bytes, 0, static_cast<int>(composition_.text.size()));
}

// Returns the last character start before pos: with a 1-byte and then a 3-byte character, pos 4
// passes the starts 0 and 1 and returns 1.
size_t TextEntryField::PreviousCharStart(size_t pos) const {
  if (pos == 0) return 0;
  // Walk from the start so a stray continuation byte still counts as one character.
  size_t start = 0;
  for (size_t p = 0; p < pos;) {
    start = p;
    p += Utf8CharLength(text_, p);
  }
  return start;
}

size_t TextEntryField::NextCharEnd(size_t pos) const {
  if (pos >= text_.size()) return text_.size();
  return pos + Utf8CharLength(text_, pos);
}

}  // namespace platform
