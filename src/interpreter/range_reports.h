#pragma once
// When a variable operation over a range of targets ends on a report: a target whose
// write reports ends it (the ids after it fail alike), and so does a read that makes
// the same report the last reporting read made. A read that reports once, such as of
// a database item that the first write then creates, lets the range go on.
#include <cstdint>

#include "base/error_report.h"

class RangeReports {
 public:
  // Before a target's value and operands are read.
  void StartReading();
  // Before the target is written.
  void StartWriting();
  // After the target: whether the range ends here.
  bool EndsRange();

 private:
  uint64_t reading_from_ = 0;
  uint64_t writing_from_ = 0;
  bool read_reported_ = false;
  ReportedError last_read_report_;
};
