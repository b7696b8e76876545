// Game_CommonEvent: one stored record, and its start condition.
#include <algorithm>

#include "catalogue/localize.h"
#include "data/game_data_file_stream.h"
#include "interpreter/common_events.h"
#include "interpreter/game_variable_store.h"
#include "interpreter/number_comparison.h"
#include "platform/dialogs.h"

namespace {

// The byte that closes each section: its "ends" value and the value that opens the
// next section.
constexpr uint8_t kSection1End = 0x8E;
constexpr uint8_t kSection1Next = 0x8F;
constexpr uint8_t kSection1NextAlso = 0x90;
constexpr uint8_t kSection2End = 0x8F;
constexpr uint8_t kSection2Next = 0x90;
constexpr uint8_t kSection3End = 0x90;
constexpr uint8_t kSection3Next = 0x91;
constexpr uint8_t kSection4End = 0x91;
constexpr uint8_t kSection4Next = 0x92;
constexpr uint8_t kSection5End = 0x92;

// The least bytes one stored item of a kept list takes: a string or a count is 4.
constexpr int64_t kMinStringBytes = 4;
constexpr int64_t kInt32Bytes = 4;

// A common event's own self variables, named relative to it, and where they live.
constexpr int32_t kOwnSelfVariableFirst = 1600000;
constexpr int32_t kOwnSelfVariableLast = 1699999;
constexpr int64_t kCommonSelfVariableBase = 15000000;

void ShowVersionMessage() {
  platform::ShowMessageBox(Localize("読み込み失敗"),
                           Localize("コモンイベントファイルの読み込みに失敗しました。\r\n"
                                    "データのバージョンが違う可能性があります、最新ツールでロードしてください。"));
}

// A stored count that is negative, or that the rest of the file cannot hold, marks
// the record as damaged before anything is sized by it.
bool ReadCount(int64_t item_bytes, int32_t* count) {
  *count = DataFileStream.ReadInt32();
  return !DataFileStream.Overrun() && *count >= 0 && DataFileStream.CanHold(*count, item_bytes);
}

// What a section byte asks of the reader.
enum class Section { kEnds, kNext, kFails };

// Reads a section byte: `end` ends the record, `next` (or `next_also`) goes on, 0 or a
// short file fails. Any other value shows the version message and does what
// `otherwise` says.
Section ReadSectionByte(uint8_t end, int next, int next_also, Section otherwise) {
  const uint8_t b = DataFileStream.ReadByte();
  if (DataFileStream.Overrun()) return Section::kFails;
  if (b == end) return Section::kEnds;
  if (b == next || b == next_also) return Section::kNext;
  if (b == 0) return Section::kFails;
  ShowVersionMessage();
  return otherwise;
}

void ReadStrings(std::vector<std::string>& list, int32_t count) {
  for (int32_t i = 0; i < count; ++i) list[static_cast<size_t>(i)] = DataFileStream.ReadString();
}

}  // namespace

void Game_CommonEvent::ResetKeptLists() {
  const Game_CommonEvent defaults;
  AuthoringTexts = defaults.AuthoringTexts;
  AuthoringCodes = defaults.AuthoringCodes;
  AuthoringTextLists = defaults.AuthoringTextLists;
  AuthoringNumberLists = defaults.AuthoringNumberLists;
  AuthoringNumbers = defaults.AuthoringNumbers;
}

bool Game_CommonEvent::Read() {
  ResetKeptLists();
  const bool ok = ReadSections() && !DataFileStream.Overrun();
  // Failed records stay in the table, and some callers run them anyway.
  if (!ok) EndEventCommandList(Commands);
  return ok;
}

