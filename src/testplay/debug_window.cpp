#include "testplay/debug_window.h"

#include <algorithm>
#include <optional>

#include "base/shell_globals.h"
#include "base/text_encoding.h"
#include "data/escaped_text_upgrade.h"
#include "platform/debug_window.h"
#include "platform/fonts.h"
#include "platform/system.h"
#include "testplay/debug_log.h"

namespace {

constexpr const char* kReplacementMark = "\xEF\xBF\xBD";  // U+FFFD

// Set while the save button's work (and the report it waits on) runs: a second press
// meanwhile would save again inside the first and stack another report.
bool saving = false;

// The dialog's own texts, the same in every language.
platform::DebugWindowTexts WindowTexts() { return {"デバッグウィンドウ", " F3:デバッグウィンドウ切換", "ログ保存"}; }

// The first character start at or after `cut`. Characters are walked from the line
// start before the cut: a line break is never part of a two-byte character.
size_t CharacterStartFrom(std::string_view text, size_t cut, int code_page) {
  const size_t line_break = cut == 0 ? std::string_view::npos : text.rfind('\n', cut - 1);
  size_t pos = line_break == std::string_view::npos ? 0 : line_break + 1;
  while (pos < cut) pos += static_cast<size_t>(std::max(1, platform::GetCharBytes(code_page, text, pos)));
  return pos;
}

// The right edge of the monitor recorded at start. A display chosen by number records
// none; the window then keeps to the display the game window is on.
std::optional<int> MonitorRightEdge() {
  const bool recorded =
      MonitorRect.left != 0 || MonitorRect.top != 0 || MonitorRect.right != 0 || MonitorRect.bottom != 0;
  return recorded ? std::optional<int>(MonitorRect.right) : std::nullopt;
}

}  // namespace

void CreateDebugWindow() {
  platform::SetDebugWindowSaveCallback(OnDebugWindowSaveButton);
  platform::SetDebugWindowCloseCallback(OnDebugWindowCloseBox);
  // The platform places it beside the game window and leaves the keyboard with the
  // game; an open window stays as it is.
  platform::OpenDebugWindow(WindowTexts(), MonitorRightEdge());
  DebugText.clear();
  DebugTextChanged = true;
  DebugWindowOpen = 1;
}

void DestroyDebugWindow() {
  DebugWindowOpen = 0;
  platform::CloseDebugWindow();
}

void OnDebugWindowCloseBox() {
  // The platform has closed the window already.
  DebugWindowOpen = 0;
}

void OnDebugWindowSaveButton() {
  if (saving) return;
  saving = true;
  // The desktop's text viewer takes the focus; the game keeps running meanwhile.
  platform::SetRunWhileInactive(true);
  SaveDebugLog();
  platform::SetRunWhileInactive(KeepRunningInactive != 0);
  saving = false;
}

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
