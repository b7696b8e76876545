// The file operations of the string command. Every name passes the command path guard
// first: a file outside the game folder is never read, written or listed, whatever
// the current folder is.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/error_report.h"
#include "base/event_location.h"
#include "base/file_utilities.h"
#include "base/test_play_mode.h"
#include "base/text_encoding.h"
#include "catalogue/localize.h"
#include "data/archive_file_system.h"
#include "data/game_settings.h"
#include "interpreter/command_paths.h"
#include "interpreter/string_operation.h"
#include "interpreter/string_operation_steps.h"
#include "platform/files.h"

namespace string_operation {

namespace {

constexpr const char* kOutsideGameFolder = "エラー：ゲームフォルダ外部にはファイル出力/読込はできません([./]も使えません)";
constexpr const char* kAbsoluteOrParent =
    "[文字列操作] ﾃｽﾄ専用ｴﾗｰ:絶対ｱﾄﾞﾚｽ指定か上位ﾌｫﾙﾀﾞ指定(..)が行われています。";
constexpr int32_t kWriteBom = 1;

bool NamesDriveOrParent(const std::string& name) {
  return name.find(':') != std::string::npos || name.find("..") != std::string::npos;
}

// Reads and the Base64 of a file: a refused name is reported in test play only.
bool MayRead(const std::string& name) {
  if (!NamesDriveOrParent(name) && IsCommandPathAllowed(name)) return true;
  if (TestPlayMode) ReportError(Localize(kAbsoluteOrParent), Localize(kOutsideGameFolder), FormatEventLocation());
  return false;
}

// The whole file through the file layer (archives included); false when it cannot be
// opened.
bool ReadWhole(const std::string& name, std::vector<uint8_t>* bytes) {
  return data::ArchiveFs_ReadWholeFile(CommandPathInGameFolder(name), bytes);
}

}  // namespace

std::optional<int32_t> FileOption(const Game_EventCommand& c) {
  if (c.Ints.size() < 5) return std::nullopt;
  return c.Ints[4];
}

std::optional<std::string> ReadTextFile(const std::string& name, const Game_EventCommand& c) {
  if (!MayRead(name)) return std::nullopt;
  std::vector<uint8_t> bytes;
  if (!ReadWhole(name, &bytes)) return std::string(kNoFile);
  // The text ends at its first zero byte.
  std::string text(bytes.begin(), bytes.end());
  text.resize(std::min(text.size(), text.find('\0')));
  return ConvertReadText(std::move(text), FileOption(c).value_or(0), Game_Settings::Utf8Flag);
}

void WriteTextFile(const std::string& name, const std::string& text, const Game_EventCommand& c) {
  if (name.empty() && TestPlayMode) {
    ReportError(Localize("[文字列操作] テスト専用エラー:書き込み先が空欄です。ファイル出力しませんでした。"),
                FormatEventLocation(), "");
    return;
  }
  if (NamesDriveOrParent(name)) {
    if (TestPlayMode) ReportError(Localize(kAbsoluteOrParent), Localize(kOutsideGameFolder), FormatEventLocation());
    return;
  }
  if (!IsCommandPathAllowed(name)) {
    ReportError(Localize(kOutsideGameFolder), name, FormatEventLocation());
    return;
  }
  // Refused before any folder is made, so that a refused write leaves nothing behind.
  if (IsProtectedDataFile(name)) {
    ReportError(Localize("【文字列操作】Basicdataと名の付くフォルダ内に.datや.projectファイルを出力することはできません。"),
                name, FormatEventLocation());
    return;
  }
  std::string bytes = text;
  if (Game_Settings::Utf8Flag == 0) bytes = ConvertWideToCodePage(GameCodePageLocale(), ConvertUtf8ToWide(bytes));
  if (FileOption(c) == kWriteBom && !bytes.starts_with(kUtf8Bom)) bytes.insert(0, kUtf8Bom);
  // An empty name names the game folder itself, which is no file.
  bool written = !name.empty();
  if (written) {
    CreateDirectoryPath(name, GetExeFolderUtf8());
    written = platform::WriteTextFileSafely(CommandPathInGameFolder(name), bytes) == platform::FileWriteResult::kWritten;
  }
  if (!written) {
    ReportError(Localize("【テキスト出力】 ファイルを出力できませんでした。"),
                Localize("フォルダが存在しないか、アクセス制限されている可能性があります"), name);
  }
}

std::optional<std::string> ListFolder(const std::string& name) {
  if (!IsCommandPathAllowed(name)) {
    if (TestPlayMode) ReportError(Localize(kAbsoluteOrParent), name, FormatEventLocation());
    return std::nullopt;
  }
  const std::string path = CommandPathInGameFolder(name);
  if (!name.empty() && !platform::FileExists(path)) {
    ReportError(Localize("【文字列操作】指定されたフォルダが存在しません。"), name, FormatEventLocation());
    return std::nullopt;
  }
  if (!platform::IsFolder(path)) return std::string(kErrorText);
  // Listed by its path: the current folder stays where it is for everyone else.
  std::string list;
  platform::FindData entry;
  const int search = platform::FindFirst(path + "/*", &entry);
  if (search < 0) return list;
  do {
    if (entry.name == "." || entry.name == "..") continue;
    if (!list.empty()) list += '\n';
    list += entry.name;
  } while (platform::FindNext(search, &entry));
  platform::FindClose(search);
  return list;
}

std::optional<std::string> ReadFileAsBase64(const std::string& name) {
  if (!MayRead(name)) return std::nullopt;
  std::vector<uint8_t> bytes;
  if (!ReadWhole(name, &bytes)) return std::string(kNoFile);
  return EncodeBase64(bytes.data(), bytes.size());
}

}  // namespace string_operation
