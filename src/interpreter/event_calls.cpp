// The two event calls: 210 runs a common event or a page of a map event by number,
// 300 a common event by name (or the first one of a ".common" file it loads). A call
// appends a child to the caller, which the caller's update runs before its own next
// command; a common-event call passes numbers and strings into the called event's
// self variables and can ask for one of them back when the child ends.
#include <algorithm>
#include <cstdint>
#include <string>

#include "base/error_report.h"
#include "base/event_location.h"
#include "base/file_utilities.h"
#include "base/test_play_mode.h"
#include "catalogue/format_text.h"
#include "catalogue/localize.h"
#include "interpreter/common_events.h"
#include "interpreter/game_event_interpreter.h"
#include "interpreter/game_variable_store.h"
#include "map/game_map.h"
#include "text/message_text_expand.h"

using namespace variable_id;

namespace {

constexpr int32_t kCommonEventCall = 500'000;
constexpr int32_t kRelativeCommonEventCall = 600'000;
// The caller's own common event in the relative form.
constexpr int32_t kOwnCommonEventCall = 600'100;
// Deeper common-event callers are refused (210) or reported (300).
constexpr int32_t kMaxCallDepth = 500;
// Map-event calls restart the depth and 300 only reports: this bound on a whole chain
// of callers keeps a script that calls itself from overflowing the stack.
constexpr size_t kMaxCallChain = 1000;

// The call word, integer 2.
constexpr uint32_t kNumberCountMask = 0x0F;
constexpr int kStringCountShift = 4;
constexpr uint32_t kExpandNameBit = 1u << 8;
constexpr int kWrittenTextFirstBit = 12;
constexpr int kWrittenTextArguments = 8;
constexpr uint32_t kReturnWantedBit = 1u << 24;
constexpr const char* kCommonFileMark = ".common";
constexpr size_t kCommonFileNameMinimum = 7;

constexpr const char* kTooDeepText =
    "【エラー】コモンイベント呼び出しが500階層を超えたため、以下のイベントは呼び出されませんでした。";


std::string StringArg(const Game_EventCommand& c, size_t i) { return i < c.Strings.size() ? c.Strings[i] : ""; }

int32_t CommonEventCount() { return static_cast<int32_t>(CommonEventTable.size()); }

void ReportMissingCommonEvent(int32_t number) {
  if (!TestPlayMode) return;
  ReportError(Localize("【テストプレイ専用エラー】"),
              FormatText(Localize("存在しないコモンEv%dを呼び出そうとしました"), number), "");
}

}  // namespace

// Interpreters from this one up through its callers.
size_t Game_EventInterpreter::CallChainLength() const {
  size_t length = 0;
  for (const Game_EventInterpreter* at = this; at != nullptr; at = at->Parent) ++length;
  return length;
}

// True (after the report naming what was not called) when the chain is full.
bool Game_EventInterpreter::RefuseLongChain(const std::string& callee) const {
  if (CallChainLength() < kMaxCallChain) return false;
  ReportError(Localize(kTooDeepText), callee, FormatEventLocation());
  return true;
}

std::string Game_EventInterpreter::CommonEventCallee(int32_t n) {
  return FormatText(Localize("コモンイベント %d [%s]"), n, CommonEventTable[static_cast<size_t>(n)].Name);
}

int32_t Game_EventInterpreter::CmdCallEvent() {
  const Game_EventCommand* c = CurrentCommand();
  if (c == nullptr) return 1;
  // Each read once: a random id drawn twice could pass the test and then miss.
  const int32_t v = GetInt(c->IntOrZero(1));
  if (v < kCommonEventCall) {
    CallMapEvent(v, GetInt(c->IntOrZero(2)));
    return 1;
  }
  int64_t n = v % kCommonEventCall;
  if (v >= kRelativeCommonEventCall) {
    n = std::clamp(int64_t{CommonEventId} + v - kOwnCommonEventCall, int64_t{0},
                   std::max(int64_t{CommonEventCount()} - 1, int64_t{0}));
  }
  if (n >= CommonEventCount()) {
    ReportMissingCommonEvent(v % kCommonEventCall);
    return 1;
  }
  const int32_t number = static_cast<int32_t>(n);
  if (Depth > kMaxCallDepth) {
    ReportError(Localize(kTooDeepText), CommonEventCallee(number), FormatEventLocation());
    return 1;
  }
  if (RefuseLongChain(CommonEventCallee(number))) return 1;
  StartCommonEventChild(*c, number);
  return 1;
}

