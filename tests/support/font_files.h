#pragma once
// Font files for tests: a TrueType font given another family name, so that a test can
// make any font name really installed (a game may ship fonts under any name).
// Plain C++, shared with the fuzzers.

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// The font with its naming table replaced by one that names only `family` (UTF-8),
// style "Regular". Empty when `ttf` is no single TrueType or OpenType font.
std::vector<uint8_t> RenamedFont(const std::vector<uint8_t>& ttf, const std::string& family);

}  // namespace testsupport
