#pragma once
// The C runtime's generator, exactly: data files and save files are scrambled with
// its sequence, so the host library's rand() must never be used for them.
// The state is per thread, as in the runtime the games were made for.

namespace platform {

void CrtSrand(unsigned int seed);
// state = state * 214013 + 2531011; returns (state >> 16) & 0x7FFF.
int CrtRand();

}  // namespace platform
