/*
 * Replaces each "\d[k]" in a name with the sum of k and the field number; a code without a closing
 * bracket loses just its "\d".
 */
#include "interpreter/field_count_codes.h"

#include <string_view>

#include "interpreter/leading_integer.h"

namespace {

constexpr std::string_view kCodeStart = "\\d[";
constexpr size_t kBackslashD = 2;

}  // namespace

std::string ReplaceFieldCountCodes(std::string name, int32_t field) {
  size_t from = 0;
  for (;;) {
    const size_t p = name.find(kCodeStart, from);
    if (p == std::string::npos) return name;
    const size_t close = name.find(']', p);
    if (close == std::string::npos) {
      name.erase(p, kBackslashD);
      // The deletion may join a "\d" before it with the "[" after it.
      from = p >= kBackslashD ? p - kBackslashD : 0;
      continue;
    }
    const size_t digits = p + kCodeStart.size();
    const int64_t k = LeadingInteger(name.substr(digits, close - digits));
    const std::string count = std::to_string(k + field);
    name.replace(p, close - p + 1, count);
    // With field 3, "a\d[2]b" becomes "a5b", and the search goes on at "b".
    from = p + count.size();
  }
}
