#pragma once
// Game_EventInterpreter: the state of one running script, and its per-frame update.
//
// One type serves the main interpreter, the interpreters of parallel common events
// and parallel map-event pages, and the children that event calls create. Each frame
// Update lets the first child run, finishes a text input, honours the waits, picks the
// next event (main interpreter) and runs commands through ExecuteCommands until one
// waits, the frame's budget is spent or the event ends.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "interpreter/common_events.h"
#include "interpreter/game_event_command.h"
#include "net/download_wait_cell.h"

class Game_EventInterpreter;
class Game_Character;
class RangeReports;
struct MessageTextOptions;

// The command list an interpreter runs, held as a place rather than an address:
// common events are named by number and map events by id, so that a reload or growth
// of the common-event table, or a page change, never leaves an interpreter pointing at
// freed commands. Resolved each time a dispatch starts.
// A list held by address (kHeld) belongs to a map event that owns the interpreter too
// and points it at its new list whenever it is copied or moved.
struct Game_CommandListRef {
  enum class Kind : uint8_t { kNone, kOwn, kCommonEvent, kMapEvent, kHeld };
  Kind kind = Kind::kNone;
  // The common event's number or the map event's id.
  int32_t number = 0;
  const std::vector<Game_EventCommand>* held = nullptr;

  static Game_CommandListRef None() { return {}; }
  static Game_CommandListRef Own() { return {Kind::kOwn, 0}; }
  static Game_CommandListRef CommonEvent(int32_t n) { return {Kind::kCommonEvent, n}; }
  static Game_CommandListRef MapEvent(int32_t id) { return {Kind::kMapEvent, id}; }
  static Game_CommandListRef Held(const std::vector<Game_EventCommand>* list) { return {Kind::kHeld, 0, list}; }
  bool IsSet() const { return kind != Kind::kNone; }
  bool operator==(const Game_CommandListRef&) const = default;
};

// The called scripts of an interpreter. Copies are deep; the addresses of the children
// stay put while the list changes, so a running child is never moved.
class Game_InterpreterChildren {
 public:
  Game_InterpreterChildren() = default;
  Game_InterpreterChildren(const Game_InterpreterChildren& other);
  Game_InterpreterChildren& operator=(const Game_InterpreterChildren& other);
  Game_InterpreterChildren(Game_InterpreterChildren&&) noexcept = default;
  Game_InterpreterChildren& operator=(Game_InterpreterChildren&&) noexcept = default;
  ~Game_InterpreterChildren();

  bool empty() const { return list_.empty(); }
  size_t size() const { return list_.size(); }
  Game_EventInterpreter& front() { return *list_.front(); }
  Game_EventInterpreter& operator[](size_t i) { return *list_[i]; }
  const Game_EventInterpreter& operator[](size_t i) const { return *list_[i]; }
  // Appends a newly constructed interpreter and returns it.
  Game_EventInterpreter& Append();
  void RemoveFirst();
  void clear();

 private:
  std::vector<std::unique_ptr<Game_EventInterpreter>> list_;
};

// A kit text-input handle that only its owner holds: a copy (a save snapshot) has none.
struct Game_OwnedTextInput {
  int32_t handle = 0;  // 0: none (the kit never hands out 0)

  Game_OwnedTextInput() = default;
  Game_OwnedTextInput(const Game_OwnedTextInput&) {}
  Game_OwnedTextInput& operator=(const Game_OwnedTextInput&) { return *this; }
  Game_OwnedTextInput(Game_OwnedTextInput&& other) noexcept : handle(other.handle) { other.handle = 0; }
  Game_OwnedTextInput& operator=(Game_OwnedTextInput&& other) noexcept {
    handle = other.handle;
    other.handle = 0;
    return *this;
  }
};

// Every field, in order; the class below adds what copies, moves and destruction must
// keep straight (children's parent, the screen state's references, the text input).
struct Game_EventInterpreterRecord {
  static constexpr int kBranchStateCount = 500;
  // The entries of the branch state that a run-state clear resets.
  static constexpr int kClearedBranchStates = 50;
  static constexpr int32_t kNoRouteWaitTarget = -1000;