void Game_EventInterpreter::CallMapEvent(int32_t read_id, int32_t page) {
  const int32_t id = read_id == -1 ? MapEventId : read_id;
  const int32_t index = Map.Data.FindEvent(id);
  const bool found = index >= 0 && static_cast<size_t>(index) < Map.Events.size();
  if (!found || int64_t{page} >= static_cast<int64_t>(Map.Data.Events[static_cast<size_t>(index)].Pages.size())) {
    if (TestPlayMode) {
      ReportError(Localize("【テストプレイ専用エラー】"),
                  FormatText(Localize("存在しないマップEv%d,ページ%dを呼び出そうとしました"), read_id,
                             int64_t{page} + 1),
                  "");
    }
    return;
  }
  if (RefuseLongChain(FormatText(Localize("マップEv %d "), id))) return;
  Game_EventInterpreter& child = Children.Append();
  if (page >= 0) {
    child.OwnCommands = Map.Data.Events[static_cast<size_t>(index)].Pages[static_cast<size_t>(page)].Commands;
  } else {
    child.OwnCommands = Map.Events[static_cast<size_t>(index)].RunningCommands;
    if (child.OwnCommands.empty()) child.OwnCommands.emplace_back().Ints = {-1};
  }
  child.StartList(Game_CommandListRef::Own(), id, -1);
  child.Parent = this;
  child.ParallelFlag = ParallelFlag;
}

void Game_EventInterpreter::StartCommonEventChild(const Game_EventCommand& c, int32_t n) {
  const uint32_t word = static_cast<uint32_t>(c.IntOrZero(2));
  const int32_t numbers = static_cast<int32_t>(word & kNumberCountMask);
  const int32_t strings = static_cast<int32_t>((word >> kStringCountShift) & kNumberCountMask);
  for (int32_t i = 0; i < numbers; ++i) {
    VariableStore.SetInt(OwnedId(kCommonSelf, n, 100, i), GetInt(c.IntOrZero(3 + i)));
  }
  for (int32_t i = 0; i < strings; ++i) {
    const bool written = i < kWrittenTextArguments && (word & (1u << (kWrittenTextFirstBit + i)));
    const size_t source = static_cast<size_t>(3 + numbers + i);
    std::string text = written                   ? MessageText_Expand(StringArg(c, 1 + i), TextOptions())
                       : source < c.Ints.size() ? GetString(c.Ints[source])
                                                 : std::string();
    VariableStore.SetString(OwnedId(kCommonSelf, n, 100, kFirstSelfString + i), std::move(text));
  }

  Game_EventInterpreter& child = Children.Append();
  child.StartList(Game_CommandListRef::CommonEvent(n), MapEventId, n);
  child.Depth = Depth + 1;
  child.TopLevel = TopLevel;
  child.Parent = this;
  child.ParallelFlag = ParallelFlag;

  const int32_t slot = CommonEventTable[static_cast<size_t>(n)].ReturnSlot;
  if (!(word & kReturnWantedBit) || slot == -1) {
    ReturnTarget = 0;
    return;
  }
  const int32_t stored = c.IntOrZero(static_cast<size_t>(3 + numbers + strings));
  if (In(stored, kRunningMapSelf, kRunningMapSelfEnd) && MapEventId == -1) {
    ReportError(
        FormatText(Localize("マップEvのセルフ変数に格納しようとしましたが、呼出元マップEvがありませんでした => %d"), stored),
        FormatEventLocation(), "");
    return;
  }
  ReturnTarget = AbsoluteReturnTarget(stored);
  ReturnSource = OwnedId(kCommonSelf, n, 100, slot);
}

