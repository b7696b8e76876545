#pragma once
// The archive LZ decoder: literals, an escape byte, and matches of 4 to 8195 bytes
// reaching up to 16 MiB back.

#include <cstddef>
#include <cstdint>

namespace data {

constexpr size_t kArchiveLzHeaderSize = 9;

// Decodes `in` into `out` (which holds `out_capacity` bytes) and returns the decoded
// size. With `out` null only the decoded size is read from the header. Returns -1 for
// malformed input: a header larger than the input, a decoded size above the
// capacity, a match before the start of the output or past its end, an undefined
// distance code, or codes that stop short of the decoded size.
int64_t Archive_LzDecode(const uint8_t* in, size_t in_size, uint8_t* out, size_t out_capacity);

}  // namespace data
