#include "data/game_settings.h"

#include <cstdio>
#include <vector>

#include "base/error_report.h"
#include "base/text_encoding.h"
#include "catalogue/format_text.h"
#include "catalogue/localize.h"
#include "data/game_data_file_stream.h"
#include "platform/dialogs.h"

namespace {

constexpr int kMinScreenWidth = 100, kMaxScreenWidth = 1920;
constexpr int kMinScreenHeight = 100, kMaxScreenHeight = 1440;
constexpr int kScreenTilesAcross = 20, kScreenTilesDown = 15;
constexpr int kFallbackTileSize = 32;
constexpr int kFirstSpeedValue = 1, kLastSpeedValue = 14;

struct SettingLists {
  std::vector<int8_t> bytes;
  std::vector<std::string> strings;
  std::vector<int16_t> values;
};

SettingLists& Lists() {
  static SettingLists lists = [] {
    SettingLists l;
    l.bytes.resize(kDefaultSettingByteCount);
    l.strings.resize(kDefaultSettingStringCount);
    l.values.resize(kDefaultSettingValueCount);
    return l;
  }();
  return lists;
}

// The defaults are set before main with the other process-wide objects.

template <typename T>
void GrowTo(std::vector<T>& list, size_t count) {
  if (list.size() < count) list.resize(count);
}

std::string VersionText(int hundredths) {
  char text[32];
  std::snprintf(text, sizeof text, "%d.%02d", hundredths / 100, hundredths % 100);
  return text;
}

// With errors shown (the read at start-up) it is seen even though reports are silent
// then; the file stays as it is, since one from a newer tool is not damaged.
int ReportDamaged(bool show_errors) {
  Game_Settings::LastLoadFoundDamage = true;
  const std::string message =
      Localize("基本情報データ Game.dat が破損しているか、この実行ファイルが古くて読み込めません");
  if (show_errors) {
    ReportErrorAlwaysSeen(message);
  } else {
    ReportError(message, "", "");
  }
  return 0;
}

bool ReadSettingBytes(Game_DataFileStream& s) {
  int32_t n = s.ReadInt32();
  if (s.Overrun() || !s.CanHold(n, 1)) return false;
  GrowTo(Lists().bytes, static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) Lists().bytes[i] = static_cast<int8_t>(s.ReadByte());
  return !s.Overrun();
}

void ChooseCodePageAndLanguage() {
  int selector = Game_Settings::GetByte(kSettingByteCodePage);
  int language = Game_Settings::GetByte(kSettingByteLanguage);
  CodePageIndex = selector >= 1 ? selector : 1;
  // Only 0 and 1 name a language; any other stored value would turn every message
  // into the catalogue's miss text, so it reads as English or Japanese.
  LanguageIndex = selector >= 2 ? 1 : (language > 0 ? 1 : 0);
}

bool ReadSettingStrings(Game_DataFileStream& s) {
  int32_t m = s.ReadInt32();
  // Each string takes at least its four length bytes.
  if (s.Overrun() || !s.CanHold(m, 4)) return false;
  GrowTo(Lists().strings, static_cast<size_t>(m));
  for (int32_t i = 0; i < m; ++i) {
    std::string text = s.ReadString();
    if (s.Overrun()) return false;
    Lists().strings[i] = std::move(text);
  }
  return true;
}

bool ReadSettingValues(Game_DataFileStream& s) {
  int32_t z = s.ReadInt32();
  if (s.Overrun() || !s.CanHold(z, 2)) return false;
  GrowTo(Lists().values, static_cast<size_t>(z));
  for (int32_t i = 0; i < z; ++i) Lists().values[i] = s.ReadInt16();
  return !s.Overrun();
}

void WarnNewerEditor() {
  std::string data_version = VersionText(Game_Settings::GetValue(kSettingValueEditorVersion));
  std::string own_version = VersionText(kOwnEditorVersion);
  platform::ShowMessageBox(
      Localize("エラー"),
      FormatText(Localize("編集されたゲームデータのバージョンよりGame."
                          "exeのバージョンの方が\r\n古いため、クラッシュする可能性があります。\r\n"
                          "その場合は新しいGame.exeを使用してください。\r\n\r\nゲームデータのバージョン:%"
                          "s\r\nGame.exeのバージョン:%s"),
                 data_version, own_version));
}

int16_t Clamped(int16_t value, int low, int high) {
  if (value > high) return static_cast<int16_t>(high);
  if (value < low) return static_cast<int16_t>(low);
  return value;
}

void ApplyClamps() {
  std::vector<int16_t>& v = Lists().values;
  for (int i = kFirstSpeedValue; i <= kLastSpeedValue; ++i) {
    if (v[i] < 1) v[i] = 1;
  }
  v[kSettingValueScreenWidth] = Clamped(v[kSettingValueScreenWidth], kMinScreenWidth, kMaxScreenWidth);
  v[kSettingValueScreenHeight] = Clamped(v[kSettingValueScreenHeight], kMinScreenHeight, kMaxScreenHeight);
  if (Game_Settings::GetByte(kSettingByteFreeScreenSize) == 0) {
    // The screen is 20 x 15 tiles of the stored size, unclamped; a size below 1
    // would give a screen of no size, so it counts as the start-up's 32 pixels.
    int tile = Game_Settings::GetByte(kSettingByteTileSize);
    if (tile < 1) tile = kFallbackTileSize;
    v[kSettingValueScreenWidth] = static_cast<int16_t>(tile * kScreenTilesAcross);
    v[kSettingValueScreenHeight] = static_cast<int16_t>(tile * kScreenTilesDown);
  }
  if (Game_Settings::Utf8Flag != 1 && v[kSettingValueDataVersion] >= kNewestDataVersion) {
    v[kSettingValueDataVersion] = kCodePageDataVersion;
  }
}

// The stream holds one file at a time; this gives it back on every way out.
struct StreamRelease {
  ~StreamRelease() { DataFileStream.Release(); }
};

}  // namespace

