#include "map/game_map_data.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "base/data_folder.h"
#include "base/resource_names.h"
#include "catalogue/format_text.h"
#include "catalogue/localize.h"
#include "data/game_data_file_stream.h"
#include "platform/dialogs.h"

namespace {

constexpr uint8_t kFormatLetterE = 'e';
constexpr uint8_t kFormatLetterF = 'f';
// A tile block of this one value stores no cells.
constexpr int32_t kNoStoredTiles = -1;

// The fewest bytes the records can take (every string at least its length and NUL),
// so that a count is checked against the bytes left before anything is sized.
constexpr int64_t kMinStringSize = 5;
constexpr int64_t kMinEventRecordSize = 1 + 4 + 4 + kMinStringSize + 4 + 4 + 4 + 4 + 1;
constexpr int64_t kMinRouteSize = 10;
constexpr int64_t kMinPageRecordSize =
    1 + 4 + kMinStringSize + 5 + kPageConditionCount * (1 + 4 + 4) + kMinRouteSize + 4 + 4 + 1;

// Kept as a size until a cell is written.
std::vector<Game_TileLayer> EmptyLayers(int32_t width, int32_t height) {
  const size_t columns = static_cast<size_t>(std::max(width, 0));
  const size_t rows = static_cast<size_t>(std::max(height, 0));
  return std::vector<Game_TileLayer>(kTileLayerCount, Game_TileLayer::Uniform(columns, rows, kEmptyTile));
}

// The int32 at the position, without moving; none when the file ends first.
std::optional<int32_t> PeekInt32(const Game_DataFileStream& s) {
  const int64_t at = s.Position();
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) {
    int b = s.ByteAt(at + i);
    if (b < 0) return std::nullopt;
    v |= static_cast<uint32_t>(b) << (8 * i);
  }
  return static_cast<int32_t>(v);
}

// Grows a byte list to the stored count and overwrites its first bytes; never shrinks.
bool ReadByteList(Game_DataFileStream& s, std::vector<uint8_t>& list) {
  const int32_t count = s.ReadInt32();
  if (s.Overrun() || !s.CanHold(count)) return false;
  if (static_cast<size_t>(count) > list.size()) list.resize(static_cast<size_t>(count), 0);
  for (int32_t i = 0; i < count; ++i) list[static_cast<size_t>(i)] = s.ReadByte();
  return true;
}

bool ReadPage(Game_DataFileStream& s, Game_EventPage& page) {
  s.ReadByte();
  page.TileGraphic = s.ReadInt32();
  page.GraphicFile = s.ReadString();
  page.Direction = s.ReadByte();
  page.Pattern = s.ReadByte();
  page.Opacity = s.ReadByte();
  page.BlendMode = s.ReadByte();
  page.StartType = s.ReadByte();
  for (uint8_t& b : page.ConditionBytes) b = s.ReadByte();
  for (int32_t& v : page.ConditionVariables) v = s.ReadInt32();
  for (int32_t& v : page.ConditionValues) v = s.ReadInt32();
  if (s.Overrun() || !page.Route.Load(false)) return false;

  // The list reader takes the count itself; the page keeps it as stored.
  page.CommandCount = PeekInt32(s).value_or(0);
  if (!ReadEventCommandList(page.Commands)) return false;

  if (!ReadByteList(s, page.RangeBytes)) return false;
  s.ReadByte();
  return !s.Overrun();
}

void ShowOpenFailure(const std::string& file_name, const std::string& path) {
  std::string text = file_name.empty() ? std::string(Localize("マップファイル名が設定されていないマップに移動しようとしました。"))
                                       : FormatText(Localize("マップファイル %s がありません"), path);
  platform::ShowMessageBox(Localize("読み込みエラー"), text, platform::MessageBoxButtons::kOkCancel);
}

void ShowBadFormat(const std::string& file_name) {
  platform::ShowMessageBox(
      Localize("マップ移動エラー"),
      FormatText(Localize("エラー：マップデータ %s が破損しているか、\r\nマップファイル形式ではありません。"), file_name));
}

class MapFileReader {
 public:
  MapFileReader(Game_DataFileStream& s, Game_MapData& map) : s_(s), map_(map) {}

  // The body from the format letter up to and including the end byte.
  bool ReadBody() {
    if (!ReadHead() || !ReadTileBlock()) return false;
    const int32_t event_count = map_.Header.EventCount;
    if (s_.Overrun() || !s_.CanHold(event_count, kMinEventRecordSize)) return false;
    for (int32_t i = 0; i < event_count; ++i) {
      if (!ReadEvent()) return false;
    }
    s_.ReadByte();
    return !s_.Overrun();
  }

  // The body up to the map's header: the reserved int, the format letter and the header.
  bool ReadHead() {
    s_.ReadInt32();
    const uint8_t letter = s_.ReadByte();
    if (s_.Overrun() || (letter != kFormatLetterE && letter != kFormatLetterF)) return false;
    ReadHeader();
    return !s_.Overrun();
  }

