/*
 * Generates a repeatable number sequence from a seed, separately per thread.
 */
#include "platform/crt_random.h"

#include <cstdint>

namespace platform {
namespace {
thread_local uint32_t t_state = 1;
}

void CrtSrand(unsigned int seed) { t_state = seed; }

int CrtRand() {
  t_state = t_state * 214013u + 2531011u;
  // State 1 steps to 2745024, which returns 41.
  return static_cast<int>((t_state >> 16) & 0x7FFF);
}

}  // namespace platform
