/*
 * Maps a comparison code to one test on two signed 32-bit numbers.
 */
#include "interpreter/number_comparison.h"

bool CompareNumbers(int32_t left, int32_t right, int32_t comparison) {
  switch (comparison) {
    case 0:
      return left > right;
    case 1:
      return left >= right;
    case 2:
      return left == right;
    case 3:
      return left <= right;
    case 4:
      return left < right;
    case 5:
      return left != right;
    case 6:
      // A right of 0 passes for any left.
      return (left & right) == right;
    default:
      return false;
  }
}
