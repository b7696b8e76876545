/*
 * Appends a two-line entry to the debug text for each watched picture number in a range, converted
 * to the game's code page, and flags the text as changed.
 */
#include "interpreter/picture_watch_log.h"

#include "base/debug_text.h"
#include "base/event_location.h"
#include "base/text_encoding.h"
#include "catalogue/format_text.h"
#include "catalogue/localize.h"

// With from above to, nothing is written.
void WritePictureWatchLines(int32_t from, int32_t to, const std::string& operation) {
  if (DebugWindowOpen == 0 || PictureWatchSet.empty()) return;
  // Walks the watched numbers, not the range: a range may span every number.
  for (auto it = PictureWatchSet.lower_bound(from); it != PictureWatchSet.end() && *it <= to; ++it) {
    std::string line = FormatText(Localize("# PictureWatch=> %d <%s>"), *it, operation);
    line += "\r\n    ";
    line += FormatPublishedLocationSuffix();
    DebugText += ConvertUtf8ToCodePage(line, GameCodePageLocale());
    DebugText += "\r\n";
    DebugTextChanged = true;
  }
}
