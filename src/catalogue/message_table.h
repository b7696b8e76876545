#pragma once
// The rows of the message table: every message key with its English text.

#include <span>
#include <string_view>

struct MessageRow {
  std::string_view key;  // the exact Japanese text, as UTF-8
  std::string_view english;
};

// All rows, in table order. Constant data: usable before main and after it returns.
std::span<const MessageRow> MessageRows();
