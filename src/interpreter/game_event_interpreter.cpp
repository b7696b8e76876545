/*
 * Runs event scripts from frame to frame. Update lets the first child interpreter run, then
 * finishes a text input, checks the waits, executes at the current line and advances it, looping
 * until something tells it to stop for the frame. A top-level interpreter with no list picks the
 * next event: a reserved common event, then a requested map event, then an automatic common event.
 * Screen, Map and SystemState are shared between interpreters, and Screen and the children point
 * back at this object, so copies, moves and destruction must re-aim or clear those pointers.
 */
#include "interpreter/game_event_interpreter.h"

#include <algorithm>
#include <string>

#include "base/error_report.h"
#include "base/event_location.h"
#include "base/start_up_values.h"
#include "catalogue/format_text.h"
#include "catalogue/localize.h"
#include "data/database.h"
#include "map/game_map.h"
#include "map/game_player.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "state/game_screen.h"
#include "state/game_system_state.h"

namespace {

constexpr uint8_t kStartTypeMask = 0x0F;
constexpr uint8_t kStartTypeAutomatic = 1;
constexpr int32_t kBudgetFrameMs = 17;
constexpr int32_t kTargetFrameMs = 16;
// The escaped form of a typed backslash, so it is never read as a control code.
constexpr char kEscapedBackslash[] = "\x01\x02\x01";
constexpr char kControlByte = '\x01';

// A return source in slots 5 to 9 of a common event names one of its strings.
bool IsStringSlot(int32_t id) {
  // Only the last two digits decide: 1600007 gives slot 7, a string, while 1600012 gives 12, a
  // number.
  const int32_t slot = id % 100;
  return slot >= 5 && slot <= 9;
}

// Typed control bytes are dropped, so those in the result come solely from the escape: an "a", a
// backslash and a "b" become five bytes, the middle three being the escape.
std::string EscapeTypedText(const std::string& typed) {
  std::string out;
  out.reserve(typed.size());
  for (char c : typed) {
    if (c == kControlByte) continue;
    if (c == '\\') {
      out += kEscapedBackslash;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

// ---- Children ----

Game_InterpreterChildren::Game_InterpreterChildren(const Game_InterpreterChildren& other) {
  // Copying a child copies its own children in turn; the owner's AdoptChildren sets Parent on the
  // copies afterwards.
  list_.reserve(other.list_.size());
  for (const auto& child : other.list_) list_.push_back(std::make_unique<Game_EventInterpreter>(*child));
}

Game_InterpreterChildren& Game_InterpreterChildren::operator=(const Game_InterpreterChildren& other) {
  // The full copy is built before the old children are let go, so `other` may even belong to one
  // of them.
  if (this != &other) *this = Game_InterpreterChildren(other);
  return *this;
}

Game_InterpreterChildren::~Game_InterpreterChildren() = default;

// The reference stays valid while the list grows, because each child has its own allocation; it
// ends when that child is removed.
Game_EventInterpreter& Game_InterpreterChildren::Append() {
  list_.push_back(std::make_unique<Game_EventInterpreter>());
  return *list_.back();
}

void Game_InterpreterChildren::RemoveFirst() {
  if (!list_.empty()) list_.erase(list_.begin());
}

void Game_InterpreterChildren::clear() { list_.clear(); }

// ---- Copies, moves, destruction ----

Game_EventInterpreter::Game_EventInterpreter(const Game_EventInterpreter& other)
    : Game_EventInterpreterRecord(other) {
  AdoptChildren();
}

Game_EventInterpreter& Game_EventInterpreter::operator=(const Game_EventInterpreter& other) {
  if (this == &other) return *this;
  // The open input belongs to the state being replaced, so it is deleted while its handle is still
  // known. Its text is not stored.
  DeleteTextInput();
  Game_EventInterpreterRecord::operator=(other);
  AdoptChildren();
  return *this;
}

Game_EventInterpreter::Game_EventInterpreter(Game_EventInterpreter&& other) noexcept
    : Game_EventInterpreterRecord(std::move(other)) {
  AdoptChildren();
  Repoint(&other);
}

Game_EventInterpreter& Game_EventInterpreter::operator=(Game_EventInterpreter&& other) noexcept {
  if (this == &other) return *this;
  DeleteTextInput();
  Game_EventInterpreterRecord::operator=(std::move(other));
  AdoptChildren();
  Repoint(&other);
  return *this;
}

Game_EventInterpreter::~Game_EventInterpreter() {
  // This stores the held text through SetString, so it has to run while the interpreter is still
  // whole.
  CloseTextInputAsCancelled();
  // Children go first, so that their own references are cleared before ours.
  Children.clear();
  Repoint(this);
}

// A child finds its owner through a raw pointer, which names the wrong object once the list has
// been copied or moved; each constructor and assignment above therefore calls this after the
// record is in place.
void Game_EventInterpreter::AdoptChildren() {
  for (size_t i = 0; i < Children.size(); ++i) Children[i].Parent = this;
}

// References to `from` now name this interpreter; when `from` is this one (it is going
// away), they are cleared, so the location falls back on the published values.
void Game_EventInterpreter::Repoint(const Game_EventInterpreter* from) {
  Game_EventInterpreter* to = from == this ? nullptr : this;
  for (Game_EventInterpreter** ref : {&Screen.RunningInterpreter, &Screen.MessageInterpreter,
                                      &Screen.ChoiceInterpreter}) {
    if (*ref == from) *ref = to;
  }
}

// ---- Lifecycle ----

void Game_EventInterpreter::Reset(int32_t top_level) {
  // The variables may have been reset already (title start): nothing is stored.
  DeleteTextInput();
  Depth = 0;
  TopLevel = top_level != 0 ? 1 : 0;
  if (TopLevel) {
    AutoStartCopies.clear();
    // Automatic events run from copies taken here, so a later change to the table does not by
    // itself reach them. Only the low four bits of StartByte count: 0x21 gives 1 and is taken,
    // 0x12 gives 2 and is not.
    for (const Game_CommonEvent& event : CommonEventTable) {
      if ((event.StartByte & kStartTypeMask) == kStartTypeAutomatic) AutoStartCopies.push_back(event);
    }
  }
  ClearRunState();
}

// Drops the list, the children, the loops and a pending return value. CurrentLine and OwnCommands
// are left alone: StartList sets the line itself, and the pickers fill OwnCommands before they
// call it, so clearing it here would lose the event about to run.
void Game_EventInterpreter::ClearRunState() {
  MapNumber = 0;
  MapEventId = -1;
  CommonEventId = -1;
  MessageWait = 0;
  RouteWaitAll = 0;
  KeyWait = 0;
  KeyWaitCounter = 0;
  WaitFrames = 0;
  CommandList = Game_CommandListRef::None();
  Children.clear();
  std::fill_n(BranchState.begin(), kClearedBranchStates, 0);
  LoopIndents.clear();
  LoopCounters.clear();
  LastKey = 0;
  LastPadCode = 0;
  ReturnTarget = 0;
  ReturnSource = 0;
}

void Game_EventInterpreter::StartList(Game_CommandListRef list, int32_t map_event_id,
                                      int32_t common_event_id) {
  // The parameters are copies, so StartReservedCommonEvent can pass MapEventId itself: the member
  // becomes -1 here and gets its old number back below.
  ClearRunState();
  MapNumber = Map.CurrentMapNumber;
  CommandList = list;
  MapEventId = map_event_id;
  CommonEventId = common_event_id;
  CurrentLine = 0;
}

// Finds the list anew on each call from a kind and a number, so an event that no longer exists
// gives null instead of a stale pointer. The kHeld kind is the exception: it carries a direct
// pointer, whose list must outlive the reference.
const std::vector<Game_EventCommand>* Game_EventInterpreter::ResolveCommandList() const {
  switch (CommandList.kind) {
    case Game_CommandListRef::Kind::kNone:
      return nullptr;
    case Game_CommandListRef::Kind::kOwn:
      return &OwnCommands;
    case Game_CommandListRef::Kind::kCommonEvent: {
      const int32_t n = CommandList.number;
      if (n < 0 || static_cast<size_t>(n) >= CommonEventTable.size()) return nullptr;
      return &CommonEventTable[n].Commands;
    }
    case Game_CommandListRef::Kind::kMapEvent: {
      const Game_Event* event = Map.EventById(CommandList.number);
      return event ? &event->RunningCommands : nullptr;
    }
    case Game_CommandListRef::Kind::kHeld:
      return CommandList.held;
  }
  return nullptr;
}

// The index is CurrentCommandLine, a separate member from the CurrentLine that Update advances.
// Null means no list or a line outside it, and callers must check for it.
const Game_EventCommand* Game_EventInterpreter::CurrentCommand() const {
  const std::vector<Game_EventCommand>* list = ResolveCommandList();
  if (list == nullptr || CurrentCommandLine < 0 || static_cast<size_t>(CurrentCommandLine) >= list->size()) {
    return nullptr;
  }
  return &(*list)[CurrentCommandLine];
}

// ---- Per-frame update ----

void Game_EventInterpreter::PublishLocation() const {
  RunningMapEventId = MapEventId;
  RunningCommonEventId = CommonEventId;
  RunningLineNumber = CurrentLine;
}

void Game_EventInterpreter::ReportBudget() const {
  const int64_t elapsed_ms = (platform::GetNowHiPerformanceCount() - Screen.UpdateTimes[0]) / 1000;
  std::string frame_time;
  // With a FrameFactor of 2, the time is reported from 34 ms up and the text names 32 ms as the
  // goal.
  if (elapsed_ms >= int64_t{kBudgetFrameMs} * FrameFactor) {
    frame_time = FormatText(
        Localize("1フレームの処理時間が %d msになっています、1フレームの処理はなるべく%dms以下にしてください"),
        elapsed_ms, kTargetFrameMs * FrameFactor);
  }
  ReportError(Localize("1フレームあたりの処理が500万回を越えました！ 無限ループに入った疑いがあります"),
              std::move(frame_time), FormatEventLocation());
}

void Game_EventInterpreter::Update() {
  if (SaveLoadedByEvent) return;
  PublishLocation();
  for (;;) {
    // The counter lives in Screen, so children and their parents spend one common budget. Going
    // over it sets a rest that AnyWaitHolds finds further down, and the reset gives the following
    // passes a full budget again.
    if (++Screen.CommandCounter > kCommandBudget) {
      ReportBudget();
      WaitFrames = kBudgetRestFrames;
      Screen.CommandCounter = 0;
    }
    // Children come before this interpreter's own waits and commands: while one remains, nothing
    // below runs.
    if (!Children.empty() && !UpdateFirstChild()) return;
    if (TextInput.handle != 0 && !FinishTextInput()) return;
    if (AnyWaitHolds()) return;
    if (!CommandList.IsSet()) {
      if (TopLevel && Depth == 0) PickNextEvent();
      if (!CommandList.IsSet()) return;
    }
    // Published again because a child's Update puts its own numbers there, and because the line
    // changes with each pass.
    PublishLocation();
    // PickNextEvent refreshes the map's events when it finds this set, before it looks at their
    // start requests.
    Map.RefreshFlag = 1;
    Screen.RunningInterpreter = this;
    if (ExecuteCommands() == 0 || Screen.SceneState <= 0) return;
    if (DatabaseErrorFlag >= 1) {
      ReportError(FormatText(Localize("Ev%d Common%d Line%d DBの存在しない部分を読みに行こうとしました"), MapEventId,
                             CommonEventId, CurrentLine));
      DatabaseErrorFlag = 0;
    }
    // Tested again before the line advances, so a command that sets the flag leaves CurrentLine as
    // it stands.
    if (SaveLoadedByEvent) return;
    // The bound keeps the signed increment from overflowing, which would be undefined.
    if (CurrentLine < INT32_MAX) ++CurrentLine;
  }
}

// Runs the first child; false when this interpreter must not go on this frame.
bool Game_EventInterpreter::UpdateFirstChild() {
  Game_EventInterpreter& child = Children.front();
  child.Update();
  // Tested before the child is looked at again, so neither its return value nor its removal is
  // handled in these cases.
  if (SaveLoadedByEvent || Screen.SceneState <= 0) return false;
  if (!child.CommandList.IsSet()) {
    CopyReturnValue();
    Children.RemoveFirst();
  }
  // When one child has ended but another follows, this is still false: with two children, the
  // second first runs on the next Update, and the parent goes on after that one ends.
  return Children.empty();
}

void Game_EventInterpreter::CopyReturnValue() {
  if (ReturnTarget == 0) return;
  if (IsStringSlot(ReturnSource)) {
    SetString(ReturnTarget, GetString(ReturnSource));
  } else {
    SetInt(ReturnTarget, GetInt(ReturnSource));
  }
  // Cleared so that the next child to end does not store a value for this call again.
  ReturnTarget = 0;
  ReturnSource = 0;
}

// False while the input still runs.
bool Game_EventInterpreter::FinishTextInput() {
  const int32_t handle = TextInput.handle;
  const int state = platform::CheckKeyInput(handle);
  if (state == static_cast<int>(platform::TextEntryState::kRunning)) return false;
  Screen.StringInputActive = 0;
  if (state == static_cast<int>(platform::TextEntryState::kCompleted)) {
    SystemState.StringInputState = 0;
    // The text has to be fetched before the handle is deleted.
    const std::string typed = platform::GetKeyInputString(handle);
    platform::DeleteKeyInput(handle);
    TextInput.handle = 0;
    // What was typed is added to the held text: with "ab" held and "c" typed, the variable gets
    // "abc".
    TextInputText += EscapeTypedText(typed);
    SetString(TextInputVariable, TextInputText);
    return true;
  }
  // Cancelled, or a handle the kit no longer knows: the held text stands.
  CloseTextInputAsCancelled();
  TextInputOption = 0;
  return true;
}

// Discards the input without storing text or changing StringInputState; CloseTextInputAsCancelled
// does both on top of this. With no open input it does nothing.
void Game_EventInterpreter::DeleteTextInput() {
  if (TextInput.handle == 0) return;
  Screen.StringInputActive = 0;
  platform::DeleteKeyInput(TextInput.handle);
  TextInput.handle = 0;
}

void Game_EventInterpreter::CloseTextInputAsCancelled() {
  if (TextInput.handle == 0) return;
  DeleteTextInput();
  SystemState.StringInputState = -1;
  SetString(TextInputVariable, TextInputText);
}

// True when this interpreter waits this frame.
bool Game_EventInterpreter::AnyWaitHolds() {
  // The first wait that holds returns at once, so those after it neither count down nor clear:
  // WaitFrames stands still while a message is being waited for.
  if (DownloadWait != 0 || MessageWait) return true;
  if (Screen.ScriptsWaitForTransition()) return true;
  if (RouteWaitTarget != kNoRouteWaitTarget && RouteWaitHolds()) return true;
  if (RouteWaitAll && RouteWaitAllHolds()) return true;
  if (ScrollWait) {
    if (Map.ScrollRemainX > 0 || Map.ScrollRemainY > 0) return true;
    ScrollWait = 0;
  }
  if (KeyWait || KeyWaitCounter > 0) {
    // The frame is held even if this call ends the key wait, so the next command runs on a later
    // Update.
    UpdateKeyWait();
    return true;
  }
  if (WaitFrames > 0) {
    // With a FrameFactor of 2, a wait of 5 goes to 3, 1 and -1: three updates are held and the
    // fourth goes on.
    WaitFrames -= FrameFactor;
    return true;
  }
  return Screen.SceneState == 0;
}

bool Game_EventInterpreter::RouteWaitHolds() {
  // The character is looked up again on each check, from integer 1 of the current command, so the
  // wait also ends when the command or the character is gone.
  const Game_EventCommand* command = CurrentCommand();
  Game_Character* character =
      command != nullptr && command->Ints.size() > 1 ? ResolveCharacter(command->Ints[1]) : nullptr;
  if (character != nullptr && character->ForcedRoute) return true;
  RouteWaitTarget = kNoRouteWaitTarget;
  return false;
}

bool Game_EventInterpreter::RouteWaitAllHolds() {
  bool busy = Player.ForcedRoute != 0;
  for (const Game_Character& member : Player.Party) busy = busy || member.ForcedRoute;
  for (const Game_Event& event : Map.Events) busy = busy || event.ForcedRoute;
  if (!busy) RouteWaitAll = 0;
  return busy;
}

// ---- Picking and ending events ----

void Game_EventInterpreter::PickNextEvent() {
  if (Map.RefreshFlag) Map.RefreshEvents();
  if (StartReservedCommonEvent()) return;
  if (StartRequestedMapEvent()) return;
  StartAutoStartCommonEvent();
}

bool Game_EventInterpreter::StartReservedCommonEvent() {
  const int32_t n = Screen.ReservedCommonEvent;
  if (n < 0) return false;
  // Cleared before the number is checked, so a bad reservation is dropped instead of being tried
  // again at each pick.
  Screen.ReservedCommonEvent = -1;
  // A reservation of a common event the table does not hold starts nothing.
  if (static_cast<size_t>(n) >= CommonEventTable.size()) return false;
  OwnCommands = CommonEventTable[n].Commands;
  StartList(Game_CommandListRef::Own(), MapEventId, n);
  return true;
}

bool Game_EventInterpreter::StartRequestedMapEvent() {
  for (Game_Event& event : Map.Events) {
    // An event passed over because of EraseDuration keeps its request.
    if (!event.StartRequest || event.EraseDuration != -1) continue;
    // Automatic events keep their request and can be picked again after this run; the other start
    // types use it up.
    if (event.StartType != kStartTypeAutomatic) {
      event.StartRequest = 0;
      if (!event.TurnedTowardHero) {
        // Saved before the turn, and only if the event has not been turned already; otherwise the
        // turned direction would be stored as the one to restore.
        event.DirectionBeforeStart = event.Direction;
        event.TurnTowardPlayer();
        event.TurnedTowardHero = 1;
      }
    }
    OwnCommands = event.RunningCommands;
    StartList(Game_CommandListRef::Own(), event.Id, -1);
    return true;
  }
  return false;
}

bool Game_EventInterpreter::StartAutoStartCommonEvent() {
  // The search starts from the first copy at each pick, so an event whose condition stays true
  // keeps those after it from starting.
  for (const Game_CommonEvent& copy : AutoStartCopies) {
    if (!copy.StartConditionHolds()) continue;
    OwnCommands = copy.Commands;
    StartList(Game_CommandListRef::Own(), -1, copy.Number);
    return true;
  }
  return false;
}

void Game_EventInterpreter::EndEvent() {
  CommandList = Game_CommandListRef::None();
  // If Update advances the line after this, it becomes 0.
  CurrentLine = -1;
  LoopIndents.clear();
  LoopCounters.clear();
  // Turning the event back is left to a top-level interpreter at depth 0; a child that ends
  // returns here and keeps its MapEventId.
  if (Screen.ResetPending || !TopLevel || Depth != 0 || MapEventId < 0) return;
  Game_Event* event = Map.EventById(MapEventId);
  if (event == nullptr) return;
  if (event->TurnedTowardHero) {
    event->TurnedTowardHero = 0;
    // A fixed direction, or a saved direction of 0, leaves the event facing as it does now.
    if (!event->DirectionFixed && event->DirectionBeforeStart != 0) {
      event->Direction = static_cast<int16_t>(event->DirectionBeforeStart);
    }
  }
  MapEventId = -1;
}

Game_Character* Game_EventInterpreter::ResolveCharacter(int32_t value) { return CharacterOfValue(GetInt(value)); }

Game_Character* Game_EventInterpreter::CharacterOfValue(int32_t v) {
  if (v == -2) return &Player;
  if (v <= -3) {
    // -3 is party member 0 and -5 is member 2; a number past the party gives null. The negation is
    // done in 64 bits because the lowest 32-bit value has no positive counterpart.
    const int64_t member = -int64_t{v} - 3;
    return member < static_cast<int64_t>(Player.Party.size()) ? &Player.Party[member] : nullptr;
  }
  if (v == -1) return MapEventId == -1 ? nullptr : Map.EventById(MapEventId);
  return Map.EventById(v);
}
