#pragma once
// Where the debug window's parts lie, in window pixels: the text area with its
// horizontal scroll bar along the bottom, and under it one row with the key hint and
// the save button, the hint ending before the button.

#include "platform/internal/horizontal_scroll_bar.h"

namespace platform::internal::debug_window_layout {

inline constexpr int kWidth = 200;
inline constexpr int kHeight = 480;
inline constexpr int kScrollBarHeight = 14;
// The text area, scroll bar included.
inline constexpr Box kTextArea = {0, 0, kWidth, 440};
inline constexpr Box kLines = {0, 0, kWidth, kTextArea.h - kScrollBarHeight};
inline constexpr Box kScrollBar = {0, kLines.h, kWidth, kScrollBarHeight};
inline constexpr Box kSaveButton = {142, 448, 54, 26};
inline constexpr Box kHint = {0, kTextArea.h, kSaveButton.x - 4, kHeight - kTextArea.h};
inline constexpr int kMargin = 4;
inline constexpr int kLineHeight = 14;
inline constexpr int kFontSize = 12;

}  // namespace platform::internal::debug_window_layout