  uint8_t TopLevel = 0;
  int32_t Depth = 0;
  // Index of the current command; -1 after the end.
  int32_t CurrentLine = 0;
  uint8_t MessageWait = 0;
  uint8_t RouteWaitAll = 0;
  uint8_t KeyWait = 0;
  int32_t MapNumber = 0;
  // -1 while no map event runs the script.
  int32_t MapEventId = 0;
  int32_t CommonEventId = 0;
  int32_t KeyWaitCounter = 0;
  // In 60 Hz frames.
  int32_t WaitFrames = 0;
  Game_InterpreterChildren Children;
  Game_EventInterpreter* Parent = nullptr;
  std::array<int32_t, kBranchStateCount> BranchState{};
  Game_CommandListRef CommandList;
  std::vector<Game_EventCommand> OwnCommands;
  std::vector<Game_CommonEvent> AutoStartCopies;
  std::vector<int32_t> LoopIndents;
  // Repetitions left of each open loop, in step with LoopIndents.
  std::vector<int32_t> LoopCounters;
  int32_t LastKey = 0;
  int32_t LastPadCode = 0;
  Game_OwnedTextInput TextInput;
  int32_t TextInputVariable = 0;
  std::string TextInputText;
  int32_t TextInputOption = 0;
  int32_t AskedKey = 0;
  // Non-zero while a download this script waits on runs.
  DownloadWaitCell DownloadWait;
  int32_t RouteWaitTarget = kNoRouteWaitTarget;
  int32_t ParallelFlag = 0;
  // Line of the command being dispatched, in the list that CommandList names.
  int32_t CurrentCommandLine = 0;
  // Variable id that receives a child's return value; 0 none.
  int32_t ReturnTarget = 0;
  // Absolute id, in the child's common event, that holds the return value.
  int32_t ReturnSource = 0;
  uint8_t ScrollWait = 0;
};

class Game_EventInterpreter : public Game_EventInterpreterRecord {
 public:
  // All interpreters of a frame together run at most this many commands.
  static constexpr int32_t kCommandBudget = 5'000'000;
  // Frames an interpreter rests after it has spent the budget.
  static constexpr int32_t kBudgetRestFrames = 3;
  static constexpr int32_t kEndlessLoopCount = 2'000'000'000;
  // Branch state of a level whose case was entered.
  static constexpr int32_t kCaseEntered = -100;

  Game_EventInterpreter() = default;
  // A copy takes every field and copies the children (which name the copy as their
  // parent); it holds no text input.
  Game_EventInterpreter(const Game_EventInterpreter& other);
  Game_EventInterpreter& operator=(const Game_EventInterpreter& other);
  // A move also re-points the screen state's references to the interpreter.
  Game_EventInterpreter(Game_EventInterpreter&& other) noexcept;
  Game_EventInterpreter& operator=(Game_EventInterpreter&& other) noexcept;
  // Ends an open text input as a cancel would, and clears the screen state's
  // references to this interpreter.
  ~Game_EventInterpreter();

  // ---- Lifecycle ----
  void Reset(int32_t top_level);
  void ClearRunState();
  // Starts `list` at line 0 as map event `map_event_id` / common event
  // `common_event_id` on the current map, as the event pickers and slots do.
  void StartList(Game_CommandListRef list, int32_t map_event_id, int32_t common_event_id);

  // ---- Per-frame update ----
  void Update();
  void PickNextEvent();
  void EndEvent();
  // The list CommandList names now, or none.
  const std::vector<Game_EventCommand>* ResolveCommandList() const;
  // The command being dispatched (re-read from the list), or none.
  const Game_EventCommand* CurrentCommand() const;
  Game_Character* ResolveCharacter(int32_t value);
  // The character a value already read names: -1 the running map event, -2 the hero,
  // -3 and below the party members, 0 and above a map event of the current map.
  Game_Character* CharacterOfValue(int32_t v);
  // Draws the string-input field of the deepest called script, when it has one.
  void DrawStringInput();

  // ---- Dispatch and flow control ----
  int32_t ExecuteCommands();
  void SkipToBranchEnd();
  void CmdBreakLoop();
  void CmdCode213();

  // ---- Variables in the context of the running event ----
  // Variable access for this script's commands: ids of the running map event's and
  // common event's own values are resolved, and self variables of map events are
  // those of this script's map. The writers also log watched variables.
  int32_t GetInt(int32_t id);
  void SetInt(int32_t id, int32_t value);
  std::string GetString(int32_t id);
  void SetString(int32_t id, std::string text);
  // How this script's texts are expanded: in its own map event, common event and map.
  MessageTextOptions TextOptions() const;

  // ---- The windows this script waits on, as they close ----
  void EndMessageWait();
  // Branch state `slot` takes the choice's result; a slot outside the branch states
  // leaves the script waiting as it is.
  void TakeChoiceResult(int32_t slot, int32_t result);

