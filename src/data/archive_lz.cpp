#include "data/archive_lz.h"

#include <cstring>

namespace data {
namespace {

uint32_t ReadLe32(const uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

constexpr size_t kMinMatch = 4;

}  // namespace

int64_t Archive_LzDecode(const uint8_t* in, size_t in_size, uint8_t* out, size_t out_capacity) {
  if (in_size < kArchiveLzHeaderSize) return -1;
  const uint32_t decoded_size = ReadLe32(in);
  if (!out) return decoded_size;
  const uint32_t stored_size = ReadLe32(in + 4);
  if (stored_size < kArchiveLzHeaderSize || stored_size > in_size) return -1;
  if (decoded_size > out_capacity) return -1;
  const uint8_t escape = in[8];
  const uint8_t* src = in + kArchiveLzHeaderSize;
  const uint8_t* const src_end = in + stored_size;
  uint8_t* dst = out;
  uint8_t* const dst_end = out + decoded_size;

  while (src < src_end) {
    if (*src != escape) {
      // Literals: short runs byte by byte, long runs (stored-like data) in one copy.
      if (dst == dst_end) return -1;
      *dst++ = *src++;
      if (src + 16 <= src_end && src[0] != escape && src[1] != escape) {
        const void* hit = std::memchr(src, escape, static_cast<size_t>(src_end - src));
        const uint8_t* run_end = hit ? static_cast<const uint8_t*>(hit) : src_end;
        const size_t n = static_cast<size_t>(run_end - src);
        if (n > static_cast<size_t>(dst_end - dst)) return -1;
        std::memcpy(dst, src, n);
        dst += n;
        src = run_end;
      }
      continue;
    }
    if (src_end - src < 2) return -1;
    const uint8_t c = src[1];
    src += 2;
    if (c == escape) {
      if (dst == dst_end) return -1;
      *dst++ = escape;
      continue;
    }
    // The escape value itself is skipped in the code space.
    const uint32_t e = c > escape ? c - 1u : c;
    size_t length = e >> 3;
    if (e & 4) {
      if (src == src_end) return -1;
      length |= static_cast<size_t>(*src++) << 5;
    }
    length += kMinMatch;
    const uint32_t distance_bytes = (e & 3) + 1;
    if (distance_bytes > 3 || static_cast<size_t>(src_end - src) < distance_bytes) return -1;
    size_t distance = src[0];
    if (distance_bytes >= 2) distance |= static_cast<size_t>(src[1]) << 8;
    if (distance_bytes == 3) distance |= static_cast<size_t>(src[2]) << 16;
    src += distance_bytes;
    distance += 1;
    const size_t room = static_cast<size_t>(dst_end - dst);
    if (distance > static_cast<size_t>(dst - out) || length > room) return -1;
    const uint8_t* from = dst - distance;
    if (distance >= 8 && length + 8 <= room) {
      // Whole 8-byte chunks, the last one running past the match into bytes that later
      // codes overwrite; a chunk never reads what it writes, as the distance is 8 or more.
      for (size_t i = 0; i < length; i += 8) std::memcpy(dst + i, from + i, 8);
    } else if (distance == 1) {
      std::memset(dst, *from, length);
    } else if (distance >= length) {
      std::memcpy(dst, from, length);
    } else {
      // An overlapping match repeats the last `distance` bytes.
      for (size_t i = 0; i < length; ++i) dst[i] = from[i];
    }
    dst += length;
  }
  if (dst != dst_end) return -1;
  return decoded_size;
}

}  // namespace data
