// The message icons of Game_FontCache: images numbered by their file names, listed in
// "BasicData/EncodedIconList.xxxxx" or found as loose "icon???.png" and
// "icon????.png" files beside it.

#include <cctype>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/byte_fill.h"
#include "base/data_folder.h"
#include "data/graphic_cache.h"
#include "platform/file_source.h"
#include "platform/files.h"
#include "platform/graphics.h"
#include "text/game_font_cache.h"

namespace {

constexpr const char* kIconFolder = "BasicData/";
constexpr const char* kIconListFile = "EncodedIconList.xxxxx";
constexpr const char* kThreeDigitPattern = "icon???.png";
constexpr const char* kFourDigitPattern = "icon????.png";
constexpr size_t kNamePrefixLength = 4;  // "icon"
constexpr int kFirstFourDigitIcon = 1000;

struct IconCandidate {
  std::string file;  // under the data folder
  int number;
};

// The decimal number at the start of `text`, read as the C library reads one: spaces
// skipped, an optional sign, then digits; 0 when there are none.
int LeadingNumber(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int value = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) value = value * 10 + (text[i] - '0');
  return negative ? -value : value;
}

int NumberAfterPrefix(std::string_view name, size_t digits) {
  return LeadingNumber(name.substr(std::min(name.size(), kNamePrefixLength), digits));
}

// The list file: one file name per line, CRs ignored, text up to its first NUL.
bool ReadIconList(std::vector<IconCandidate>* candidates) {
  std::vector<uint8_t> bytes;
  if (!platform::CurrentFileSource().ReadWhole(DataFolder + kIconFolder + kIconListFile, &bytes)) return false;
  std::string text;
  for (uint8_t byte : bytes) {
    if (byte == 0) break;
    if (byte != '\r') text += static_cast<char>(byte);
  }
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string_view line(text.data() + start, end - start);
    // A line too short to hold the prefix has no number.
    if (line.size() >= kNamePrefixLength) {
      candidates->push_back({kIconFolder + std::string(line), NumberAfterPrefix(line, 4)});
    }
    start = end + 1;
  }
  return true;
}

// Loose files, searched by full path so that no current folder changes while the
// download worker may resolve its own paths.
void FindLooseIcons(const char* pattern, size_t digits, int lowest, std::vector<IconCandidate>* candidates) {
  platform::FindData found;
  const int search = platform::FindFirst(DataFolder + kIconFolder + pattern, &found);
  if (search < 0) return;
  do {
    if (found.is_folder) continue;
    const int number = NumberAfterPrefix(found.name, digits);
    if (number >= lowest) candidates->push_back({kIconFolder + found.name, number});
  } while (platform::FindNext(search, &found));
  platform::FindClose(search);
}

}  // namespace

void Game_FontCache::LoadIcons() {
  Clear();
  for (int32_t handle : IconHandles) {
    if (handle > 0) platform::DeleteImage(handle);
  }
  IconHandles.clear();
  FillWithByte(IconWidths, kMaxIcons, 0);
  FillWithByte(IconHeights, kMaxIcons, 0);

  std::vector<IconCandidate> candidates;
  if (!ReadIconList(&candidates)) {
    FindLooseIcons(kThreeDigitPattern, 3, 0, &candidates);
    FindLooseIcons(kFourDigitPattern, 4, kFirstFourDigitIcon, &candidates);
  }
  for (const IconCandidate& icon : candidates) {
    if (icon.number < 0 || icon.number >= kMaxIcons) continue;
    // 0 is a missing file, below 0 no image: only a handle above 0 is an icon.
    const int32_t handle = LoadDividedGraphic(1, 1, nullptr, 0, icon.file);
    if (handle <= 0) continue;
    if (IconHandles.size() <= static_cast<size_t>(icon.number)) IconHandles.resize(icon.number + 1, 0);
    // A later line for the same number replaces the image; the earlier one would
    // otherwise stay loaded with no way to reach it.
    if (IconHandles[icon.number] > 0) platform::DeleteImage(IconHandles[icon.number]);
    IconHandles[icon.number] = handle;
    platform::GetImageSize(handle, &IconWidths[icon.number], &IconHeights[icon.number]);
  }
}
