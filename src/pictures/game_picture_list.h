#pragma once
// Game_PictureList: every picture of the running game, held by value and kept sorted by
// number, with a coarse index of 31 samples that lets a lookup skip most of the list.
// One live global; every save snapshot holds another.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "pictures/game_picture.h"
#include "pictures/game_picture_image_cache.h"

class Game_PictureList {
 public:
  static constexpr int kCoarseIndexSize = 31;
  // The index samples the list at count x i / 32.
  static constexpr int kCoarseIndexParts = 32;

  // Destroys every record; with `release` set, also every cached picture image.
  void Clear(bool release);
  // The position of the first record whose number is not below `number` (the record
  // count when there is none).
  int32_t FindIndex(int32_t number) const;
  // Sets `count` to the number of records and samples the coarse index again.
  void RebuildIndex();

  // One frame of the pictures: every record is updated once, in order; erased records
  // without queued commands leave, and images that no picture shows any more go.
  void Update();
  // Draws, in number order, the pictures of one number class: 0 for 0..99,999, 1 for
  // 100,000 and above, -1 for -99,999..-1, -2 for -100,000 and below; then the mask
  // is switched off.
  void DrawLayer(int32_t layer);
  // Drops every cache entry of the name (any letter case) and gives the pictures that
  // show it their image again, filters included. Always true.
  bool ReloadImage(const std::string& name);
  // After a device loss (mode 0) or a screen-mode change (mode 1): the screen captures
  // from their work images, then the mask screen.
  void ReloadAll(int32_t mode);
  // Deletes the cached images whose names were given up and that no other picture shows.
  void ReleaseUnusedImages();
  // The most records the list holds: a save file counts them in 16 bits.
  static constexpr int32_t kMaxRecords = 32767;
  // Spans above this many numbers are reported before they are shown.
  static constexpr int64_t kLargeSpan = 9999;
  // Effect kinds of ApplyRange that are no effects.
  static constexpr int32_t kApplyCopy = 15;
  static constexpr int32_t kApplyCopyAndErase = 16;
  static constexpr int32_t kApplyMaskOn = 1001;
  static constexpr int32_t kApplyMaskOff = 1002;

  // Shows every number from..to (nothing when to < from), creating the records that are
  // missing in place. A set `shape` flag shows in shape mode.
  void ShowRange(int32_t from, int32_t to, const std::string& source, int32_t divisions_x, int32_t divisions_y,
                 int32_t x, int32_t y, int32_t pattern, int32_t opacity, int32_t flags, int32_t duration,
                 int32_t zoom_x, int32_t zoom_y, int32_t angle, int32_t anchor, int32_t colour, int32_t delay,
                 bool relative, bool shape);
  void ShowFourCornerRange(int32_t from, int32_t to, const std::string& source, int32_t divisions_x,
                           int32_t divisions_y, const std::array<int32_t, 8>& corners, int32_t pattern,
                           int32_t opacity, int32_t flags, int32_t duration, int32_t zoom_x, int32_t zoom_y,
                           int32_t angle, int32_t anchor, int32_t colour, int32_t delay, bool relative);
  void ShowTextRange(int32_t from, int32_t to, const std::string& text, int32_t x, int32_t y, int32_t pattern,
                     int32_t opacity, int32_t flags, int32_t duration, int32_t zoom_x, int32_t zoom_y, int32_t angle,
                     int32_t anchor, int32_t colour, int32_t delay, bool relative);
  // An effect, a mask switch or a copy on the existing pictures of from..to; creates
  // nothing except through a copy.
  void ApplyRange(int32_t from, int32_t to, int32_t kind, int32_t p1, int32_t p2, int32_t p3, int32_t duration);
  // Runs `action` on the picture of every existing number from..to, in ascending
  // order; numbers without a picture are skipped.
  void ForEachInRange(int32_t from, int32_t to, const std::function<void(Game_Picture&)>& action);
  // Copies picture `source` onto the numbers from, from + 1, ..., from + |to - from|;
  // with `move` the source is erased first.
  void CopyRange(int32_t from, int32_t to, int32_t source, bool move);

  // Reads the picture block of a save file into the (cleared) list; `live` as for a
  // record. False, with the stream's overrun set, when the block is damaged.
  bool ReadSave(bool live);

  // The text of a string picture or the source name of another, up to its first NUL;
  // "<<NotFound>>" when no record has this number.
  std::string SourceText(int32_t number) const;

  std::vector<Game_Picture> records;
  int32_t count = 0;
  std::array<int32_t, kCoarseIndexSize> coarseIndex{};
  int32_t lookupPosition = 0;
};

extern Game_PictureList PictureList;
