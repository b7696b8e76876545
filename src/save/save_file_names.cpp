#include "save/save_file_names.h"

#include "base/error_report.h"
#include "catalogue/localize.h"
#include "save/game_save_manager.h"

namespace {

constexpr std::string_view kSaveExtension = ".sav";

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EndsWithIgnoringCase(std::string_view text, std::string_view end) {
  if (text.size() < end.size()) return false;
  const std::string_view tail = text.substr(text.size() - end.size());
  for (size_t i = 0; i < end.size(); ++i) {
    if (LowerAscii(tail[i]) != LowerAscii(end[i])) return false;
  }
  return true;
}

}  // namespace

bool MaySetSaveFileAside(std::string_view name) {
  return EndsWithIgnoringCase(name, kSaveExtension) || name == Game_SaveManager::SlotFileName(0, kDefaultSavePrefix);
}

void ReportFileLeftInPlace(const std::string& name) {
  ReportError(Localize("セーブデータとして読み込めないファイルです。ファイル名は変更しません"), name, "");
}
