/*
 * Prepares the debug text's line ends and backslash codes, writes it to the log file, then opens
 * that file and reports the save.
 */
#include "testplay/debug_log.h"

#include "base/error_report.h"
#include "base/file_utilities.h"
#include "catalogue/localize.h"
#include "data/escaped_text_upgrade.h"
#include "platform/system.h"
#include "testplay/debug_window.h"

namespace {

// One pass: a LF keeps no CR before it, however many there were.
std::string WithoutCrBeforeLf(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t crs = 0;
  for (char c : text) {
    if (c == '\r') {
      ++crs;
      continue;
    }
    // Held-back CRs are written once a character other than LF follows: a, CR, CR, LF becomes a,
    // LF, while a CR inside a line stays.
    if (c != '\n') out.append(crs, '\r');
    crs = 0;
    out += c;
  }
  out.append(crs, '\r');
  return out;
}

}  // namespace

std::string DebugLogTextOf(std::string_view text) { return EscapedText_RestoreBackslashes(WithoutCrBeforeLf(text)); }

void SaveDebugLog() {
  WriteTextFile(DebugLogTextOf(DebugText), kDebugLogFileName);
  platform::OpenWithDesktop(kDebugLogFileName);
  ReportError(Localize("デバッグウィンドウの内容をDebugLog.txtにセーブしました"), "", "");
}
