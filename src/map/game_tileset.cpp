#include "map/game_tileset.h"

#include <algorithm>
#include <limits>

#include "base/data_folder.h"
#include "base/error_report.h"
#include "base/event_location.h"
#include "catalogue/format_text.h"
#include "catalogue/localize.h"
#include "data/game_data_file_stream.h"
#include "platform/dialogs.h"

int32_t TilesetFormatVersion = 4;

namespace {

// Where the upgrades of older formats make room: 8 autotiles were added in format 3
// and 16 more in format 4.
constexpr size_t kFormat3InsertAt = 8;
constexpr size_t kFormat3InsertCount = 8;
constexpr size_t kFormat4InsertAt = 16;
constexpr size_t kFormat4InsertCount = 16;
constexpr int kImageNamesBefore3 = 8;
constexpr int kImageNamesBefore4 = 16;

// The fewest bytes a record of a format can take: its strings (an int32 length of
// at least 1 and one byte each), the check byte, both counts and the skipped byte.
int64_t MinimumRecordSize(int32_t format) {
  int strings = 1 + (format >= 4 ? kTilesetImageCount : format >= 3 ? kImageNamesBefore4 : kImageNamesBefore3);
  return strings * 5 + 1 + 4 + 1 + 4;
}

template <class T>
void InsertZerosAt(std::vector<T>& list, size_t at, size_t count) {
  // A list shorter than the insert position is padded first, so the base tiles of
  // every upgraded record still begin at the same position.
  if (list.size() < at) list.resize(at, T{});
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), count, T{});
}

void ShowLoadFailure() {
  platform::ShowMessageBox(Localize("ファイル読み込みエラー"), Localize("タイルセットデータの読み込みに失敗しました"),
                           platform::MessageBoxButtons::kOkCancel);
}

}  // namespace

Game_Tileset::Game_Tileset() : Tags(kBaseTilePosition), Flags(kBaseTilePosition, 0) {
  for (int i = 0; i < kBaseTilePosition; ++i) Tags[i] = static_cast<uint8_t>(i);
}

bool Game_Tileset::Load() {
  Game_DataFileStream& s = DataFileStream;
  const int32_t format = TilesetFormatVersion;

  Name = s.ReadString();
  for (int i = 0; i < kTilesetImageCount; ++i) {
    bool stored = i < kImageNamesBefore3 || (i < kImageNamesBefore4 ? format >= 3 : format >= 4);
    ImageNames[i] = stored ? s.ReadString() : std::string();
  }

  uint8_t check = s.ReadByte();
  if (s.Overrun()) return false;
  if (check != kTilesetCheckByte) {
    // The record is read on; only the player is warned.
    platform::ShowMessageBox("", Localize("タイルセットのロードに失敗しました、ファイル破損の可能性があります"));
  }

  int32_t tag_count = s.ReadInt32();
  if (!s.CanHold(tag_count)) return false;
  Tags.assign(static_cast<size_t>(tag_count), 0);
  for (uint8_t& tag : Tags) tag = s.ReadByte();

  s.ReadByte();

  int32_t flag_count = s.ReadInt32();
  const bool byte_flags = format < 2;
  if (!s.CanHold(flag_count, byte_flags ? 1 : 4)) return false;
  Flags.assign(static_cast<size_t>(flag_count), 0);
  for (int32_t& flag : Flags) flag = byte_flags ? s.ReadByte() : s.ReadInt32();
  if (s.Overrun()) return false;

  if (format < 3) {
    InsertZerosAt(Tags, kFormat3InsertAt, kFormat3InsertCount);
    InsertZerosAt(Flags, kFormat3InsertAt, kFormat3InsertCount);
    for (int32_t& flag : Flags) {
      if (flag & (kTileFlagAbove | kTileFlagRowPriority)) flag |= kTileFlagUpgradedPriority;
    }
  }
  if (format < 4) {
    InsertZerosAt(Tags, kFormat4InsertAt, kFormat4InsertCount);
    InsertZerosAt(Flags, kFormat4InsertAt, kFormat4InsertCount);
  }
  return true;
}

std::vector<Game_Tileset> InitTilesetList() { return std::vector<Game_Tileset>(1); }

int LoadTileSetData(std::vector<Game_Tileset>& tilesets) {
  Game_DataFileStream& s = DataFileStream;
  const std::string path = DataFolder + kTileSetFilePath;
  if (!s.LoadFile(path)) return 0;
  s.ReadCommonHeader(kTileSetFileHeader, path);

  uint8_t version = s.ReadByte();
  if (s.Overrun() || version < kTilesetVersionFirst || version > kTilesetVersionLast) {
    s.Release();
    return 0;
  }
  TilesetFormatVersion = version - kTilesetVersionFirst + 1;

  auto fail = [&] {
    s.Release();
    ShowLoadFailure();
    return 0;
  };

  // A count the remaining bytes cannot hold is refused before the list is sized.
  int32_t count = s.ReadInt32();
  if (s.Overrun() || !s.CanHold(count, MinimumRecordSize(TilesetFormatVersion))) return fail();
  tilesets.resize(static_cast<size_t>(count));
  for (Game_Tileset& tileset : tilesets) {
    Game_Tileset record;
    if (!record.Load()) return fail();
    tileset = std::move(record);
  }

  uint8_t end = s.ReadByte();
  if (s.Overrun() || end != kTilesetEndByte) return fail();
  bool intact = s.VerifyChecksum(kTileSetFileHeader, path);
  s.Release();
  return intact ? 1 : 0;
}

int ConvertChipNumber(int32_t chip) {
  if (chip >= 0 && chip < 8) return chip;
  // Chips so large that their position would not fit are as wrong as any other.
  if (chip >= 8 && chip <= std::numeric_limits<int32_t>::max() - (kBaseTilePosition - 8)) {
    return chip + (kBaseTilePosition - 8);
  }
  if (chip >= -34 && chip <= -11) return -chip - 3;
  ReportError(Localize("チップ番号変換に失敗しました、開発者に連絡してください"),
              FormatText(Localize("変換しようとしたチップ番号 [%d]"), chip), FormatEventLocation());
  return 0;
}
