#pragma once
// Game_MapDrawList: the order in which the map's characters and the tile rows of
// pass 1 are drawn, rebuilt every frame. Build sorts the map events, the hero and the
// party into buckets by the screen row of their feet; Next hands the entries out one
// by one and slips each pass-1 tile row in after the last bucket of its map row, so a
// solid character is covered by the rows it stands in and below, and covers the rows
// above.

#include <array>
#include <cstdint>
#include <vector>

class Game_Character;

class Game_MapDrawList {
 public:
  static constexpr int32_t kEnd = -1;
  static constexpr int32_t kHero = -10;
  // Party member i is kFirstMember - i.
  static constexpr int32_t kFirstMember = -11;
  // Tile row r is kFirstRow - r; a row that does not exist is handed out as row -2.
  static constexpr int32_t kFirstRow = -1000;
  static constexpr int32_t kMissingRow = -2;
  // Entries at or below this are tile rows.
  static constexpr int32_t kRowEntriesFrom = -20;

  // Pixels of screen height per bucket for a tile size: 16 gives 2, 32 gives 4, 40
  // gives 5 and 48 gives 4; any other size that of 32.
  static int32_t UnitFor(int32_t tile_size);

  // Fills the three lists for this frame from the game map's events, the hero and
  // the party, and starts the iteration.
  void Build();
  // The next entry; `scroll_y` is the map's scroll in pixels as the map drawing
  // brings it onto the map's height.
  int32_t Next(int32_t scroll_y);

  // Pass-through, solid and top-pass characters; only the buckets that Next can reach
  // are kept, so a tall map costs no more than a short one.
  std::array<std::vector<std::vector<int32_t>>, 3> Lists;
  int32_t BucketIndex = 0;
  int32_t EntryIndex = 0;
  int32_t CurrentList = 0;
  int32_t Unit = 4;
  int32_t BucketOffset = 0;

 private:
  void Place(const Game_Character& character, int32_t entry, int32_t list, bool raise_negative, bool limited);
  int32_t RowEntry(int64_t bucket, int64_t scroll_y) const;

  // All buckets of a list, counted as though every one were kept.
  int64_t bucket_count_ = 0;
  // This frame's bucket count of the map's height, and the lowest character rows that
  // may still be drawn below the first.
  int64_t count_ = 1;
  int64_t extra_rows_ = 0;
};
