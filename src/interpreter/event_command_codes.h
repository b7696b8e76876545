#pragma once
// Command codes that the dispatcher and its flow control name, with the fast forms
// that the common-event pre-pass writes in place of ordinary commands.

#include <cstdint>

namespace event_code {

inline constexpr int32_t kEndOfList = -1;
inline constexpr int32_t kComment = 103;
inline constexpr int32_t kLoop = 170;
inline constexpr int32_t kCountedLoop = 179;
inline constexpr int32_t kLabel = 212;
inline constexpr int32_t kLoopEnd = 498;

inline constexpr int32_t kFastCommentRun = 103000;
inline constexpr int32_t kFastConditionFirst = 111000;
inline constexpr int32_t kFastConditionLast = 111006;
inline constexpr int32_t kFastBreak = 171000;
inline constexpr int32_t kFastContinue = 176000;
inline constexpr int32_t kFastEmptyLoop = 179000;
inline constexpr int32_t kFastArithmeticFirst = 210000;
inline constexpr int32_t kFastArithmeticLast = 210041;
inline constexpr int32_t kFastOtherCase = 420000;
inline constexpr int32_t kFastLoopEnd = 498000;
inline constexpr int32_t kFastCountedLoopEnd = 498001;
// Every code of this range ends a loop for the breaks' search.
inline constexpr int32_t kFastLoopEndLast = 498999;

}  // namespace event_code
