#include "pictures/picture_filter_list.h"

#include <utility>

namespace picture_filters {
namespace {

// Filter numbers, entry value 0, and the places of an absolute colour setting's values.
constexpr int32_t kAbsoluteHsb = 1;
constexpr int32_t kInvert = 3;
constexpr size_t kSaturation = 2, kBrightness = 3;

// The saturations at which an absolute colour setting is its own result: it keeps a
// pixel's saturation, or takes all of it.
constexpr int32_t kKeptSaturation = 0, kNoSaturation = -255;

bool IsKind(const Entry& entry, int32_t kind) { return !entry.empty() && entry[0] == kind; }

// An absolute colour setting with brightness 0 and one of those saturations leaves its
// own result as it is: with saturation 0 it keeps each pixel's largest and smallest
// channel and only sets the hue between them, with -255 it makes each pixel the grey of
// its lightness. A second pass finds the same channels and gives every pixel back.
bool RepeatChangesNothing(const Entry& entry) {
  if (!IsKind(entry, kAbsoluteHsb) || entry.size() <= kBrightness) return false;
  const int32_t saturation = entry[kSaturation];
  return entry[kBrightness] == 0 && (saturation == kKeptSaturation || saturation == kNoSaturation);
}

}  // namespace

void Keep(std::vector<Entry>& list, Entry entry) {
  if (!list.empty() && list.back() == entry) {
    // The inversion is its own inverse on every premultiplied pixel, so a pair is none.
    if (IsKind(entry, kInvert)) {
      list.pop_back();
      return;
    }
    if (RepeatChangesNothing(entry)) return;
  }
  list.push_back(std::move(entry));
  if (list.size() > kMaxKeptFilters) list.erase(list.begin());
}

}  // namespace picture_filters
