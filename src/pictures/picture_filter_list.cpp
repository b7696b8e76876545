#include "pictures/picture_filter_list.h"

#include <utility>

namespace picture_filters {
namespace {

// Filter number of the inversion, entry value 0.
constexpr int32_t kInvert = 3;

bool IsKind(const Entry& entry, int32_t kind) { return !entry.empty() && entry[0] == kind; }

}  // namespace

void Keep(std::vector<Entry>& list, Entry entry) {
  // The inversion is its own inverse on every premultiplied pixel, so a pair is none.
  // No other filter is known to leave its own result alone: even an absolute colour
  // setting darkens again by its brightness, so a repeat stays in the list.
  if (!list.empty() && list.back() == entry && IsKind(entry, kInvert)) {
    list.pop_back();
    return;
  }
  list.push_back(std::move(entry));
  if (list.size() > kMaxKeptFilters) list.erase(list.begin());
}

}  // namespace picture_filters
