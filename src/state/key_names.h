#pragma once
// Names of keyboard keys by kit key code, as scripts and the key configuration show
// them ("Z", "ESC", "Num 8", "↑"). Names that differ by language come from the
// message catalogue.

#include <string>

// At most 31 bytes; "???" for a code without a name, including codes outside 0..255.
std::string GetKeyName(int code);
