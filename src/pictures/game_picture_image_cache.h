#pragma once
// Game_PictureImageCache: the images that pictures show, one entry per source name and
// division counts, shared by every picture that shows them. The cache owns the
// graphics; pictures hold copies of the handles. Names that pictures gave up this frame
// wait in `pendingRelease` until the frame's end, when the list releases the images no
// picture uses any more.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

struct Game_PictureImageCache {
  static constexpr int32_t kKindMovie = 1;
  static constexpr int32_t kKindLoopingMovie = 2;

  // Per entry, in the order of loading.
  std::vector<std::string> names;
  std::vector<int32_t> divisionsX;
  std::vector<int32_t> divisionsY;
  std::vector<int32_t> handles;
  std::vector<std::vector<int32_t>> divisionHandles;
  std::vector<int32_t> cellWidths;
  std::vector<int32_t> cellHeights;
  std::vector<int32_t> kinds;
  // The division counts the cells were cut with: 1 x 1 when the asked ones did not fit.
  std::vector<int32_t> usedDivisionsX;
  std::vector<int32_t> usedDivisionsY;

  std::set<std::string> pendingRelease;
  // The number of the picture that gave each name up last.
  std::map<std::string, int32_t> lastEraser;

  // The entry of exactly this name and these divisions; -1 when there is none.
  int Find(const std::string& name, int32_t divisions_x, int32_t divisions_y) const;
  int Size() const { return static_cast<int>(names.size()); }
  // Deletes the entry's graphics and takes it out of every list.
  void Remove(int index);
  // Removes every entry of exactly this name, whatever its divisions.
  void RemoveName(const std::string& name);
  // Deletes every graphic and empties the entries and the release bookkeeping.
  void Clear();
};

extern Game_PictureImageCache PictureImageCache;
