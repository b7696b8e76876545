#pragma once
// 32-bit arithmetic that wraps as the machine's registers do, without signed
// overflow: the prepared and fast forms of common events compute this way, and none of
// them may trap (INT32_MIN / -1 and INT32_MIN mod -1 would).

#include <cstdint>

inline int32_t WrapToInt32(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); }
inline int32_t WrapAdd(int32_t a, int32_t b) { return WrapToInt32(int64_t{a} + b); }
inline int32_t WrapSub(int32_t a, int32_t b) { return WrapToInt32(int64_t{a} - b); }
inline int32_t WrapMul(int32_t a, int32_t b) { return WrapToInt32(int64_t{a} * b); }
// A zero divisor leaves the dividend; INT32_MIN / -1 stays INT32_MIN.
inline int32_t WrapDiv(int32_t a, int32_t b) { return b == 0 ? a : WrapToInt32(int64_t{a} / b); }
// A zero divisor gives 0, as does every remainder by -1.
inline int32_t WrapMod(int32_t a, int32_t b) { return b == 0 ? 0 : WrapToInt32(int64_t{a} % b); }
// abs(INT32_MIN) stays INT32_MIN.
inline int32_t WrapAbs(int32_t a) { return a < 0 ? WrapSub(0, a) : a; }
