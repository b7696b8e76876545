#pragma once
// The integer at the start of a script's text, as the C library's atoi reads it:
// blanks, a sign and digits; 0 without digits.

#include <cstdint>
#include <string>

#include "interpreter/wrapping_arithmetic.h"

// Digits that no longer fit stop the reading; the result wraps to 32 bits.
inline int32_t LeadingInteger(const std::string& text) {
  const char* p = text.c_str();
  while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
  const bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  uint64_t value = 0;
  for (; *p >= '0' && *p <= '9' && value < (uint64_t{1} << 40); ++p) value = value * 10 + static_cast<uint64_t>(*p - '0');
  return WrapToInt32(negative ? -static_cast<int64_t>(value) : static_cast<int64_t>(value));
}
