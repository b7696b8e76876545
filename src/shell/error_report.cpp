// Stand-in until the on-screen report lands: records the report and prints it.
#include "shell/error_report.h"

#include <cstdio>

namespace {
std::vector<ReportedError>& Recorded() {
  static std::vector<ReportedError> r;
  return r;
}
}  // namespace

void ReportError(std::string first, std::string second, std::string third) {
  std::fprintf(stderr, "ReportError: %s | %s | %s\n", first.c_str(), second.c_str(), third.c_str());
  Recorded().push_back({std::move(first), std::move(second), std::move(third)});
}

// The stand-in shows nothing to the player, so every report counts as silent.
bool ErrorReportIsSilent() { return true; }

std::vector<ReportedError> TakeReportedErrorsForTest() {
  std::vector<ReportedError> r;
  r.swap(Recorded());
  return r;
}
