#pragma once
// What the fuzz targets of event scripts share: the reader of their input bytes and of
// hostile command lists, a report kit on which the player acknowledges every error at once, and a clean game
// state for each run.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <string>
#include <system_error>
#include <vector>

#include "base/error_report.h"
#include "data/database_files.h"
#include "interpreter/event_command_codes.h"
#include "interpreter/game_event_command.h"
#include "interpreter/game_event_interpreter.h"
#include "interpreter/game_event_operand.h"
#include "interpreter/game_variable_store.h"
#include "interpreter/screen_commands_testing.h"
#include "map/game_map.h"
#include "platform/files.h"
#include "platform/graphics.h"
#include "platform/system.h"
#include "platform/testing.h"
#include "state/game_input.h"
#include "state/game_screen.h"

namespace event_script_fuzz {

class Bytes {
 public:
  Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  int32_t Int() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(Byte()) << (8 * i);
    return static_cast<int32_t>(v);
  }
  // Mostly small values near the list, sometimes any value.
  int32_t Small() {
    const uint8_t b = Byte();
    return b == 0xFF ? Int() : static_cast<int32_t>(b % 40) - 4;
  }
  // A variable id of the kinds that commands name, or a small literal, or any value.
  int32_t Id() {
    static constexpr int32_t kBases[] = {0,          2'000'000,     2'100'000,     3'000'000,
                                         1'600'000,  15'000'000,    8'000'000,     9'000'000,
                                         1'000'000,  1'000'000'000, 1'100'000'000, 1'300'000'000};
    const uint8_t pick = Byte();
    if (pick == 0xFF) return Int();
    const int32_t base = kBases[pick % (sizeof(kBases) / sizeof(kBases[0]))];
    // Wraps instead of overflowing: any id is a fair input.
    return static_cast<int32_t>(static_cast<uint32_t>(base) + static_cast<uint32_t>(Small()));
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

// A hostile command list of 1 to 48 commands: mostly the codes given, with any
// integers, indents, jump targets and operands. It ends as loaded lists always end.
inline Game_EventOperand ReadOperand(Bytes& in) {
  const uint8_t kind = in.Byte() % 6;
  const int32_t id_integer = in.Small();
  switch (kind) {
    case 0:
      return Game_EventOperand::OwnInteger(id_integer);
    case 1:
      // Wraps instead of overflowing: any set offset is a fair input.
      return Game_EventOperand::NumberSet(in.Small(), static_cast<int32_t>(static_cast<uint32_t>(in.Small()) * 10u),
                                          id_integer);
    case 2:
      return Game_EventOperand::CommonSelf(in.Small(), in.Small(), id_integer);
    case 3:
      return Game_EventOperand::DatabaseCell(in.Byte() % 4, in.Small(), in.Small(), in.Small(), id_integer);
    case 4:
      return Game_EventOperand::Database(in.Byte() % 4);
    default:
      return Game_EventOperand::FieldDefault(in.Byte() % 4, in.Small(), in.Small());
  }
}

inline std::vector<Game_EventCommand> ReadScript(Bytes& in, std::span<const int32_t> codes) {
  static constexpr const char* kLabels[] = {"a", "b", ""};
  std::vector<Game_EventCommand> list(1 + in.Byte() % 48);
  for (Game_EventCommand& c : list) {
    const uint8_t pick = in.Byte();
    const int32_t code = pick < codes.size() * 5 ? codes[pick % codes.size()] : in.Int();
    c.Indent = static_cast<int8_t>(in.Byte() % 8 == 0 ? in.Byte() : in.Byte() % 4);
    c.Ints.assign(1, code);
    for (int i = in.Byte() % 9; i > 0; --i) c.Ints.push_back(in.Byte() % 3 == 0 ? in.Int() : in.Id());
    if (in.Byte() % 2) c.Strings.push_back(kLabels[in.Byte() % 3]);
    for (int i = in.Byte() % 13; i > 0; --i) c.JumpTargets.push_back(in.Small());
    for (int i = in.Byte() % 4; i > 0; --i) c.Operands.push_back(ReadOperand(in));
  }
  list.back().Ints.assign(1, -1);
  return list;
}

// A variable operation's range walks every target that holds a value, one at a time:
// a range through the number sets, the random ids or the system variables visits a
// million of them, seconds per input under the sanitizers. Such a range keeps at most
// this many targets; one over the databases (which these targets leave without types)
// or past them keeps its count, as it passes over empty stretches whole.
// The fast forms count too: the common events' pre-pass turns them back into the
// ordinary operation when it cannot prepare them.
inline constexpr int32_t kMostWalkedTargets = 32;

inline bool IsVariableOperation(int32_t code) {
  using namespace event_code;
  return code == kVariableOperation || (code >= kFastArithmeticFirst && code <= kFastArithmeticLastWritten);
}

inline void BoundWalkedRanges(std::vector<Game_EventCommand>& list) {
  constexpr uint32_t kFlagTargetIndirect = 1u << 4;
  constexpr uint32_t kFlagRange = 1u << 16;
  constexpr int32_t kCellTarget = 1'100'000'000;
  for (Game_EventCommand& c : list) {
    if (c.Ints.size() < 6 || !IsVariableOperation(c.Ints[0])) continue;
    const auto flags = static_cast<uint32_t>(c.Ints[4]);
    if (!(flags & kFlagRange)) continue;
    const bool passes_over_empty_stretches =
        !(flags & kFlagTargetIndirect) && c.Ints[1] >= variable_id::kUserDatabase && c.Ints[1] != kCellTarget;
    if (!passes_over_empty_stretches) c.Ints[5] = std::min(c.Ints[5], kMostWalkedTargets);
  }
}

class AcknowledgingKit : public ErrorReportKit {
 public:
  // A script that loops over a reporting command reports tens of thousands of times in
  // one input, each report drawn and logged: past a budget the player closes the
  // window, which stops every interpreter as it would in the game.
  void LimitReportsFromNow(uint64_t reports) { last_report_allowed_ = ErrorReportsMade() + reports; }
  void FlushPendingSaves() override {}
  bool WindowAskedToClose() override { return ErrorReportsMade() > last_report_allowed_; }
  void Flip() override {}
  int ProcessMessages() override { return 0; }
  void UpdateInput() override { Input.ButtonsPressed[kButtonDecide] = 1; }
  void WaitMs(int) override {}

 private:
  uint64_t last_report_allowed_ = UINT64_MAX;
};

// Reports one input may make before the window closes. Each draws its panel and logs;
// the first few reach every part of the report, and later ones mostly repeat them.
inline constexpr uint64_t kReportsPerInput = 3;

// Each frame's command counter starts this far below the budget, so that an endless
// loop reaches the budget report within a list's length, not hundreds of thousands of
// commands: a loop may repeat a save, a report or a range of kMostWalkedTargets at
// every pass. A list holds at most 48 commands.
inline constexpr int32_t kFrameCommandsBeforeBudget = 50;

// Runs a script for a few frames as the map scene would, each frame's counter a little
// below the budget, until the window closes. The two loop stacks must stay in step.
inline void RunFrames(Game_EventInterpreter& interpreter, int frames) {
  for (int frame = 0; frame < frames; ++frame) {
    Screen.CommandCounter = Game_EventInterpreter::kCommandBudget - kFrameCommandsBeforeBudget;
    interpreter.Update();
    if (interpreter.LoopIndents.size() != interpreter.LoopCounters.size()) std::abort();
    if (Screen.SceneState == -1) break;  // the window closed
  }
  Screen.RunningInterpreter = nullptr;
}

// The folder is made in memory where the machine has a memory file system: saves sync
// every file they write, which on a disk costs more than many inputs do.
inline bool MakeFolder(const char* name_template, std::string& folder) {
  for (const char* root : {"/dev/shm/", "/tmp/"}) {
    folder = std::string(root) + name_template;
    if (mkdtemp(folder.data()) != nullptr) return true;
  }
  return false;
}

// Runs in a folder of its own, so that reports write their log there and file
// commands read and write there.
inline void Initialize(const char* name_template, AcknowledgingKit& kit) {
  static std::string folder;
  if (MakeFolder(name_template, folder)) {
    // Campaigns start many processes: each takes its folder away when it ends.
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(folder, ignored);
    });
    platform::SetCurrentFolder(folder + "/");
    // File commands work in the game folder: it must be this one too.
    platform::testing::SetExecutableFolder(folder + "/");
  }
  platform::SetScreenMode(640, 480);
  SetErrorReportKitForTest(&kit);
  // Scripts may end the game or load a save whose database files are missing here:
  // either would end the fuzzing process.
  SetEndGameForTest([] {});
  SetDatabaseExitHandler([](int) {});
}

// A map scene that runs on map 1.
inline void ResetGameState() {
  Screen = Game_Screen();
  Screen.SceneState = 1;
  Map = Game_Map();
  Map.CurrentMapNumber = 1;
}

}  // namespace event_script_fuzz
