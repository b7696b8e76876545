#pragma once
// The text form of a panorama or fog file name, as system strings and the map list
// hold it: "\r" dropped everywhere, then up to four lines at "\n": the file name, the
// scroll speeds X and Y and the scroll-follow divisor. Without a "\n" the whole text
// is the name.

#include <cstdint>
#include <optional>
#include <string>

struct ImageTextForm {
  std::string name;
  // Absent when the text has no such line, so that the setting keeps its value.
  std::optional<int32_t> speed_x;
  std::optional<int32_t> speed_y;
  std::optional<int32_t> divisor;

  // True for a text that was empty (once "\r" was dropped).
  bool Empty() const { return name.empty() && !speed_x; }
};

// Numbers are read as the C library's atoi reads them (leading blanks, a sign, the
// digits up to the first other byte; none gives 0), held to 32 bits instead of
// overflowing. The divisor is left unclamped.
ImageTextForm ReadImageTextForm(std::string text);
