#pragma once
// Command codes that the dispatcher and its flow control name, with the fast forms
// that the common-event pre-pass writes in place of ordinary commands.

#include <cstdint>

namespace event_code {

inline constexpr int32_t kEndOfList = -1;
inline constexpr int32_t kComment = 103;
inline constexpr int32_t kDebugText = 106;
inline constexpr int32_t kClearDebugText = 107;
inline constexpr int32_t kNumberCondition = 111;
inline constexpr int32_t kVariableOperation = 121;
inline constexpr int32_t kLoop = 170;
inline constexpr int32_t kBreak = 171;
inline constexpr int32_t kContinue = 176;
inline constexpr int32_t kCountedLoop = 179;
inline constexpr int32_t kLabel = 212;
inline constexpr int32_t kJumpToLabel = 213;
inline constexpr int32_t kDatabaseOperation = 250;
inline constexpr int32_t kCase = 401;
inline constexpr int32_t kOtherCase = 420;
inline constexpr int32_t kLoopEnd = 498;
inline constexpr int32_t kBranchEnd = 499;

inline constexpr int32_t kFastCommentRun = 103000;
inline constexpr int32_t kFastConditionFirst = 111000;
inline constexpr int32_t kFastConditionLast = 111006;
inline constexpr int32_t kFastBreak = 171000;
inline constexpr int32_t kFastContinue = 176000;
inline constexpr int32_t kFastEmptyLoop = 179000;
inline constexpr int32_t kFastArithmeticFirst = 210000;
inline constexpr int32_t kFastArithmeticLast = 210041;
// The codes the pre-pass turns back into 121 before it prepares again.
inline constexpr int32_t kFastArithmeticLastWritten = 210043;
inline constexpr int32_t kFastDatabaseFirst = 250100;
inline constexpr int32_t kFastDatabaseLast = 250101;
inline constexpr int32_t kFastOtherCase = 420000;
inline constexpr int32_t kFastLoopEnd = 498000;
inline constexpr int32_t kFastCountedLoopEnd = 498001;
// Every code of this range ends a loop for the breaks' search.
inline constexpr int32_t kFastLoopEndLast = 498999;

// Jump targets of a prepared number condition: 0 the form, 1 the number of
// conditions, 2.. their comparisons, 6.. their case lines, 10 the other case or end.
inline constexpr size_t kConditionCountJump = 1;
inline constexpr size_t kConditionComparisonJump = 2;
inline constexpr size_t kConditionCaseJump = 6;
inline constexpr size_t kConditionOtherJump = 10;
inline constexpr int32_t kConditionJumpCount = 12;
inline constexpr int32_t kMostPreparedConditions = 4;

}  // namespace event_code
