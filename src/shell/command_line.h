#pragma once
// The program's own command-line tokens: test play, another data folder, the debug
// window.

#include <string>
#include <string_view>
#include <vector>

inline constexpr int kCommandLineMaxTokens = 50;
inline constexpr size_t kCommandLineTokenMaxBytes = 255;
// Only this many tokens are ever looked at.
inline constexpr int kCommandLineScannedTokens = 40;

// The text split at white space into at most 50 tokens of at most 255 bytes each.
std::vector<std::string> SplitCommandLine(std::string_view text);

struct CommandLineOptions {
  bool test_play = false;
  // "Data/" unless "-f" names another folder; always ends in "/".
  std::string data_folder_name = "Data/";
  bool use_debug_window = false;
};

// Reads the options from the first 40 tokens; matches are exact and case-sensitive.
CommandLineOptions ReadCommandLine(const std::vector<std::string>& tokens);
