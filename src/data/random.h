#pragma once
// The game's random numbers: a Lehmer generator whose sequence the input replay
// depends on, so it must reproduce exactly from a given state.

#include <cstdint>

inline constexpr int kRandomDraw = 0;   // draw the next number
inline constexpr int kRandomState = 1;  // return the state (also any unknown mode)
inline constexpr int kRandomSeed = 2;   // set the state to `value`

// Draws lie in 1 to 2,000,000,000. The first call in any mode seeds the state with
// the millisecond tick count, and a result of 0 (a state the generator would stay in
// for ever) is replaced by the current tick count, which also becomes the state.
uint32_t Random(int mode, uint32_t value = 0);
