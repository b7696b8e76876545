#pragma once
// ReportError: the one way the running game reports a problem in a script or in the
// game's data. The caller goes on normally afterwards.

#include <string>
#include <vector>

// Three UTF-8 texts: the message (already localised and formatted), a detail or the
// script location, and a hint or the location. Main thread only.
void ReportError(std::string first, std::string second = {}, std::string third = {});

// True while reports are dropped (no map scene runs, or a reset is pending), so
// callers that must not fail unseen can tell the player another way.
bool ErrorReportIsSilent();

// Every report is also kept here for tests (the texts as passed in).
struct ReportedError {
  std::string first, second, third;
};
std::vector<ReportedError> TakeReportedErrorsForTest();
