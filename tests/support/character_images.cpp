/*
 * Paints sheets of small cells into a zero-filled ARGB pixel buffer and hands the result to
 * PngFile. Each sheet loops over four rows of cells and wraps every cell in a Cell, which maps
 * local coordinates into the shared buffer and clips shapes at the cell's edges. Character cells
 * get a facing and a step worked out from row and column, while shadow cells all get the same
 * ellipse. Shapes overwrite rather than blend, so the order of drawing decides what stays visible.
 */
#include "support/character_images.h"

#include <algorithm>
#include <vector>

#include "support/image_files.h"

namespace test_support {

namespace {

// Keeps a reference to the sheet's pixels, so the vector must outlive the cell. Drawing clips to
// the cell, and a figure can't spill into its neighbour.
class Cell {
 public:
  Cell(std::vector<uint32_t>& pixels, int stride, int x0, int y0, int width, int height)
      : pixels_(pixels), stride_(stride), x0_(x0), y0_(y0), width_(width), height_(height) {}
  void Fill(int x, int y, int w, int h, uint32_t argb) {
    for (int j = std::max(y, 0); j < std::min(y + h, height_); ++j) {
      for (int i = std::max(x, 0); i < std::min(x + w, width_); ++i) Put(i, j, argb);
    }
  }
  // An ellipse of radii rx, ry about (cx, cy).
  void Oval(int cx, int cy, int rx, int ry, uint32_t argb) {
    for (int j = cy - ry; j <= cy + ry; ++j) {
      for (int i = cx - rx; i <= cx + rx; ++i) {
        // The divisor is at least 1, so a zero radius in a tiny cell gives a one-pixel-thick line
        // instead of a division by zero.
        const double dx = double(i - cx) / std::max(rx, 1), dy = double(j - cy) / std::max(ry, 1);
        if (dx * dx + dy * dy <= 1.0 && i >= 0 && j >= 0 && i < width_ && j < height_) Put(i, j, argb);
      }
    }
  }

 private:
  // Does no bounds check, since Fill and Oval clip first. With stride 72 and a cell at (24, 64),
  // local (5, 3) lands at index 67 * 72 + 29 = 4853.
  void Put(int i, int j, uint32_t argb) { pixels_[static_cast<size_t>((y0_ + j) * stride_ + x0_ + i)] = argb; }
  std::vector<uint32_t>& pixels_;
  int stride_, x0_, y0_, width_, height_;
};

// Keypad facing of a sheet cell.
int FacingOf(int row, int column, int columns, bool eight_directions) {
  // Both tables are indexed by row, 0 to 3. With six columns in eight directions, row 2 gives 6 in
  // columns 0 to 2 and 7 in columns 3 to 5.
  static const int straight[4] = {2, 4, 6, 8};
  static const int diagonal[4] = {1, 3, 7, 9};
  return eight_directions && column >= columns / 2 ? diagonal[row] : straight[row];
}

// Proportions come from the cell size by integer division. A 40 x 60 cell gets a head of radius 8
// about (20, 20), a body from y 28 to 48 and legs below that. The body is painted first, then
// legs, head, hair and eyes, because each may cover part of the one before.
void DrawFigure(Cell& cell, int w, int h, int facing, int step, const CharacterSheetLook& look) {
  const int cx = w / 2;
  const int head_r = std::max(w / 5, 2);
  const int head_y = h / 3;
  const int body_top = head_y + head_r;
  const int legs_top = h * 4 / 5;
  cell.Fill(cx - w / 4, body_top, w / 2, legs_top - body_top, look.body);
  // Legs: apart on odd steps, together on even ones.
  const int spread = step % 2 ? w / 8 : 0;
  const int leg_w = std::max(w / 8, 1);
  // In a 40-wide cell the legs start at x 13 and 23 on even steps, and at 8 and 28 on odd ones.
  cell.Fill(cx - w / 8 - spread - leg_w / 2, legs_top, leg_w, h - legs_top, look.hair);
  cell.Fill(cx + w / 8 + spread - leg_w / 2, legs_top, leg_w, h - legs_top, look.hair);
  cell.Oval(cx, head_y, head_r, head_r, look.head);
  cell.Fill(cx - head_r, head_y - head_r, 2 * head_r + 1, head_r / 2 + 1, look.hair);
  // Eyes: where the figure looks. Up shows the back of the head.
  const int dx = (facing % 3 == 1) ? -head_r / 2 : (facing % 3 == 0) ? head_r / 2 : 0;
  if (facing >= 7) {
    cell.Oval(cx, head_y, head_r, head_r / 2, look.hair);
    // Diagonal up facings keep one eye at the edge of the head, which tells 7 and 9 from 8.
    if (dx != 0) cell.Fill(cx + 2 * dx, head_y - 1, 2, 2, 0xFF000000);
    return;
  }
  const int eye_y = facing <= 3 ? head_y + 1 : head_y;
  if (facing == 2 || facing == 8) {
    cell.Fill(cx - head_r / 2 - 1, eye_y, 2, 2, 0xFF000000);
    cell.Fill(cx + head_r / 2, eye_y, 2, 2, 0xFF000000);
  } else {
    cell.Fill(cx + dx * 2 - 1, eye_y, 2, 2, 0xFF000000);
    cell.Fill(cx + dx - 1, eye_y, 2, 2, 0xFF000000);
  }
}

}  // namespace

std::string CharacterSheetPng(int columns, int cell_width, int cell_height, bool eight_directions,
                              const CharacterSheetLook& look) {
  const int width = columns * cell_width, height = 4 * cell_height;
  std::vector<uint32_t> pixels(static_cast<size_t>(width * height), 0);
  // Each half of an eight-direction row restarts its steps: with six columns, column 4 is step 1.
  // The minimum of 1 keeps the remainder below defined for a single column.
  const int steps = eight_directions ? std::max(columns / 2, 1) : columns;
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < columns; ++column) {
      Cell cell(pixels, width, column * cell_width, row * cell_height, cell_width, cell_height);
      DrawFigure(cell, cell_width, cell_height, FacingOf(row, column, columns, eight_directions), column % steps,
                 look);
    }
  }
  return PngFile(pixels, width, height);
}

std::string ShadowSheetPng(int columns, int cell_width, int cell_height) {
  const int width = columns * cell_width, height = 4 * cell_height;
  std::vector<uint32_t> pixels(static_cast<size_t>(width * height), 0);
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < columns; ++column) {
      Cell cell(pixels, width, column * cell_width, row * cell_height, cell_width, cell_height);
      // Half-transparent black. In a 40 x 60 cell the ellipse is centred at (20, 45) and spans
      // rows 33 to 57.
      cell.Oval(cell_width / 2, cell_height * 3 / 4, cell_width / 3, cell_height / 5, 0x80000000);
    }
  }
  return PngFile(pixels, width, height);
}

}  // namespace test_support
