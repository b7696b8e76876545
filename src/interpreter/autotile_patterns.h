#pragma once
// The shape of an autotile cell: four decimal digits, one per quarter (thousands the
// top-left, hundreds the top-right, tens the bottom-left, units the bottom-right),
// each telling which of the quarter's neighbours hold the same autotile:
// 0 neither edge neighbour, 1 only the vertical one, 2 only the horizontal one,
// 3 both edges but not the corner, 4 both edges and the corner.

#include <array>
#include <cstdint>

// Same-autotile flags of a 3 x 3 block, row by row from the top-left; the centre
// flag is not read.
using AutotileNeighbours = std::array<bool, 9>;

int32_t AutotileQuarterPatterns(const AutotileNeighbours& same);
