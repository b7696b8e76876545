#pragma once
// The conversions of finished EscapedText: the upgrade of the older two-byte form kept
// in old saves, back to written codes, backslashes for the debug text, plain text, and
// a search that does not match inside sequences. None keeps any state.

#include <cstdint>
#include <string>
#include <string_view>

// Turns the older form (0x01 and an old code byte, then the same arguments as today)
// into sequences. Only for texts of saves below format version 125: run on a text
// that is already current it corrupts it (01 02 01 reads as the old colour code).
std::string EscapedText_Upgrade(std::string text);

// Back to written codes, for texts used as file names or shown as written text:
// argument-free codes become their written form, the position, size and colour-index
// settings of length 5 are dropped, every other sequence stays as it is.
std::string EscapedText_ToSource(std::string_view text);

// Every backslash sequence becomes "\"; all else stays.
std::string EscapedText_RestoreBackslashes(std::string_view text);

// Text without codes: a ruby keeps its base, images and other codes disappear.
std::string EscapedText_ToPlain(std::string_view text);

// The first position at or after `start` where `pattern` occurs, or -1. Patterns of one
// to three bytes never match inside a sequence unless they begin with the escape byte.
int32_t EscapedText_Find(std::string_view text, std::string_view pattern, int32_t start);
