#include "interpreter/common_events.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "base/data_folder.h"
#include "base/file_utilities.h"
#include "catalogue/format_text.h"
#include "catalogue/localize.h"
#include "data/game_data_file_stream.h"
#include "interpreter/game_variable_store.h"
#include "platform/dialogs.h"

uint8_t SaveLoadedByEvent = 0;

namespace {

constexpr uint8_t kFileVersions[] = {0x8F, 0x90, 0xC9};
constexpr uint8_t kFileTrailers[] = {0x8F, 0x90};
// The text forms of a ".common" file.
constexpr int32_t kSingleFileCodePageText = 0x030C386C;
constexpr int32_t kSingleFileUtf8Text = 0x030C386D;
// The least bytes one stored record takes; a count beyond what the rest of the file
// can hold is damage, not a reason to build millions of records.
constexpr int64_t kMinStoredRecordBytes = 37;

template <size_t N>
bool OneOf(uint8_t value, const uint8_t (&values)[N]) {
  return std::find(std::begin(values), std::end(values), value) != std::end(values);
}

// The file cannot be read at all, or reads as no common-event file: a start then
// closes the game at once, so the player hears why, also in the error log, and a file
// that is there but unreadable is told as a missing one is.
void ShowLoadError() {
  const std::string text = Localize("コモンイベントデータの読み込みに失敗しました");
  platform::ShowMessageBox(Localize("読み込みエラー"), text);
  AppendErrorLogLines({text, "", "", kErrorLogSeparator});
}

// A damaged record stops a start as an unreadable file does: the error log keeps it too.
void ShowDamagedFileMessage(const std::string& full_path) {
  const std::string text = FormatText(Localize("コモンイベントファイル \"%s\"が破損しています。"), full_path);
  platform::ShowMessageBox("Error", text, platform::MessageBoxButtons::kOk, true);
  AppendErrorLogLines({text, "", "", kErrorLogSeparator});
}

// Reads N and the records straight into the table; 0 on any failure.
int ReadCommonEventFile(std::vector<Game_CommonEvent>& table, const std::string& full_path) {
  Game_DataFileStream& in = DataFileStream;
  in.ReadCommonHeader(kCommonEventFileHeader, full_path);
  if (!OneOf(in.ReadByte(), kFileVersions) || in.Overrun()) {
    ShowLoadError();
    return 0;
  }
  const int32_t count = in.ReadInt32();
  if (in.Overrun() || count < 0 || !in.CanHold(count, kMinStoredRecordBytes)) {
    ShowDamagedFileMessage(full_path);
    return 0;
  }
  // The table grows as records arrive: a damaged file whose count only its length
  // bounds must not build millions of default records before its first one fails.
  if (table.size() > static_cast<size_t>(count)) ResizeCommonEventTable(count, table);
  for (int32_t i = 0; i < count; ++i) {
    // A fresh record, so nothing of an earlier load survives in sections the file
    // does not store.
    Game_CommonEvent record;
    const bool ok = record.Read();
    record.Number = i;
    if (static_cast<size_t>(i) < table.size()) {
      table[static_cast<size_t>(i)] = std::move(record);
    } else {
      table.push_back(std::move(record));
    }
    if (!ok) {
      ShowDamagedFileMessage(full_path);
      return 0;
    }
  }
  if (!OneOf(in.ReadByte(), kFileTrailers) || in.Overrun()) {
    ShowLoadError();
    return 0;
  }
  if (!in.VerifyChecksum(kCommonEventFileHeader, full_path)) return 0;
  return 1;
}

void KeepTableNonEmpty(std::vector<Game_CommonEvent>& table) {
  if (table.empty()) ResizeCommonEventTable(1, table);
}

}  // namespace

int LoadCommonEventFile(std::vector<Game_CommonEvent>& table, const std::string& path,
                        const std::string& /*unused*/) {
  const std::string full_path = DataFolder + path;
  Game_DataFileStream& in = DataFileStream;
  if (!in.LoadFile(full_path)) {
    ShowLoadError();
    KeepTableNonEmpty(table);
    return 0;
  }
  const int result = ReadCommonEventFile(table, full_path);
  in.Release();
  KeepTableNonEmpty(table);
  return result;
}

int LoadCommonEventSingle(const std::string& path, int32_t first) {
  Game_DataFileStream& in = DataFileStream;
  if (first < 0 || !in.LoadFile(DataFolder + path)) return -1;
  const int32_t form = in.ReadInt32();
  const int32_t count = in.ReadInt32();
  const bool readable = !in.Overrun() && (form == kSingleFileCodePageText || form == kSingleFileUtf8Text) &&
                        count >= 0 && in.CanHold(count, kMinStoredRecordBytes) &&
                        count <= std::numeric_limits<int32_t>::max() - first;
  if (!readable) {
    in.Release();
    return -1;
  }
  in.SetUtf8Flag(form == kSingleFileUtf8Text ? 1 : 0);
  // Every record is read before the table changes, so a damaged file changes nothing;
  // the list grows as records arrive, so a damaged count builds nothing ahead.
  std::vector<Game_CommonEvent> records;
  for (int32_t i = 0; i < count; ++i) {
    Game_CommonEvent record;
    if (!record.Read()) {
      in.Release();
      return -1;
    }
    records.push_back(std::move(record));
  }
  in.Release();
  const int32_t size = static_cast<int32_t>(CommonEventTable.size());
  ResizeCommonEventTable(std::max(size, first + count));
  for (int32_t i = 0; i < count; ++i) {
    Game_CommonEvent& slot = CommonEventTable[static_cast<size_t>(first + i)];
    slot = std::move(records[static_cast<size_t>(i)]);
    slot.Number = first + i;
  }
  KeepTableNonEmpty(CommonEventTable);
  return count;
}

int ReloadCommonEventTable() {
  KeepTableNonEmpty(CommonEventTable);
  const int result = LoadCommonEventFile(CommonEventTable, kCommonEventFilePath, "");
  VariableStore.GrowCommonSelfVariables(CommonEventTable.size());
  return result;
}

void ResizeCommonEventTable(int32_t count, std::vector<Game_CommonEvent>& table) {
  table.resize(static_cast<size_t>(std::max(count, 0)));
  for (size_t i = 0; i < table.size(); ++i) table[i].Number = static_cast<int32_t>(i);
}

void RebuildCommonEventNameMap() {
  CommonEventNameMap.clear();
  for (const Game_CommonEvent& record : CommonEventTable) {
    if (!record.Name.empty()) CommonEventNameMap[record.Name] = record.Number;
  }
}

