#pragma once
// The message catalogue: every message is written in the code as its Japanese text
// and looked up here for the current language. A key written as a literal must be a
// row of message_table.inc; a test scans src/ for them. Lookups work from any thread
// and already while the globals are built, before main.

#include <atomic>
#include <string_view>

// 0 Japanese, 1 English; any other value finds no text at all.
extern std::atomic<int> LanguageIndex;

// The key's text in the current language as UTF-8, from a ring of 30 results per
// thread (valid for that thread's next 29 lookups); "<ERROR STRING>" for a miss.
const char* Localize(std::string_view key);
// The same lookup as UTF-16; valid until the table is next refilled.
const char16_t* LocalizeW(std::string_view key);
