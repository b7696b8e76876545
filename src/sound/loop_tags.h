#pragma once
// The loop tags a sound file may carry as text near its start: "LOOPSTART=" and
// "LOOPLENGTH=" followed by decimal digits, in samples.

#include <cstddef>
#include <cstdint>

struct LoopTags {
  int32_t start = 0;   // 0 when absent
  int32_t length = 0;  // 0 when absent
};

// Only tags that begin within the first 1,000 bytes count; their digits may run on
// past that, never past the image. Values saturate at the int32 maximum.
LoopTags FindLoopTags(const uint8_t* image, size_t size);
