/*
 * Looks pictures up by number in the sorted records and frees cached images that the records no
 * longer use. RebuildIndex stores the sampled numbers that let FindIndex jump close to its target,
 * and is needed again after records come or go to keep that jump short. SourceText relies on the
 * same lookup.
 */
#include "pictures/game_picture_list.h"

#include <algorithm>
#include <cstring>

#include "platform/graphics.h"

namespace {

constexpr const char* kNotFound = "<<NotFound>>";

std::string UpToNul(const std::string& text) { return text.substr(0, std::min(text.size(), std::strlen(text.c_str()))); }

}  // namespace

void Game_PictureList::Clear(bool release) {
  records.clear();
  count = 0;
  coarseIndex.fill(0);
  if (release) PictureImageCache.Clear();
}

int32_t Game_PictureList::FindIndex(int32_t number) const {
  const int64_t size = static_cast<int64_t>(records.size());
  int64_t position = 0;
  // Passing j samples allows a jump to count * j / 32: with 64 records and two samples below the
  // number, the scan starts at position 4.
  for (int j = 0; j < kCoarseIndexSize && coarseIndex[j] < number;) {
    ++j;
    position = int64_t{count} * j / kCoarseIndexParts;
  }
  position = std::clamp<int64_t>(position, 0, size);
  while (position < size && records[position].number < number) ++position;
  // An index sampled before records left could have skipped too far; step back so the
  // result stays the first record not below the number.
  while (position > 0 && records[position - 1].number >= number) --position;
  return static_cast<int32_t>(position);
}

void Game_PictureList::RebuildIndex() {
  count = static_cast<int32_t>(records.size());
  // Old samples may stay for an empty list, as a count of 0 makes every jump land on 0.
  if (count <= 0) return;
  for (int i = 1; i <= kCoarseIndexSize; ++i) {
    coarseIndex[i - 1] = records[static_cast<size_t>(int64_t{count} * i / kCoarseIndexParts)].number;
  }
}

void Game_PictureList::ReleaseUnusedImages() {
  Game_PictureImageCache& cache = PictureImageCache;
  for (const std::string& name : cache.pendingRelease) {
    const auto eraser = cache.lastEraser.find(name);
    const bool used = std::any_of(records.begin(), records.end(), [&](const Game_Picture& picture) {
      // The picture that gave the name up last doesn't count as a user, even if its record still
      // carries the name.
      if (eraser != cache.lastEraser.end() && picture.number == eraser->second) return false;
      return picture.sourceName == name;
    });
    if (!used) cache.RemoveName(name);
  }
  cache.pendingRelease.clear();
  cache.lastEraser.clear();
}

std::string Game_PictureList::SourceText(int32_t number) const {
  const size_t position = static_cast<size_t>(FindIndex(number));
  // FindIndex returns the next higher record when the number is absent, so the number must be
  // compared too.
  if (position >= records.size() || records[position].number != number) return kNotFound;
  const Game_Picture& picture = records[position];
  return UpToNul(picture.isString != 0 ? picture.textContext.sourceText : picture.sourceName);
}
