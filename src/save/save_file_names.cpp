#include "save/save_file_names.h"

#include "base/error_report.h"
#include "catalogue/localize.h"
#include "data/game_data_file_stream.h"
#include "platform/files.h"
#include "save/game_save_manager.h"

namespace {

constexpr std::string_view kSaveExtension = ".sav";

}  // namespace

// Decided by the file the name reaches, as the snapshots are: "save/savedata" opens the
// default save as "Save/SaveData" does, and "Save/Slot.sav." opens "Save/Slot.sav".
bool MaySetSaveFileAside(std::string_view name) {
  const std::string file = platform::ResolvePath(name);
  if (platform::FileNameKey(platform::LastPathElement(file)).ends_with(platform::FileNameKey(kSaveExtension))) return true;
  const std::string default_save = Game_SaveManager::SlotFileName(0, kDefaultSavePrefix);
  return SaveManager.KeyOf(std::string(name)) == SaveManager.KeyOf(default_save);
}

std::string SetSaveFileAside(std::string_view name, std::string_view suffix) {
  return RenameFileAside(platform::ResolvePath(name), suffix);
}

void ReportFileLeftInPlace(const std::string& name) {
  ReportError(Localize("セーブデータとして読み込めないファイルです。ファイル名は変更しません"), name, "");
}
