// The debug text command: a message box, the picture and variable watches of test
// play, or a line for the debug window with the script's location; and the command
// that empties the debug window.
#include <cstdint>
#include <string>
#include <string_view>

#include "base/debug_text.h"
#include "base/error_report.h"
#include "base/event_location.h"
#include "base/file_utilities.h"
#include "base/text_encoding.h"
#include "catalogue/format_text.h"
#include "catalogue/localize.h"
#include "data/escaped_text_upgrade.h"
#include "interpreter/game_event_interpreter.h"
#include "interpreter/game_variable_store.h"
#include "interpreter/leading_integer.h"
#include "platform/dialogs.h"
#include "text/message_text_expand.h"

namespace {

// Chooses a debug action from how the command's first string begins. A message box is shown and
// the text then goes on to be logged like plain text, while the two watch forms change a watch set
// and return at once. Watch sets are changed whether or not the debug window is open, but nothing
// is added to DebugText unless DebugWindowOpen is 1. Text is expanded first and converted to the
// game's code page as it is appended, and DebugTextChanged is raised afterwards.
constexpr std::string_view kMessageBoxKeyword = "MessageBox:";
constexpr std::string_view kPictureWatchKeyword = "PictureWatch:";
constexpr std::string_view kValWatchKeyword = "ValWatch:";
constexpr std::string_view kOnPrefix = "ON=";
constexpr std::string_view kOffPrefix = "OFF=";
constexpr const char* kMessageBoxCaption = "Message";

// The own-value forms that name the running event's variables, and what they become.
constexpr int32_t kCommonSelfForm = 1'600'000;
constexpr int32_t kMapSelfForm = 1'100'000;
constexpr int32_t kCharacterForm = 9'190'000;
constexpr int32_t kFormSpan = 100'000;
constexpr int32_t kCharacterFormSpan = 10'000;
constexpr int32_t kCommonSelfBase = 15'000'000;
constexpr int32_t kMapSelfBase = 1'000'000;
constexpr int32_t kCharacterBase = 9'100'000;

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// The upper end is excluded: with form 1'600'000 and span 100'000 the last match is 1'699'999.
bool InForm(int32_t n, int32_t form, int32_t span) { return n >= form && n < form + span; }

// Tests the window itself, so the watch branches can call it without asking first.
void AppendDebugLine(const std::string& utf8) {
  if (DebugWindowOpen == 1) DebugText += ConvertUtf8ToCodePage(utf8, GameCodePageLocale()) + "\r\n";
}

}  // namespace

int32_t Game_EventInterpreter::CmdDebugText() {
  const Game_EventCommand* command = CurrentCommand();
  const std::string text = command != nullptr && !command->Strings.empty() ? command->Strings[0] : std::string();
  const auto expand = [this](std::string_view written) { return MessageText_Expand(std::string(written), TextOptions()); };

  // A message box is shown in and outside test play, and then is a debug line as well.
  if (StartsWith(text, kMessageBoxKeyword)) {
    platform::ShowMessageBox(kMessageBoxCaption, expand(std::string_view(text).substr(kMessageBoxKeyword.size())));
  }

  // Keywords are matched on the text as written, before expansion, so one that appears through
  // expansion is not recognised.
  const bool picture = StartsWith(text, kPictureWatchKeyword);
  if (picture || StartsWith(text, kValWatchKeyword)) {
    std::string_view rest = std::string_view(text).substr(picture ? kPictureWatchKeyword.size() : kValWatchKeyword.size());
    // Text with neither prefix leaves this false, so it ends the watch of its number just as OFF=
    // does.
    const bool on = StartsWith(rest, kOnPrefix);
    if (on) {
      rest.remove_prefix(kOnPrefix.size());
    } else if (StartsWith(rest, kOffPrefix)) {
      rest.remove_prefix(kOffPrefix.size());
    }
    const int32_t n = LeadingInteger(expand(rest));
    if (picture) {
      if (on) {
        PictureWatchSet.insert(n);
      } else {
        PictureWatchSet.erase(n);
      }
      AppendDebugLine(FormatText(on ? Localize("# 開始 ﾋﾟｸﾁｬ番号監視 %d") : Localize("# 終了 ﾋﾟｸﾁｬ番号監視 %d"), n));
      DebugTextChanged = true;
      return 1;
    }
    int32_t id = n;
    if (InForm(n, kCommonSelfForm, kFormSpan)) {
      // For common event 12, 1'600'005 becomes 15'000'000 + 1'200 + 5 = 15'001'205, so the watch
      // stays on that event's variable after this script ends.
      id = WrapToInt32(kCommonSelfBase + int64_t{CommonEventId} * 100 + n % 100);
    } else if (InForm(n, kMapSelfForm, kFormSpan)) {
      // Without a map event the sum would go below the base: 1'100'003 would give 999'993, an id
      // outside this form.
      if (MapEventId == -1) {
        ReportError(
            FormatText(Localize("マップEvのセルフ変数に格納しようとしましたが、呼出元マップEvがありませんでした => %d"), n),
            FormatEventLocation());
        return 1;
      }
      id = WrapToInt32(kMapSelfBase + int64_t{MapEventId} * 10 + n % 10);
    } else if (InForm(n, kCharacterForm, kCharacterFormSpan)) {
      id = WrapToInt32(kCharacterBase + int64_t{MapEventId} * 10 + n % 10);
    }
    if (on) {
      ValWatchSet.insert(id);
    } else {
      ValWatchSet.erase(id);
    }
    AppendDebugLine(FormatText(on ? Localize("# 開始 変数監視=> %d") : Localize("# 停止 変数監視=> %d"), id));
    DebugTextChanged = true;
    return 1;
  }

  // Leaves before the expansion below, so a closed window costs no text work.
  if (DebugWindowOpen != 1) return 1;
  // Replaced after the expansion, so line breaks that come from expanded values are converted too.
  const std::string line = ReplaceAll(expand(text), "\n", "\r\n");
  DebugText += ConvertUtf8ToCodePage(EscapedText_ToPlain(line), GameCodePageLocale());
  // The location joins the same line as the text; its line end closes the entry.
  AppendDebugLine(FormatPublishedLocationSuffix());
  DebugTextChanged = true;
  return 1;
}

int32_t Game_EventInterpreter::CmdClearDebugText() {
  if (DebugWindowOpen == 1) {
    DebugText.clear();
    DebugTextChanged = true;
  }
  return 1;
}
