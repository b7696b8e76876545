/*
 * Turns the command line into options in two passes. SplitCommandLine cuts the text into tokens at
 * blanks, with no treatment of quotes, and ReadCommandLine walks them from the front, ignoring
 * those it doesn't know.
 */
#include "shell/command_line.h"

#include <algorithm>

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

}  // namespace

std::vector<std::string> SplitCommandLine(std::string_view text) {
  std::vector<std::string> tokens;
  size_t i = 0;
  while (i < text.size() && tokens.size() < static_cast<size_t>(kCommandLineMaxTokens)) {
    while (i < text.size() && IsBlank(text[i])) ++i;
    size_t start = i;
    while (i < text.size() && !IsBlank(text[i])) ++i;
    // Only blanks were left, so trailing white space adds no empty token.
    if (i == start) break;
    // A 300-byte token keeps its first 255 bytes; the other 45 are dropped, not made a second
    // token.
    tokens.emplace_back(text.substr(start, std::min(i - start, kCommandLineTokenMaxBytes)));
  }
  return tokens;
}

CommandLineOptions ReadCommandLine(const std::vector<std::string>& tokens) {
  CommandLineOptions options;
  const size_t scanned = std::min<size_t>(tokens.size(), kCommandLineScannedTokens);
  for (size_t i = 0; i < scanned && !tokens[i].empty(); ++i) {
    if (tokens[i] == "Test_Of_Main") options.test_play = true;
    if (tokens[i] == "Use_Debug_Window") options.use_debug_window = true;
    if (tokens[i] == "-f") {
      // The folder named next; "-f" as the last token names the empty folder.
      options.data_folder_name = (i + 1 < tokens.size() ? tokens[i + 1] : std::string()) + "/";
      // Steps over the folder name, so "-f Test_Of_Main" doesn't switch test play on.
      ++i;
    }
  }
  return options;
}
