#include "testplay/debug_text.h"

#include <algorithm>

#include "data/text_encoding.h"
#include "platform/debug_window.h"
#include "platform/fonts.h"
#include "text/escaped_text_upgrade.h"

bool DebugTextChanged = false;

namespace {

constexpr const char* kReplacementMark = "\xEF\xBF\xBD";  // U+FFFD

// The first character start at or after `cut`. Characters are walked from the line
// start before the cut: a line break is never part of a two-byte character.
size_t CharacterStartFrom(std::string_view text, size_t cut, int code_page) {
  const size_t line_break = cut == 0 ? std::string_view::npos : text.rfind('\n', cut - 1);
  size_t pos = line_break == std::string_view::npos ? 0 : line_break + 1;
  while (pos < cut) pos += static_cast<size_t>(std::max(1, platform::GetCharBytes(code_page, text, pos)));
  return pos;
}

}  // namespace

std::string DebugWindowTextOf(std::string_view text) {
  const int code_page = CodePageOfLocale(GameCodePageLocale());
  const size_t cut = text.size() > kDebugTextShownBytes ? text.size() - kDebugTextShownBytes : 0;
  const size_t start = CharacterStartFrom(text, cut, code_page);
  std::string_view tail = text.substr(start);
  tail = tail.substr(0, tail.find('\0'));
  // A tail that would start inside a character shows a mark for it rather than
  // reading the rest of the text out of step.
  std::string shown = start > cut ? kReplacementMark : "";
  shown += ConvertCodePageToUtf8(EscapedText_RestoreBackslashes(tail), GameCodePageLocale());
  return shown;
}

void RefreshDebugWindow() {
  if (DebugWindowOpen == 1 && platform::IsDebugWindowOpen()) platform::SetDebugWindowText(DebugWindowTextOf(DebugText));
  DebugTextChanged = false;
}
