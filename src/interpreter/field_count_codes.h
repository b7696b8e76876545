#pragma once
// Count codes in a database field name: "\d[k]" stands for k plus the field number
// it is read for, so one name serves a run of numbered fields ("Item\d[1]" read for
// field 4 gives "Item5").

#include <cstdint>
#include <string>

// Replaces every "\d[k]" by the decimal k + field; a "\d" whose "[" has no closing "]"
// is deleted.
std::string ReplaceFieldCountCodes(std::string name, int32_t field);
