#include "pictures/picture_filter_list.h"

#include <utility>

namespace picture_filters {
namespace {

// Filter numbers, entry value 0.
constexpr int32_t kAbsoluteHsb = 1;
constexpr int32_t kInvert = 3;

bool IsKind(const Entry& entry, int32_t kind) { return !entry.empty() && entry[0] == kind; }

}  // namespace

void Keep(std::vector<Entry>& list, Entry entry) {
  if (!list.empty() && list.back() == entry) {
    // Setting the same colour values again changes nothing; inverting twice is none.
    if (IsKind(entry, kAbsoluteHsb)) return;
    if (IsKind(entry, kInvert)) {
      list.pop_back();
      return;
    }
  }
  list.push_back(std::move(entry));
  if (list.size() > kMaxKeptFilters) list.erase(list.begin());
}

}  // namespace picture_filters