  // ---- Handlers of the other commands ----
  void UpdateKeyWait();
  int32_t CmdMessage();
  int32_t CmdChoice();
  // Hands the choices of a 102 command to the choice window; false when every choice
  // is empty, which takes the cancel branch at once and opens no window.
  bool SetupChoices(Game_EventCommand command);
  int32_t CmdCloseChoice();
  int32_t CmdCloseMessage();
  int32_t CmdDebugText();
  int32_t CmdClearDebugText();
  int32_t CmdNumberCondition();
  int32_t CmdStringCondition();
  int32_t CmdVariableOperation();
  int32_t CmdStringOperation();
  int32_t CmdKeyInput();
  int32_t CmdVariableOperationPlus();
  int32_t CmdInputSimulation();
  int32_t CmdInputControl();
  int32_t CmdTransfer();
  int32_t CmdSound();
  int32_t CmdRemovedSpeech();
  int32_t CmdPicture();
  int32_t CmdColorTone();
  int32_t CmdTransitionSetting();
  int32_t CmdCaptureScreen();
  int32_t CmdRunTransition();
  int32_t CmdEraseEvent();
  int32_t CmdReturnToTitle();
  int32_t CmdEndGame();
  int32_t CmdFreezeMap();
  int32_t CmdUnfreezeMap();
  int32_t CmdWait();
  int32_t CmdSetMoveRoute();
  int32_t CmdWaitAllRoutes();
  int32_t CmdCallEvent();
  int32_t CmdReserveEvent();
  int32_t CmdSaveLoad();
  int32_t CmdReadSaveData();
  int32_t CmdWriteSaveData();
  int32_t CmdMovesDuringEventsOn();
  int32_t CmdMovesDuringEventsOff();
  int32_t CmdSetTileFlag();
  int32_t CmdSwitchTileset();
  int32_t CmdFillMapTiles();
  int32_t CmdDatabase();
  int32_t CmdDatabaseCsv();
  int32_t CmdDatabaseInsertRemove();
  int32_t CmdDownload();
  int32_t CmdPartyMember();
  int32_t CmdShakeScreen();
  int32_t CmdScroll();
  int32_t CmdEffect();
  int32_t CmdCallEventByName();
  int32_t CmdSpecial();

 private:
  void PublishLocation() const;
  void ReportBudget() const;
  bool UpdateFirstChild();
  void CopyReturnValue();
  bool FinishTextInput();
  void DeleteTextInput();
  void CloseTextInputAsCancelled();
  bool AnyWaitHolds();
  bool RouteWaitHolds();
  bool RouteWaitAllHolds();
  bool StartReservedCommonEvent();
  bool StartRequestedMapEvent();
  bool StartAutoStartCommonEvent();
  void AdoptChildren();
  void Repoint(const Game_EventInterpreter* from);

  // Event calls.
  size_t CallChainLength() const;
  bool RefuseLongChain(const std::string& callee) const;
  static std::string CommonEventCallee(int32_t n);
  void CallMapEvent(int32_t read_id, int32_t page);
  void StartCommonEventChild(const Game_EventCommand& c, int32_t n);
  int32_t AbsoluteReturnTarget(int32_t stored) const;
  bool LoadCommonEventFileForCall(const std::string& name, int32_t& n);

  // Flow control on the command at the current line of `list`.
  void RunCaseCommand(const std::vector<Game_EventCommand>& list, const Game_EventCommand& c);
  void RunChoiceCase(const std::vector<Game_EventCommand>& list, const Game_EventCommand& c);
  void RunCountedLoop(const std::vector<Game_EventCommand>& list, const Game_EventCommand& c);
  void RunContinue(const std::vector<Game_EventCommand>& list);
  void RunLoopEnd(const std::vector<Game_EventCommand>& list, const Game_EventCommand& c);
  void BreakLoop(const std::vector<Game_EventCommand>& list);
  void SkipToBranchEnd(const std::vector<Game_EventCommand>& list);
  void JumpToLabel(const std::vector<Game_EventCommand>& list, const Game_EventCommand& c);
  void WalkBackToIndent(const std::vector<Game_EventCommand>& list, int32_t indent);
  void PopLoop();
  void PushLoop(int32_t indent, int32_t counter);
  int32_t& BranchStateOf(const Game_EventCommand& c);
  bool BranchStateIs(const Game_EventCommand& c, size_t integer);
  void SetBranchState(const Game_EventCommand& c, int32_t value);
  void JumpToLine(int32_t n) { CurrentLine = n; }
  void GoToLine(int32_t n) { CurrentLine = n == INT32_MIN ? n : n - 1; }

  // The variable operation and the number condition, general and prepared.
  void RunVariableOperation(const Game_EventCommand& c);
  // False when an error ended the command; `reports` tells a range when to end.
  bool RunVariableOperationOn(const Game_EventCommand& c, int32_t target, RangeReports* reports);
  void RunVariableOperationOnText(const Game_EventCommand& c, int32_t target);
  void RunPreparedVariableOperation(const Game_EventCommand& c, int32_t form);
  // A number slot's value, or the integer at the start of a string slot's text.
  int32_t ReadVariableOperand(int32_t id);
  void RunPreparedNumberCondition(const Game_EventCommand& c);

  // The fast forms that the dispatcher runs itself.
  void RunFastCondition(const Game_EventCommand& c, int32_t comparison);
  void RunFastArithmetic(const Game_EventCommand& c, int32_t form);
  // 250100 (direction 0, the database receives) and 250101 (1, the variable receives).
  void RunFastDatabase(const Game_EventCommand& c, int32_t direction);
  int32_t ReadOperand(const Game_EventCommand& c, size_t k);
  void WriteOperand(const Game_EventCommand& c, size_t k, int32_t value);
};
