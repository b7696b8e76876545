#pragma once
// The short form of a benchmark, which the test command runs once (GAME_BENCH_SHORT=1) to
// see that each benchmark still does the work it names: fewer frames and iterations,
// the same checks.

#include <cstdlib>

namespace bench_support {

inline bool ShortForm() {
  const char* value = std::getenv("GAME_BENCH_SHORT");
  return value != nullptr && *value != '\0' && *value != '0';
}

// `full` in a benchmark's own run, `brief` in its short form.
template <typename T>
T FullOrShort(T full, T brief) {
  return ShortForm() ? brief : full;
}

}  // namespace bench_support
