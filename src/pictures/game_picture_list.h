#pragma once
// Game_PictureList: the numbered pictures that event commands show, one live list,
// kept sorted by number; Game_PictureImageCache: the images they show.
//
// Only what the runtime shell calls is here so far: the lists, their clear, the
// per-frame update and layer drawing (nothing to do while no picture exists) and the
// image reloads, which renew the screen captures and the mask screen. The pictures
// themselves come with the picture subsystem.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct Game_Picture {
  int32_t Number = 0;
};

struct Game_PictureImageCache {
  std::vector<std::string> Names;
  std::vector<int32_t> Handles;
  std::vector<std::vector<int32_t>> DivisionHandles;
  std::vector<int32_t> Users;
  std::vector<int32_t> Widths;
  std::vector<int32_t> Heights;
  std::vector<int32_t> DivisionsX;
  std::vector<int32_t> DivisionsY;
  std::vector<int32_t> Flags;
  std::map<std::string, int32_t> IndexByName;
  std::map<int32_t, int32_t> IndexByHandle;
  std::map<std::string, int32_t> PictureBySource;

  // Deletes every cached image and empties the lists.
  void Release();
};

extern Game_PictureImageCache PictureImageCache;

class Game_PictureList {
 public:
  static constexpr int kCoarseIndexSize = 100;

  Game_PictureList() = default;
  Game_PictureList(Game_PictureList&&) = default;
  Game_PictureList& operator=(Game_PictureList&&) = default;

  // Destroys every record; with `release` set, also every cached picture image.
  void Clear(bool release);
  // One frame of every picture, then erased pictures and unused images go.
  void Update() {}
  // Draws the pictures of one number class: 0 the numbers below 100,000, 1 the rest.
  void DrawLayer(int32_t /*number_class*/) {}
  // Drops that image from the picture image cache and makes the pictures showing it
  // again.
  void ReloadImage(const std::string& /*image_name*/) {}
  // After a device loss (mode 0) or a screen-mode change (mode 1): every picture's
  // image, the screen captures from their work images, and last the mask screen.
  void ReloadAll(int32_t mode);

  std::vector<Game_Picture> Records;
  int32_t Count = 0;
  std::vector<int32_t> CoarseIndex = std::vector<int32_t>(kCoarseIndexSize, -1);
};

extern Game_PictureList PictureList;
