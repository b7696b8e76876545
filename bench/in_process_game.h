#pragma once
// The benchmarks that run a whole game do it in their own process through GameMain:
// headless, without a sound device, ending after a number of flips and calling a
// watcher at every processing of the messages (several times a frame: a watcher acts
// once a flip, by the flip count).

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/internal/event_hub.h"
#include "platform/system.h"
#include "platform/testing.h"

namespace bench_support {

// Prepares the program for GameMain("") on the game in `game`. With `frame_clock` the
// clock moves one frame per flip and no frame waits; otherwise it is the real clock.
inline void PrepareGameInProcess(const char* program, const std::filesystem::path& game, int64_t flips,
                                 bool frame_clock, std::function<void()> watch) {
  ::setenv("ZELT_VIDEO", "headless", 1);
  ::setenv("ZELT_AUDIO", "null", 1);
  ::unsetenv("ZELT_CLOCK");
  // The clock was read while the program's globals were built: set directly.
  platform::testing::SetFrameClock(frame_clock);
  std::string name = program, option = "--game", folder = game.string();
  char* argv[] = {name.data(), option.data(), folder.data()};
  platform::InitProcess(3, argv);
  platform::testing::SetExitAfterFrames(static_cast<int>(flips));
  platform::internal::AddMessageHook(std::move(watch));
}

}  // namespace bench_support
