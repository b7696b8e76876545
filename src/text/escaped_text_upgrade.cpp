/*
 * Returns the text it was given, moved out of the by-value parameter.
 */
#include "text/escaped_text_upgrade.h"

std::string EscapedText_Upgrade(std::string text) { return text; }
