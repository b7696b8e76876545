#pragma once
// Game_MaskScreen: the mask screen's state, with the record of fills and mask images
// since the last clear, replayed after a graphics restore.
//
// Only what the title start calls is here so far: the clear. Fills, mask images and
// the replay come with the mask screen itself.

#include <cstdint>
#include <string>
#include <vector>

class Game_MaskScreen {
 public:
  // Asks the kit to delete its mask screen and every mask image; before the kit has
  // started that does nothing.
  Game_MaskScreen();

  // Deletes the mask screen and every mask image and forgets the record.
  void Clear();

  uint8_t Created = 0;
  std::vector<int32_t> MaskHandles;
  std::vector<int32_t> Commands;
  std::vector<std::string> CommandFiles;
  uint8_t Recording = 1;
};

extern Game_MaskScreen MaskScreen;
