/*
 * Splits a text at its newlines and fills the form from the first four lines at most; a missing
 * line leaves its number absent.
 */
#include "map/image_text_form.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

std::vector<std::string> Lines(std::string text) {
  std::erase(text, '\r');
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  // What follows the last newline, possibly nothing, is a line too, so lines[0] exists even for an
  // empty text.
  lines.push_back(text.substr(start));
  return lines;
}

int32_t LeadingNumber(const std::string& text) {
  const long long value = std::strtoll(text.c_str(), nullptr, 10);
  return static_cast<int32_t>(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
}

}  // namespace

ImageTextForm ReadImageTextForm(std::string text) {
  const std::vector<std::string> lines = Lines(std::move(text));
  ImageTextForm form;
  form.name = lines[0];
  std::optional<int32_t>* numbers[] = {&form.speed_x, &form.speed_y, &form.divisor};
  // A line that is there but blank sets its number to 0.
  for (size_t i = 1; i < lines.size() && i <= 3; ++i) *numbers[i - 1] = LeadingNumber(lines[i]);
  return form;
}
