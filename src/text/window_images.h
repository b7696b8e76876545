#pragma once
// The window images of system database type 10: item 0 the message window's waiting
// cursor, item 1 the choice skin, item 2 the choice cursor. Each item names its image
// in string field 0 and its frame count in integer field 1.

#include <cstdint>
#include <string>
#include <vector>

inline constexpr int32_t kWindowImageType = 10;
inline constexpr int32_t kMessageCursorItem = 0;
inline constexpr int32_t kChoiceSkinItem = 1;
inline constexpr int32_t kChoiceCursorItem = 2;

struct WindowImageEntry {
  std::string name;
  // At least 1.
  int32_t frames = 1;
};

// Reads an item quietly: a game without the type or item has no image there, which
// the windows treat as an image that does not load.
WindowImageEntry ReadWindowImageEntry(int32_t item);

// Loads the image quietly, divided into columns x rows cells when either is above 1
// (the whole image first in `parts`). The handle when it is positive, else -1.
int32_t LoadWindowImage(const std::string& name, int32_t columns, int32_t rows, std::vector<int32_t>* parts);
