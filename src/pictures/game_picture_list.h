#pragma once
// Game_PictureList: every picture of the running game, held by value and kept sorted by
// number, with a coarse index of 31 samples that lets a lookup skip most of the list.
// One live global; every save snapshot holds another.

#include <array>
#include <cstdint>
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

  // One frame of the pictures: erased records leave and unused images go. The motions,
  // effects and queued commands come with the per-frame update.
  void Update();
  // Draws the pictures of one number class; drawing comes with the picture drawing.
  void DrawLayer(int32_t /*layer*/) {}
  // Drops every cache entry of the name (any letter case) and gives the pictures that
  // show it their image again, filters included. Always true.
  bool ReloadImage(const std::string& name);
  // After a device loss (mode 0) or a screen-mode change (mode 1): the screen captures
  // from their work images, then the mask screen.
  void ReloadAll(int32_t mode);
  // Deletes the cached images whose names were given up and that no other picture shows.
  void ReleaseUnusedImages();
  // The text of a string picture or the source name of another, up to its first NUL;
  // "<<NotFound>>" when no record has this number.
  std::string SourceText(int32_t number) const;

  std::vector<Game_Picture> records;
  int32_t count = 0;
  std::array<int32_t, kCoarseIndexSize> coarseIndex{};
  int32_t lookupPosition = 0;
};

extern Game_PictureList PictureList;