 private:
  void ReadHeader() {
    Game_MapHeader& h = map_.Header;
    h.Name = s_.ReadString();
    h.TilesetNumber = s_.ReadInt32();
    h.Width = s_.ReadInt32();
    h.Height = s_.ReadInt32();
    h.EventCount = s_.ReadInt32();
  }

  // Cells are stored layer by layer, column by column, each column's rows in order.
  bool ReadTileBlock() {
    const int64_t columns = std::max(map_.Header.Width, 0);
    const int64_t rows = std::max(map_.Header.Height, 0);
    const bool stored = PeekInt32(s_) != kNoStoredTiles;
    if (s_.Overrun() || columns > kMaxMapSide || rows > kMaxMapSide) return false;
    if (stored ? !s_.CanHold(columns * rows, 4 * kTileLayerCount) : columns * rows > kMaxUnstoredCells) {
      return false;
    }
    map_.Layers = EmptyLayers(map_.Header.Width, map_.Header.Height);
    if (!stored) {
      s_.ReadInt32();
      return true;
    }
    for (Game_TileLayer& layer : map_.Layers) {
      for (std::vector<int32_t>& column : layer) {
        for (int32_t& cell : column) cell = s_.ReadInt32();
      }
    }
    return true;
  }

  bool ReadEvent() {
    map_.Events.emplace_back();
    Game_MapEventData& e = map_.Events.back();
    s_.ReadByte();
    s_.ReadInt32();
    e.Id = s_.ReadInt32();
    e.Name = s_.ReadString();
    e.X = s_.ReadInt32();
    e.Y = s_.ReadInt32();
    e.PageCount = s_.ReadInt32();
    if (!ReadByteList(s_, e.ExtraBytes)) return false;
    // A count of 0 or less keeps the one default page.
    if (e.PageCount > 0 && !s_.CanHold(e.PageCount, kMinPageRecordSize)) return false;
    for (int32_t p = 0; p < e.PageCount; ++p) {
      if (p > 0) e.Pages.emplace_back();
      if (!ReadPage(s_, e.Pages[static_cast<size_t>(p)])) return false;
    }
    s_.ReadByte();
    if (s_.Overrun()) return false;
    SortIntoPlace();
    return true;
  }

  // Moves the newest definition in front of every earlier one with a larger id; equal
  // ids keep their file order.
  void SortIntoPlace() {
    auto& events = map_.Events;
    const int32_t id = events.back().Id;
    auto at = std::upper_bound(events.begin(), events.end() - 1, id,
                               [](int32_t v, const Game_MapEventData& e) { return v < e.Id; });
    std::rotate(at, events.end() - 1, events.end());
  }

  Game_DataFileStream& s_;
  Game_MapData& map_;
};

}  // namespace

Game_MapHeader::Game_MapHeader() : Name(Localize("なし")) {}

Game_EventPage::Game_EventPage() : Commands(1), RangeBytes(kMinRangeBytes, 0) {}

Game_MapData::Game_MapData() : Layers(EmptyLayers(Header.Width, Header.Height)) {}

void Game_MapData::Reset() {
  Header = Game_MapHeader();
  Layers.clear();
  Events.clear();
}

bool Game_MapData::ReadFile(const std::string& file_name) {
  Game_DataFileStream& s = DataFileStream;
  const std::string path = DataFolder + file_name;
  if (!IsGameResourceName(file_name) || !s.LoadFile(path)) {
    ShowOpenFailure(file_name, path);
    return false;
  }
  Reset();
  s.ReadCommonHeader(kMapFileHeader, path);
  if (!MapFileReader(s, *this).ReadBody()) {
    s.Release();
    Reset();
    ShowBadFormat(file_name);
    return false;
  }
  // A damaged file ends the program; should that return, the record is not kept.
  const bool intact = s.VerifyChecksum(kMapFileHeader, path);
  s.Release();
  if (!intact) Reset();
  return intact;
}

std::optional<std::pair<int32_t, int32_t>> Game_MapData::ReadFileSize(const std::string& file_name) {
  Game_DataFileStream& s = DataFileStream;
  const std::string path = DataFolder + file_name;
  if (!IsGameResourceName(file_name) || !s.LoadFile(path)) return std::nullopt;
  s.ReadCommonHeader(kMapFileHeader, path);
  Game_MapData head;
  const bool read = MapFileReader(s, head).ReadHead();
  s.Release();
  const Game_MapHeader& h = head.Header;
  // Sides the map file reader refuses are no map's.
  if (!read || std::max(h.Width, 0) > kMaxMapSide || std::max(h.Height, 0) > kMaxMapSide) return std::nullopt;
  return std::pair{h.Width, h.Height};
}

int32_t Game_MapData::FindEvent(int32_t id) const {
  for (size_t i = 0; i < Events.size(); ++i) {
    if (Events[i].Id == id) return static_cast<int32_t>(i);
  }
  return -1;
}
