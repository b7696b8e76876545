// The save commands: save, load and replay a slot, and read or write one value of a
// save file. They choose the file and check its name; the save manager does the rest.
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "base/error_report.h"
#include "base/event_location.h"
#include "base/file_utilities.h"
#include "catalogue/localize.h"
#include "interpreter/command_paths.h"
#include "interpreter/common_events.h"
#include "interpreter/game_event_interpreter.h"
#include "interpreter/game_variable_store.h"
#include "save/deferred_load.h"
#include "save/game_save_manager.h"
#include "save/save_file_names.h"

namespace {

constexpr const char* kErrorText = "<<ERROR>>";
// A backslash as message text stores it when it is to be taken literally.
constexpr const char* kLiteralBackslash = "\x01\x02\x01";
constexpr int32_t kModeSave = 0;
constexpr int32_t kModeLoad = 1;
constexpr int32_t kModeReplay = 2;
// Integer 4 is read only from commands this long.
constexpr size_t kIntegersWithIndirectId = 5;
constexpr int32_t kIndirectIdBit = 1;

constexpr const char* kOutsideGameFolder = "エラー：ゲームフォルダ外部にはファイル出力/読込はできません([./]も使えません)";
constexpr const char* kParallelLoad = "【エラー】クラッシュの危険があるため、並列実行イベント内でのロードはできません！";

struct SaveFile {
  int32_t slot = 0;
  std::string prefix = kDefaultSavePrefix;
};

std::string SlotName(const SaveFile& file) {
  if (file.slot == 0) return file.prefix;
  char number[16];
  std::snprintf(number, sizeof number, "%.2i", static_cast<int>(file.slot));
  return file.prefix + number + ".sav";
}

// The file integer 2 names: a slot of the default prefix, or a whole file name. None
// when the name leaves the game folder or names the game's data (which the manager
// would rename aside if it does not read as a save).
std::optional<SaveFile> ChooseSaveFile(Game_EventInterpreter& in, const Game_EventCommand& c, bool is_number) {
  SaveFile file;
  const int32_t id = c.IntOrZero(2);
  if (is_number) {
    file.slot = in.GetInt(id);
  } else {
    file.prefix = ReplaceAll(ReplaceAll(in.GetString(id), kLiteralBackslash, "\\"), "\\\\", "\\");
  }
  const std::string name = SlotName(file);
  // Checked through the save manager's own listings, which it opens the file by: a save
  // menu's names in a busy Save folder then cost no listing of their own.
  if (!IsCommandPathAllowed(name, &SaveManager.Listings()) || IsProtectedDataFile(name)) {
    ReportError(Localize(kOutsideGameFolder), file.prefix, FormatEventLocation());
    return std::nullopt;
  }
  return file;
}

// The variable id inside the file, given directly or through a variable.
int32_t SaveDataId(Game_EventInterpreter& in, const Game_EventCommand& c) {
  const bool indirect = c.Ints.size() >= kIntegersWithIndirectId && (c.IntOrZero(4) & kIndirectIdBit) != 0;
  return indirect ? in.GetInt(c.IntOrZero(3)) : c.IntOrZero(3);
}

}  // namespace

int32_t Game_EventInterpreter::CmdSaveLoad() {
  const Game_EventCommand* c = CurrentCommand();
  if (c == nullptr) return 1;
  SaveManager.FlushPending();
  const std::optional<SaveFile> file = ChooseSaveFile(*this, *c, GetString(c->IntOrZero(2)) == kErrorText);
  if (!file) return 1;
  switch (c->IntOrZero(1)) {
    case kModeSave:
      SaveManager.SaveSlot(file->slot, file->prefix);
      break;
    case kModeLoad:
      if (ParallelFlag >= 1) {
        ReportError(Localize(kParallelLoad), FormatEventLocation(), "");
        break;
      }
      // Only checked here: the frame loads once no script runs (the load replaces the
      // interpreters, this one among them).
      if (SaveManager.LoadSlot(file->slot, false, false, file->prefix)) {
        RequestEventLoad(file->slot, file->prefix);
        SaveLoadedByEvent = 1;
      }
      break;
    case kModeReplay:
      if (SaveManager.LoadSlot(file->slot, false, true, file->prefix)) SaveLoadedByEvent = 1;
      break;
    default:
      break;
  }
  return 1;
}

int32_t Game_EventInterpreter::CmdReadSaveData() {
  const Game_EventCommand* c = CurrentCommand();
  if (c == nullptr) return 1;
  const std::optional<SaveFile> file = ChooseSaveFile(*this, *c, VariableId_IsNumber(c->IntOrZero(2)));
  if (!file) return 1;
  const int32_t id = SaveDataId(*this, *c);
  const int32_t target = c->IntOrZero(1);
  if (VariableId_IsNumber(target)) {
    SetInt(target, SaveManager.ReadSlotNumber(file->slot, id, file->prefix));
  } else {
    SetString(target, SaveManager.ReadSlotString(file->slot, id, file->prefix));
  }
  return 1;
}

int32_t Game_EventInterpreter::CmdWriteSaveData() {
  const Game_EventCommand* c = CurrentCommand();
  if (c == nullptr) return 1;
  const std::optional<SaveFile> file = ChooseSaveFile(*this, *c, VariableId_IsNumber(c->IntOrZero(2)));
  if (!file) return 1;
  const int32_t id = SaveDataId(*this, *c);
  const int32_t source = c->IntOrZero(1);
  // Only the file's snapshot changes: the file is written at the next flush.
  if (VariableId_IsNumber(source)) {
    SaveManager.WriteSlotNumber(file->slot, id, GetInt(source), file->prefix);
  } else {
    SaveManager.WriteSlotString(file->slot, id, GetString(source), file->prefix);
  }
  return 1;
}
