// The download command: prepares the address, the destination and the POST text,
// checks the destination and hands the request to the one download service.
#include <cstdint>
#include <string>

#include "base/error_report.h"
#include "base/event_location.h"
#include "base/file_utilities.h"
#include "base/shell_globals.h"
#include "base/text_encoding.h"
#include "catalogue/localize.h"
#include "data/escaped_text_upgrade.h"
#include "data/game_settings.h"
#include "interpreter/command_paths.h"
#include "interpreter/game_event_interpreter.h"
#include "net/download_paths.h"
#include "net/game_download.h"
#include "text/message_text_expand.h"

namespace {

constexpr uint32_t kNoFileBit = 1u << 0;
constexpr uint32_t kWaitBit = 1u << 1;
constexpr uint32_t kAddressAsUtf8Bit = 1u << 1;
constexpr uint32_t kEncodeQueryBit = 1u << 2;
constexpr uint32_t kPostBit = 1u << 4;
constexpr uint32_t kPostAsUtf8Bit = 1u << 5;
constexpr uint32_t kEncodePostBit = 1u << 6;
constexpr uint32_t kResultAsUtf8Bit = 1u << 8;
// The text options are read only from commands this long.
constexpr size_t kIntegersWithOptions = 4;
constexpr size_t kStringsWithPost = 3;
// Result variables that stand for the running common event's own slots.
constexpr int32_t kRunningCommonSelfFirst = 1'600'000;
constexpr int32_t kRunningCommonSelfLast = 1'699'999;
constexpr int32_t kCommonSelfBase = 15'000'000;
constexpr int32_t kCommonSelfStride = 100;
// Result variables that make the command do nothing.
constexpr int32_t kSkipResultA = -1;
constexpr int32_t kSkipResultB = -4;

constexpr const char* kOutsideGameFolder = "エラー：ゲームフォルダ外部にはファイル出力/読込はできません([./]も使えません)";
constexpr const char* kStillRunning = "前のインターネット接続が未終了です、以下のURLに接続できませんでした";

bool Has(uint32_t word, uint32_t bit) { return (word & bit) != 0; }

std::string StringOrEmpty(const Game_EventCommand& c, size_t k) {
  return k < c.Strings.size() ? c.Strings[k] : std::string();
}

// The text after the first "?" in its URL-encoded form; without a "?" the address stays.
std::string EncodeQuery(const std::string& address) {
  const size_t mark = address.find('?');
  if (mark == std::string::npos) return address;
  return address.substr(0, mark + 1) + EncodeUrl(std::string_view(address).substr(mark + 1));
}

}  // namespace

int32_t Game_EventInterpreter::CmdDownload() {
  const Game_EventCommand* c = CurrentCommand();
  if (c == nullptr) return 1;
  MessageTextOptions options = TextOptions();
  options.valuesOnly = true;
  const auto expand = [&](size_t k) { return MessageText_Expand(StringOrEmpty(*c, k), options); };
  const uint32_t flags = static_cast<uint32_t>(c->IntOrZero(1));
  const bool with_options = c->Ints.size() >= kIntegersWithOptions;
  const uint32_t text_options = static_cast<uint32_t>(c->IntOrZero(3));
  const bool utf8_game = Game_Settings::Utf8Flag != 0;
  const auto option = [&](uint32_t bit) { return with_options && Has(text_options, bit); };

  std::string address = expand(0);                                   // 1
  const std::string destination = EscapedText_ToSource(expand(1));  // 2
  DownloadWaitCell* wait = Has(flags, kWaitBit) ? &DownloadWait : nullptr;  // 3
  int32_t result = c->IntOrZero(2);                                   // 4
  if (result >= kRunningCommonSelfFirst && result <= kRunningCommonSelfLast) {
    result = static_cast<int32_t>(kCommonSelfBase + int64_t{CommonEventId} * kCommonSelfStride + result % kCommonSelfStride);
  }
  if (!(option(kAddressAsUtf8Bit) && utf8_game)) address = ConvertUtf8ToCodePage(address, GameCodePageLocale());  // 5
  const bool convert_result = !(option(kResultAsUtf8Bit) && utf8_game);                                         // 6
  bool post = false;                                                                                              // 7
  std::string post_text;
  if (option(kEncodeQueryBit)) address = EncodeQuery(address);
  if (option(kPostBit) && c->Strings.size() >= kStringsWithPost) {
    post = true;
    post_text = EscapedText_ToSource(expand(2));
    if (!(option(kPostAsUtf8Bit) && utf8_game)) post_text = ConvertUtf8ToCodePage(post_text, GameCodePageLocale());
    if (option(kEncodePostBit)) post_text = EncodeUrl(post_text);
  }
  if (c->IntOrZero(2) == kSkipResultA || c->IntOrZero(2) == kSkipResultB) return 1;  // 8
  // The game's own data files are never a download's target, except through the
  // folder whose files replace them at the next start.
  const std::string target = DeliveryTargetInGameFolder(address, destination, GameFolder);
  if (!IsCommandPathAllowed(destination) || (IsProtectedDataFile(target) && !IsInDownloadMergeFolder(target))) {  // 9
    ReportError(Localize(kOutsideGameFolder), destination, FormatEventLocation());
    return 1;
  }
  if (!Download.Start(address, destination, Has(flags, kNoFileBit), result, wait, post, post_text,  // 10
                      convert_result)) {
    ReportError(Localize(kStillRunning), StringOrEmpty(*c, 0), "");
  }
  return 1;
}
