#pragma once
// Test-side writer of the message icon list "BasicData/EncodedIconList.xxxxx": one
// image file name per line, relative to "BasicData/". Plain C++, shared with the
// fuzzers and the demo game.

#include <string>
#include <vector>

namespace testsupport {

inline constexpr const char* kIconListPath = "BasicData/EncodedIconList.xxxxx";

// The lines joined by `line_end` ("\n" or "\r\n"), with one after the last line too
// unless `last_line_end` is false.
std::string IconListFile(const std::vector<std::string>& lines, const std::string& line_end = "\n",
                         bool last_line_end = true);

}  // namespace testsupport
