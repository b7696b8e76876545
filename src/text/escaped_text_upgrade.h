#pragma once
// EscapedText_Upgrade: turns the two-byte control sequences of older saves into the
// current escape form. For now text comes back unchanged; the text subsystem
// replaces this with the full conversion.

#include <string>

std::string EscapedText_Upgrade(std::string text);
