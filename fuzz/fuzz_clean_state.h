#pragma once
// Each input starts as a fresh process would: what earlier inputs left in the
// harness's records is dropped, so a long run measures the code under test and not
// the records it piles up.
#include "base/error_report.h"
#include "platform/testing.h"

namespace fuzz_support {

inline void StartFromCleanState() {
  TakeReportedErrorsForTest();
  platform::testing::TakeMessageBoxes();
}

}  // namespace fuzz_support
