#pragma once
// Text encodings of game data: UTF-8 inside the program, UTF-16 ("wide") where the
// system wants it, and the game's code page for data written by older tools.
//
// The conversions hand out their results from rings of ten per function and per
// thread, so several conversions can be nested in one expression and the download
// worker never sees the main thread overwrite its result: a result stays valid while
// the same function is called up to nine more times on the same thread.

#include <atomic>
#include <string>
#include <string_view>

// Rows of the code-page table; a row's locale name carries the code page after its
// first ".".
constexpr int kCodePageRowCount = 7;
extern const char* const kCodePageTable[kCodePageRowCount];

// The row every data file whose strings are not UTF-8 is converted with (set from
// Game.dat); 1 until the settings say otherwise.
extern std::atomic<int> CodePageIndex;

// The locale name of a row; a row outside the table converts as Japanese.
const char* CodePageLocaleName(int row);
// The locale name of the current `CodePageIndex` row.
const char* GameCodePageLocale();
// The code page named by a locale name: the number after its first "."; without one,
// the system's narrow text (UTF-8 here).
int CodePageOfLocale(std::string_view locale_name);

const std::u16string& ConvertUtf8ToWide(std::string_view utf8);
const std::string& ConvertWideToUtf8(std::u16string_view wide);
// A leading byte-order mark is dropped when the text has at least two characters.
const std::string& ConvertWideToCodePage(std::string_view locale_name, std::u16string_view wide);
// An empty text gives an empty result; *length receives the result's byte count.
const std::string& ConvertCodePageToUtf8(std::string_view text, std::string_view locale_name,
                                         int* length = nullptr);
const std::string& ConvertUtf8ToCodePage(std::string_view utf8, std::string_view locale_name);
// Like ConvertCodePageToUtf8, but the control-code sequences of message text
// (0x01, a length byte counting itself, the code and its arguments) are carried over
// byte for byte, since their arguments are not text.
const std::string& ConvertEscapedTextToUtf8(std::string_view text, std::string_view locale_name);

// Lead and continuation bytes only: overlong forms and surrogates pass. nullptr fails.
bool IsValidUtf8(const char* text);
bool IsValidUtf8(std::string_view text);
// Width in half-width cells: one per ASCII character and per half-width katakana,
// two per other multi-byte character; control bytes join the next character.
int GetDisplayWidth(std::string_view utf8);
