#include "save/save_file_names.h"

#include "base/error_report.h"
#include "catalogue/localize.h"
#include "data/game_data_file_stream.h"
#include "platform/files.h"
#include "save/game_save_manager.h"

namespace {

constexpr std::string_view kSaveExtension = ".sav";

}  // namespace

// Decided by the file the name reached when it was read, as the snapshots are:
// "save/savedata" opens the default save as "Save/SaveData" does, and "Save/Slot.sav."
// opens "Save/Slot.sav".
bool MaySetSaveFileAside(Game_SaveManager& manager) {
  const std::u32string entry = platform::FileNameKey(platform::LastPathElement(manager.CurrentPath));
  if (entry.ends_with(platform::FileNameKey(kSaveExtension))) return true;
  return manager.KeyOf(manager.CurrentFile) ==
         manager.KeyOf(Game_SaveManager::SlotFileName(0, kDefaultSavePrefix));
}

std::string SetSaveFileAside(const Game_SaveManager& manager, std::string_view suffix) {
  return RenameFileAside(manager.CurrentPath, suffix);
}

void ReportFileLeftInPlace(const std::string& name) {
  ReportError(Localize("セーブデータとして読み込めないファイルです。ファイル名は変更しません"), name, "");
}
