/*
 * Scans the head of a sound file's bytes for the two loop tags, testing for a tag at each 'L' and
 * reading the digits behind it. A later tag of the same kind replaces an earlier one.
 */
#include "sound/loop_tags.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string_view>

namespace {

constexpr size_t kScanWindow = 1000;
constexpr std::string_view kStartTag = "LOOPSTART=";
constexpr std::string_view kLengthTag = "LOOPLENGTH=";
constexpr int64_t kMaxValue = std::numeric_limits<int32_t>::max();

bool TagAt(const uint8_t* image, size_t size, size_t at, std::string_view tag) {
  // Needs at <= size, because the subtraction is unsigned; checking the bytes left first keeps
  // memcmp inside the image.
  return size - at >= tag.size() && std::memcmp(image + at, tag.data(), tag.size()) == 0;
}

// The digits from `at` on; a tag without digits reads as 0.
int32_t DigitsAt(const uint8_t* image, size_t size, size_t at) {
  int64_t value = 0;
  for (; at < size && image[at] >= '0' && image[at] <= '9'; ++at) {
    // Capping at every digit keeps the product far inside 64 bits, however long the run of digits
    // is.
    value = std::min(value * 10 + (image[at] - '0'), kMaxValue);
  }
  return static_cast<int32_t>(value);
}

}  // namespace

LoopTags FindLoopTags(const uint8_t* image, size_t size) {
  LoopTags tags;
  const size_t window = std::min(size, kScanWindow);
  for (size_t i = 0; i < window; ++i) {
    if (image[i] != 'L') continue;
    if (TagAt(image, size, i, kStartTag)) {
      tags.start = DigitsAt(image, size, i + kStartTag.size());
    } else if (TagAt(image, size, i, kLengthTag)) {
      tags.length = DigitsAt(image, size, i + kLengthTag.size());
    }
  }
  return tags;
}
