#pragma once
// How the debug window looks: its text's lines, and its pixels drawn in software with
// the platform's own fonts.

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/debug_window.h"
#include "platform/internal/font_internal.h"
#include "platform/internal/horizontal_scroll_bar.h"

namespace platform::internal {

// The text's lines: CR LF and LF end lines, and a final line break ends the last line
// rather than starting an empty one.
std::vector<std::string_view> DebugWindowLines(std::string_view text);
// The last lines that fit the text area.
std::vector<std::string_view> DebugWindowVisibleLines(std::string_view text);

struct DebugWindowLook {
  const DebugWindowTexts& texts;
  std::string_view text;
  const HorizontalScrollBar& scroll;
  FontData* font;       // the text's and the button's; null draws no text
  FontData* hint_font;  // the key hint's
};
// The whole window, ARGB row by row.
std::vector<uint32_t> DrawDebugWindow(const DebugWindowLook& look);

}  // namespace platform::internal
