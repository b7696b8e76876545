#pragma once
// Message boxes and the clipboard.
//
// A message box works with or without a window. Headless, it prints one line to
// stderr, is recorded for tests and answers OK.

#include <string>
#include <string_view>

namespace platform {

enum class MessageBoxButtons { kOk, kOkCancel };
enum class MessageBoxResult { kOk, kCancel };

MessageBoxResult ShowMessageBox(std::string_view caption, std::string_view text,
                                MessageBoxButtons buttons = MessageBoxButtons::kOk,
                                bool system_modal = false);

// False for empty text or when the clipboard cannot be set. Headless, an in-memory
// clipboard stands in.
bool SetClipboardText(std::string_view utf8);
std::string GetClipboardText();

}  // namespace platform
