#pragma once
// Game_MaskScreen: the mask screen's state, with the record of fills and mask images
// drawn since the last fill, which Rebuild replays after every graphics restore. The
// record is not saved with games.

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

class Game_MaskScreen {
 public:
  // The x of a fill entry; image entries never have it, as DrawMask raises every x
  // below it by one.
  static constexpr int32_t kFillMarker = -9999;
  static constexpr int32_t kLowestImageX = -9998;
  static constexpr int32_t kKindFill = -1;
  static constexpr int32_t kKindImage = 1;

  // Asks the kit to delete its mask screen and every mask image; before the kit has
  // started that does nothing.
  Game_MaskScreen();

  // While recording: kind -1 makes the record one fill with `value`; kind 1 appends a
  // mask image drawn at (x, y) in screen pixels with mode `value`; other kinds nothing.
  void RecordCommand(int32_t kind, int32_t x, int32_t y, int32_t value, const std::string& file_name);
  // Deletes every mask image; an existing mask screen is filled with 0, which becomes
  // the whole record.
  void Clear();
  // The effect command's fill: the mask screen is made first when it does not exist.
  void Fill(int32_t value);
  // Draws a mask image (a file under the data folder) at a point in game pixels, its
  // centre there when `centred` is 1; mode 0 combines by AND, 1 by OR, other modes
  // draw nothing.
  void DrawMask(int32_t x, int32_t y, int32_t mode, int32_t centred, const std::string& file_name);
  // Makes the mask screen afresh and replays the record (graphics restore).
  void Rebuild();

  int32_t Created = 0;
  // File name as the caller gave it to the kit's mask handle; -1 when it failed.
  std::map<std::string, int32_t> MaskHandles;
  // {x, y, mode} for a mask image, {-9999, -1, value} for a fill.
  std::vector<std::array<int32_t, 3>> Commands;
  // Parallel to Commands: the mask image's file name, empty for a fill.
  std::vector<std::string> CommandFiles;
  // Above 0 while commands are recorded; 0 while Rebuild replays.
  int32_t Recording = 1;

 private:
  void CreateIfMissing();
  int32_t MaskHandleFor(const std::string& file_name);
  static void DrawImage(int32_t x, int32_t y, int32_t mode, int32_t handle);
};

extern Game_MaskScreen MaskScreen;
