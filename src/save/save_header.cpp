/*
 * Ties a save to the game and format that wrote it. Title and version pass through the shared
 * SaveStream, and the check reads them in the order they were written. The version read stays in
 * the stream even when the check then refuses the file. A different title or a version above
 * kWriteFormatVersion is refused, while an older version passes.
 */
#include "save/save_header.h"

#include <cstring>
#include <string>
#include <string_view>

#include "base/error_report.h"
#include "base/text_encoding.h"
#include "catalogue/format_text.h"
#include "catalogue/localize.h"
#include "data/game_save_stream.h"
#include "data/game_settings.h"
#include "save/game_save_manager.h"
#include "save/save_file_layout.h"
#include "save/save_file_names.h"

namespace {

constexpr int kTitleSettingsString = 0;
constexpr const char* kAnotherGameSuffix = ".anotherGame";

std::string RenameForeignFile() { return SetSaveFileAside(SaveManager, kAnotherGameSuffix); }

}  // namespace

bool SaveHeader_Write() {
  const std::string& title = Game_Settings::GetString(kTitleSettingsString);
  if (title.size() + 1 > static_cast<size_t>(kSaveMaxTitleLength)) return false;
  // The length goes through uint16_t so that long titles survive the signed field: 40,001 is
  // stored as -25,535, and SaveHeader_Check casts it back to 40,001.
  const int32_t length = static_cast<int32_t>(title.size()) + 1;
  SaveStream.format_version = Game_SaveStream::kWriteFormatVersion;
  SaveStream.WriteInt16(static_cast<int16_t>(static_cast<uint16_t>(length)));
  SaveStream.WriteBytes(title.data(), length - 1);
  SaveStream.WriteByte(0);
  SaveStream.WriteInt16(Game_SaveStream::kWriteFormatVersion);
  return true;
}

bool SaveHeader_Check() {
  int16_t stored_length = 0;
  const uint8_t* bytes = nullptr;
  int16_t version = 0;
  if (!SaveStream.ReadInt16(&stored_length)) return false;
  const int32_t length = static_cast<uint16_t>(stored_length);
  if (!SaveStream.ReadBytes(length, &bytes)) return false;
  if (!SaveStream.ReadInt16(&version)) return false;
  SaveStream.format_version = version;

  const char* text = reinterpret_cast<const char*>(bytes);
  // The title ends at its first NUL or after the stored length, so bytes without a NUL are never
  // read past.
  std::string title(text, strnlen(text, static_cast<size_t>(length)));
  if (!SaveStream.text_is_utf8) title = ConvertEscapedTextToUtf8(title, GameCodePageLocale());

  const bool foreign = title != Game_Settings::GetString(kTitleSettingsString);
  if ((foreign || version > Game_SaveStream::kWriteFormatVersion) && !MaySetSaveFileAside(SaveManager)) {
    ReportFileLeftInPlace(SaveManager.CurrentFile);
    return false;
  }
  // Tested before the version, so a file that is both foreign and newer is reported as another
  // game's.
  if (foreign) {
    std::string renamed = RenameForeignFile();
    ReportError(
        Localize("【セーブエラー】"),
        FormatText(Localize("異なるゲーム「%s」のセーブデータをロードしようとしました。セーブファイル名を変更します"),
                   title),
        FormatText(Localize("ファイル 「%s」 を削除して下さい"), renamed));
    return false;
  }
  if (version > Game_SaveStream::kWriteFormatVersion) {
    std::string renamed = RenameForeignFile();
    ReportError(Localize("【セーブエラー】"),
                Localize("新しい実行ファイルで生成されたセーブデータをロードしようとしました。\n読み込めないためセーブファイル名を変更します。"),
                FormatText(Localize("ファイル 「%s」 を削除して下さい"), renamed));
    return false;
  }
  return true;
}

bool SaveFile_WritePictureCount(int64_t count) {
  // 32,767 still fits; 32,768 would be stored as -32,768.
  if (count < 0 || count > kSaveMaxPictureCount) return false;
  SaveStream.WriteInt16(static_cast<int16_t>(count));
  return true;
}