bool Game_CommonEvent::ReadSections() {
  Game_DataFileStream& in = DataFileStream;
  // Section 1.
  if (in.ReadByte() == 0) return false;
  Number = in.ReadInt32();
  StartByte = in.ReadByte();
  ConditionVariable = in.ReadInt32();
  ConditionValue = in.ReadInt32();
  AuthoringBytes[0] = in.ReadByte();
  AuthoringBytes[1] = in.ReadByte();
  Name = in.ReadString();
  if (!ReadEventCommandList(Commands) || Commands.empty()) return false;
  int32_t byte_count = 0;
  if (!ReadCount(1, &byte_count)) return false;
  // The byte list only grows.
  if (AuthoringByteList.size() < static_cast<size_t>(byte_count)) AuthoringByteList.resize(byte_count);
  for (int32_t i = 0; i < byte_count; ++i) AuthoringByteList[static_cast<size_t>(i)] = in.ReadByte();
  if (byte_count >= 1) AuthoringText1 = in.ReadString();
  Section s = ReadSectionByte(kSection1End, kSection1Next, kSection1NextAlso, Section::kNext);
  if (s != Section::kNext) return s == Section::kEnds;
  // Section 2.
  if (!ReadKeptLists()) return false;
  s = ReadSectionByte(kSection2End, kSection2Next, -1, Section::kEnds);
  if (s != Section::kNext) return s == Section::kEnds;
  // Section 3.
  AuthoringNumber = in.ReadInt32();
  for (std::string& text : SlotTexts) text = in.ReadString();
  s = ReadSectionByte(kSection3End, kSection3Next, -1, Section::kEnds);
  if (s != Section::kNext) return s == Section::kEnds;
  // Section 4.
  AuthoringText2 = in.ReadString();
  s = ReadSectionByte(kSection4End, kSection4Next, -1, Section::kEnds);
  if (s != Section::kNext) return s == Section::kEnds;
  // Section 5: its closing byte ends the record whatever it holds.
  AuthoringText3 = in.ReadString();
  ReturnSlot = in.ReadInt32();
  const uint8_t last = in.ReadByte();
  if (in.Overrun()) return false;
  if (last != kSection5End) ShowVersionMessage();
  return true;
}

// Each kept list holds at least its default size, the stored entries first; the code
// list holds exactly what is stored.
bool Game_CommonEvent::ReadKeptLists() {
  Game_DataFileStream& in = DataFileStream;
  int32_t count = 0;
  if (!ReadCount(kMinStringBytes, &count)) return false;
  AuthoringTexts.resize(std::max<size_t>(AuthoringTexts.size(), static_cast<size_t>(count)));
  ReadStrings(AuthoringTexts, count);

  if (!ReadCount(1, &count)) return false;
  AuthoringCodes.assign(static_cast<size_t>(count), 0);
  for (uint8_t& code : AuthoringCodes) code = in.ReadByte();

  if (!ReadCount(kInt32Bytes, &count)) return false;
  AuthoringTextLists.resize(std::max<size_t>(AuthoringTextLists.size(), static_cast<size_t>(count)));
  for (int32_t i = 0; i < count; ++i) {
    int32_t n = 0;
    if (!ReadCount(kMinStringBytes, &n)) return false;
    std::vector<std::string>& list = AuthoringTextLists[static_cast<size_t>(i)];
    list.assign(static_cast<size_t>(n), std::string());
    ReadStrings(list, n);
  }

  if (!ReadCount(kInt32Bytes, &count)) return false;
  AuthoringNumberLists.resize(std::max<size_t>(AuthoringNumberLists.size(), static_cast<size_t>(count)));
  for (int32_t i = 0; i < count; ++i) {
    int32_t m = 0;
    if (!ReadCount(kInt32Bytes, &m)) return false;
    std::vector<int32_t>& list = AuthoringNumberLists[static_cast<size_t>(i)];
    list.assign(static_cast<size_t>(m), 0);
    for (int32_t& value : list) value = in.ReadInt32();
  }

  if (!ReadCount(kInt32Bytes, &count)) return false;
  AuthoringNumbers.resize(std::max<size_t>(AuthoringNumbers.size(), static_cast<size_t>(count)));
  for (int32_t i = 0; i < count; ++i) AuthoringNumbers[static_cast<size_t>(i)] = in.ReadInt32();
  return !in.Overrun();
}

int32_t Game_CommonEvent::ConditionVariableId() const {
  const int32_t id = ConditionVariable;
  if (id < kOwnSelfVariableFirst || id > kOwnSelfVariableLast) return id;
  // Wraps like the 32-bit id it stands for, however large the number.
  return static_cast<int32_t>(
      static_cast<uint32_t>(kCommonSelfVariableBase + static_cast<int64_t>(Number) * 100 + id % 100));
}

bool Game_CommonEvent::StartConditionHolds() const {
  return CompareNumbers(VariableStore.GetInt(ConditionVariableId()), ConditionValue, Comparison());
}
