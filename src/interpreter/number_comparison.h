#pragma once
// The number comparisons of conditions and start conditions.

#include <cstdint>

// By a comparison code: 0 >, 1 >=, 2 ==, 3 <=, 4 <, 5 !=, 6 every bit set in the right
// is set in the left; other codes never hold.
bool CompareNumbers(int32_t left, int32_t right, int32_t comparison);
