/*
 * Joins the given lines into one text; an empty list gives an empty text, whatever the flag.
 */
#include "support/icon_list_writer.h"

namespace testsupport {

std::string IconListFile(const std::vector<std::string>& lines, const std::string& line_end, bool last_line_end) {
  std::string out;
  for (size_t i = 0; i < lines.size(); ++i) {
    out += lines[i];
    if (i + 1 < lines.size() || last_line_end) out += line_end;
  }
  return out;
}

}  // namespace testsupport