// The caller's own ids of a return target, made absolute now: the child runs with
// other ids.
int32_t Game_EventInterpreter::AbsoluteReturnTarget(int32_t stored) const {
  if (In(stored, kRunningCommonSelf, kRunningCommonSelfEnd)) return OwnedId(kCommonSelf, CommonEventId, 100, stored);
  if (In(stored, kRunningMapSelf, kRunningMapSelfEnd)) return OwnedId(kMapSelf, MapEventId, 10, stored);
  if (In(stored, kRunningEventInfo, kRunningEventInfoEnd)) return OwnedId(kEventInfo, MapEventId, 10, stored);
  return stored;
}

int32_t Game_EventInterpreter::CmdCallEventByName() {
  const Game_EventCommand* c = CurrentCommand();
  if (c == nullptr) return 1;
  std::string name = StringArg(*c, 0);
  if (static_cast<uint32_t>(c->IntOrZero(2)) & kExpandNameBit) {
    MessageTextOptions options = TextOptions();
    options.mapNumber = Map.CurrentMapNumber;
    options.valuesOnly = true;
    name = MessageText_Expand(std::move(name), options);
  }
  int32_t n = 0;
  if (name.size() >= kCommonFileNameMinimum && name.find(kCommonFileMark) != std::string::npos) {
    if (!LoadCommonEventFileForCall(name, n)) return 1;
    // The table grew and was prepared again under the command.
    c = CurrentCommand();
    if (c == nullptr) return 1;
  } else {
    const auto found = CommonEventNameMap.find(name);
    if (found == CommonEventNameMap.end()) return 1;
    n = found->second;
  }
  // A name can outlive its record: a reset reloads the table but keeps the names.
  if (n < 0 || n >= CommonEventCount()) {
    ReportMissingCommonEvent(n);
    return 1;
  }
  if (RefuseLongChain(CommonEventCallee(n))) return 1;
  if (Depth > kMaxCallDepth) {
    ReportError(Localize("コモン挿入：500階層以上呼び出そうとしています！処理を見直してください。"), FormatEventLocation(),
                "");
  }
  StartCommonEventChild(*c, n);
  return 1;
}

// The first common event of a ".common" file, loaded on its first call; false when
// nothing is to be called.
bool Game_EventInterpreter::LoadCommonEventFileForCall(const std::string& name, int32_t& n) {
  if (!TopLevel) {
    ReportError(Localize("【エラー】並列イベント中では.commonファイルの読み込みはできません。"), FormatEventLocation(), "");
    return false;
  }
  if (TestPlayMode) {
    ReportError(Localize("【テストプレイ専用メッセージ】.commonファイル読み込み機能は2.00でサポート対象外になりました。"),
                Localize("正常動作は保証できませんのでご了承ください"), FormatEventLocation());
  }
  const auto loaded = CommonEventFileMap.find(name);
  if (loaded != CommonEventFileMap.end()) {
    n = loaded->second;
  } else {
    // The name comes from a script: a file outside the game folder is never read.
    if (!IsSafeGamePath(name, false)) return false;
    const int32_t first = CommonEventCount();
    const int count = LoadCommonEventSingle(name, first);
    if (count == -1) return false;
    VariableStore.GrowCommonSelfVariables(CommonEventTable.size());
    CommonEventFileMap[name] = first;
    for (int32_t i = first; i < first + count; ++i) CommonEventNameMap[CommonEventTable[static_cast<size_t>(i)].Name] = i;
    n = first;
  }
  // Callers name their lists by number, so the grown table leaves them valid; the
  // new records still need their jumps.
  PrepareCommonEventJumps();
  return true;
}
