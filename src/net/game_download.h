#pragma once
// Game_Download: the download record, one global, shared with the download worker.
//
// Only what the runtime shell calls is here so far: the record's start values, the
// per-frame poll and the abort at exit, which do nothing while no download can run.

#include <array>
#include <cstdint>
#include <string>

class Game_Download {
 public:
  static constexpr int32_t kBufferSize = 4096;
  static constexpr int32_t kThrottleStart = -100;

  void Poll() {}
  // Aborts a running download; nothing when none runs.
  void Abort() {}

  std::string Url;
  std::string Target;
  std::string Body;
  std::string ErrorText;
  int32_t Session = -1;
  int32_t Connection = -1;
  int32_t Request = -1;
  int32_t File = -1;
  int32_t BufferSize = kBufferSize;
  int32_t LastProgressMs = kThrottleStart;
  int32_t LastReadMs = kThrottleStart;
  uint8_t Busy = 0;
  // What scripts read of the download, published by the per-frame poll: bytes
  // received, content length (-1 without one), rate, elapsed and remaining seconds,
  // and the result (1 done, -1 failed, aborted or none yet).
  std::array<int32_t, 6> Progress{0, -1, 0, 0, 0, -1};
};

extern Game_Download Download;
