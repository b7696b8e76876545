#pragma once
// Bytes written as hexadecimal pairs ("01 06 02"), so expected sequences read as the
// stored form does.

#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>

namespace text_test {

inline std::string Bytes(std::string_view hex) {
  std::istringstream in{std::string(hex)};
  std::string out, pair;
  while (in >> pair) out += static_cast<char>(std::strtol(pair.c_str(), nullptr, 16));
  return out;
}

}  // namespace text_test
