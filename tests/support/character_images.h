#pragma once
// Character sheets and shadow sheets drawn here as PNG files: a small figure per cell
// whose eyes show the cell's facing and whose legs show its step, so that a wrong cell
// is plain to see in a golden image.

#include <cstdint>
#include <string>

namespace test_support {

struct CharacterSheetLook {
  uint32_t body = 0xFF3060C0;
  uint32_t head = 0xFFF0C8A0;
  uint32_t hair = 0xFF603018;
};

// `columns` x 4 cells of `cell_width` x `cell_height`. With `eight_directions` the left
// half of each row faces down, left, right, up and the right half down-left,
// down-right, up-left, up-right; otherwise each row is one of the four straight
// facings. Within a facing the columns are successive steps.
std::string CharacterSheetPng(int columns, int cell_width, int cell_height, bool eight_directions,
                              const CharacterSheetLook& look = {});

// `columns` x 4 cells, each a soft dark ellipse filling its lower part.
std::string ShadowSheetPng(int columns, int cell_width, int cell_height);

}  // namespace test_support
