/*
 * Compares the error-report count at three points, before the read, before the write and
 * afterwards, to tell which step reported.
 */
#include "interpreter/range_reports.h"

namespace {

bool Same(const ReportedError& a, const ReportedError& b) {
  return a.first == b.first && a.second == b.second && a.third == b.third;
}

}  // namespace

void RangeReports::StartReading() {
  reading_from_ = ErrorReportsMade();
  writing_from_ = reading_from_;
}

void RangeReports::StartWriting() { writing_from_ = ErrorReportsMade(); }

bool RangeReports::EndsRange() {
  if (ErrorReportsMade() != writing_from_) return true;
  // A silent read keeps the remembered report for later targets.
  if (writing_from_ == reading_from_) return false;
  const ReportedError report = LastErrorReport();
  const bool repeated = read_reported_ && Same(report, last_read_report_);
  read_reported_ = true;
  last_read_report_ = report;
  return repeated;
}