void Game_Settings::SetDefaults() {
  static constexpr int8_t kDefaultBytes[kDefaultSettingByteCount] = {32, 8, 8, 1, 60, 1, 0, 3, 0, 0, 0, 6,
                                                                     6,  0, 0, 4, 4,  1, 0, 1, 0, 0, 1, 1,
                                                                     1,  1, 1, 1, 1,  1, 1, 1, 1, 1, 0};
  SettingLists& l = Lists();
  GrowTo(l.bytes, kDefaultSettingByteCount);
  GrowTo(l.strings, kDefaultSettingStringCount);
  GrowTo(l.values, kDefaultSettingValueCount);
  for (int i = 0; i < kDefaultSettingByteCount; ++i) l.bytes[i] = kDefaultBytes[i];
  // Strings 3 to 7, 9 and 10 keep what they hold.
  l.strings[0] = Localize("新規ゲーム名");
  for (int i : {1, 2, 8, 11, 12}) l.strings[i].clear();
  // Movement speeds: odd values for the hero and party, even ones for the others.
  for (int speed = 0; speed < 7; ++speed) {
    l.values[1 + 2 * speed] = static_cast<int16_t>(1 << speed);
    l.values[2 + 2 * speed] = static_cast<int16_t>(1 << speed);
  }
  l.values[kSettingValueDataVersion] = kNewestDataVersion;
  l.values[kSettingValueScreenWidth] = 640;
  l.values[kSettingValueScreenHeight] = 480;
  l.values[kSettingValueEditorVersion] = kOwnEditorVersion;
  l.values[19] = 0;
  l.values[20] = 0;
  Utf8Flag = -1;
}

namespace {

// A file that cannot be opened or read to its end; told only when errors are shown.
int ReadFailed(std::string_view path, bool show_errors) {
  if (show_errors) {
    platform::ShowMessageBox(
        Localize("読み込みエラー"),
        FormatText(
            Localize(
                "基本情報データ %s が見つかりません。\r\n\r\n以下のどちらかの理由が考えられます。\r\n\r\n"
                "・ファイルが存在しない。\r\n・暗号化ファイルとGame.exeのバージョンが異なる。"),
            path),
        platform::MessageBoxButtons::kOkCancel);
  }
  return 0;
}

}  // namespace

int Game_Settings::Load(std::string_view path, bool show_errors) {
  Game_DataFileStream& s = DataFileStream;
  LastLoadFoundDamage = false;
  if (!s.LoadFile(path)) return ReadFailed(path, show_errors);
  StreamRelease release;
  s.ReadCommonHeader(kGameDatHeader, path);
  Utf8Flag = s.Utf8Flag();

  if (!ReadSettingBytes(s)) return ReadFailed(path, show_errors);
  ChooseCodePageAndLanguage();
  if (!ReadSettingStrings(s)) return ReadFailed(path, show_errors);
  int32_t format_offset = s.ReadInt32();
  s.ReadInt32();  // entry count of two blocks nothing reads
  if (!ReadSettingValues(s)) return ReadFailed(path, show_errors);

  if (show_errors && GetValue(kSettingValueEditorVersion) > kOwnEditorVersion) WarnNewerEditor();

  int format = s.ByteAt(format_offset);
  if (format != kGameDatFormatByte && format != kGameDatFormatByteAlt) return ReportDamaged(show_errors);
  ApplyClamps();
  return 1;
}

int8_t Game_Settings::GetByte(int index) {
  const auto& l = Lists().bytes;
  return index >= 0 && static_cast<size_t>(index) < l.size() ? l[index] : 0;
}

const std::string& Game_Settings::GetString(int index) {
  static const std::string kEmpty;
  const auto& l = Lists().strings;
  return index >= 0 && static_cast<size_t>(index) < l.size() ? l[index] : kEmpty;
}

int16_t Game_Settings::GetValue(int index) {
  const auto& l = Lists().values;
  return index >= 0 && static_cast<size_t>(index) < l.size() ? l[index] : 0;
}

int Game_Settings::ByteCount() { return static_cast<int>(Lists().bytes.size()); }
int Game_Settings::StringCount() { return static_cast<int>(Lists().strings.size()); }
int Game_Settings::ValueCount() { return static_cast<int>(Lists().values.size()); }

void Game_Settings::SetByte(int index, int8_t value) {
  if (index < 0) return;
  GrowTo(Lists().bytes, static_cast<size_t>(index) + 1);
  Lists().bytes[index] = value;
}

void Game_Settings::SetString(int index, std::string value) {
  if (index < 0) return;
  GrowTo(Lists().strings, static_cast<size_t>(index) + 1);
  Lists().strings[index] = std::move(value);
}

void Game_Settings::SetValue(int index, int16_t value) {
  if (index < 0) return;
  GrowTo(Lists().values, static_cast<size_t>(index) + 1);
  Lists().values[index] = value;
}
