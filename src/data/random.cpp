#include "data/random.h"

#include "platform/clock.h"

namespace {

constexpr uint64_t kMultiplier = 16807;
constexpr uint64_t kModulus = 2147483647;  // 2^31 - 1
constexpr uint32_t kLargestDraw = 2000000000;

uint32_t g_state = 0;
bool g_seeded = false;

uint32_t Step(uint32_t state) { return static_cast<uint32_t>((state * kMultiplier) % kModulus); }

// Our tick count starts with the program, so it is 0 at the very first calls; a seed of
// 0 would draw 0 for ever, so it counts as 1.
uint32_t TickSeed() {
  const uint32_t ticks = platform::GetTickCount();
  return ticks != 0 ? ticks : 1;
}

}  // namespace

uint32_t Random(int mode, uint32_t value) {
  if (!g_seeded) {
    g_state = TickSeed();
    g_seeded = true;
  }
  if (mode == kRandomDraw) {
    do {
      g_state = Step(g_state);
    } while (g_state > kLargestDraw);
  } else if (mode == kRandomSeed) {
    g_state = value;
  }
  if (g_state == 0) g_state = TickSeed();
  return g_state;
}
