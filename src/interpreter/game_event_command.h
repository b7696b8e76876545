#pragma once
// Game_EventCommand: one event command.
//
// Only the values are here so far; the stored form, the move route and the pre-pass
// targets come with the interpreter itself.

#include <cstdint>
#include <string>
#include <vector>

struct Game_EventCommand {
  // The first is the command code.
  std::vector<int32_t> Ints;
  int32_t Indent = 0;
  std::vector<std::string> Strings;
};
