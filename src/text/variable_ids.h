#pragma once
// The ranges of the int32 variable ids: which range an id falls in picks what it
// names. Kept apart from the variable store, so that the text codes that name
// variables need only these numbers.

#include <cstdint>

// Bounds of the variable-id ranges.
namespace variable_id {
inline constexpr int32_t kLiteralEnd = 1000000;
inline constexpr int32_t kMapSelf = 1000000;
inline constexpr int32_t kMapSelfFoldEnd = 1500000;  // 1,000,000..1,499,999 fold onto the first block
inline constexpr int32_t kRunningMapSelf = 1100000;
inline constexpr int32_t kRunningMapSelfEnd = 1200000;
inline constexpr int32_t kOldCommonSelf = 1500000;
inline constexpr int32_t kRunningCommonSelf = 1600000;
inline constexpr int32_t kRunningCommonSelfEnd = 1700000;
inline constexpr int32_t kNumberSets = 2000000;
inline constexpr int32_t kSetStride = 100000;
inline constexpr int32_t kStrings = 3000000;
inline constexpr int32_t kEmptyRange = 4000000;
inline constexpr int32_t kRandom = 8000000;
inline constexpr int32_t kSystemVariables = 9000000;
inline constexpr int32_t kEventInfo = 9100000;
inline constexpr int32_t kPartyInfo = 9180000;
inline constexpr int32_t kRunningEventInfo = 9190000;
inline constexpr int32_t kRunningEventInfoEnd = 9200000;
inline constexpr int32_t kSystemStrings = 9900000;
inline constexpr int32_t kSystemStringsEnd = 10000000;
inline constexpr int32_t kCommonSelf = 15000000;
inline constexpr int32_t kCommonSelfEnd = 16000000;
inline constexpr int32_t kUserDatabase = 1000000000;
inline constexpr int32_t kChangeableDatabase = 1100000000;
inline constexpr int32_t kNoDatabase = 1200000000;
inline constexpr int32_t kSystemDatabase = 1300000000;
inline constexpr int32_t kSystemDatabaseEnd = 1400000000;
// Slots 5..9 of a common event's self variables hold strings.
inline constexpr int32_t kFirstSelfString = 5;
inline constexpr int32_t kLastSelfString = 9;

// Whether an id lies in [from, to_excluded).
inline bool In(int32_t id, int32_t from, int32_t to_excluded) { return id >= from && id < to_excluded; }

// Type, data and field of a database cell id.
inline int32_t DatabaseType(int32_t id) { return id % kUserDatabase / 1000000 % 100; }
inline int32_t DatabaseData(int32_t id) { return id % 1000000 / 100; }
inline int32_t DatabaseField(int32_t id) { return id % 100; }

// base + owner × stride + (id mod stride): the id of an owner's own slot, wrapping as
// unsigned so that no owner number, however large, overflows.
inline int32_t OwnedId(int32_t base, int32_t owner, int32_t stride, int32_t id) {
  const uint32_t sum = static_cast<uint32_t>(base) + static_cast<uint32_t>(owner) * static_cast<uint32_t>(stride) +
                       static_cast<uint32_t>(id % stride);
  return static_cast<int32_t>(sum);
}
}  // namespace variable_id
