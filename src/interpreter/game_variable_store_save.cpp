// The variable store's block in save files: the random state, the map-event self
// variables, the number sets, the string variables and the common-event self values.
// Texts are written whole, however long; the reader takes any length the file holds.
#include <algorithm>
#include <cstring>

#include "base/text_encoding.h"
#include "data/escaped_text_upgrade.h"
#include "data/game_save_stream.h"
#include "data/random.h"
#include "interpreter/common_events.h"
#include "interpreter/game_variable_store.h"

namespace {

constexpr int32_t kMaxSets = 9999;
constexpr int32_t kMaxCommonEventLists = 10000;
constexpr int32_t kNoLimit = 0x7FFFFFFF;
// Saves older than these keep texts with a 16-bit length without the NUL, and in
// the old two-byte control-code form.
constexpr int kLongLengthsFrom = 111;
constexpr int kCurrentEscapesFrom = 125;

// ---- Writing ----------------------------------------------------------------

// One-byte counts: the lists they count never pass 255 entries.
uint8_t LowByte(size_t count) { return static_cast<uint8_t>(count & 0xFF); }

void WriteInts(Game_SaveStream& s, const std::vector<int32_t>& values, size_t count) {
  for (size_t i = 0; i < count; ++i) s.WriteInt32(values[i]);
}

// ---- Reading ----------------------------------------------------------------

// A negative count or one above `limit` fails the block; one that the bytes left could
// not fill is damage, refused before any list is sized by it.
bool ReadBlockCount(Game_SaveStream& s, int32_t* count, int32_t min_item_bytes, int32_t limit) {
  const int32_t start = s.position;
  int32_t value = 0;
  if (!s.ReadInt32(&value)) return false;
  if (value < 0 || value > limit) return false;
  s.position = start;
  return s.ReadCount(count, min_item_bytes);
}

bool ReadText(Game_SaveStream& s, std::string* text) {
  if (s.format_version < kLongLengthsFrom) {
    int16_t length = 0;
    if (!s.ReadInt16(&length)) return false;
    if (length < 0) {
      s.overrun = 1;
      return false;
    }
    const uint8_t* bytes = nullptr;
    if (!s.ReadBytes(length, &bytes)) return false;
    const char* begin = reinterpret_cast<const char*>(bytes);
    text->assign(begin, strnlen(begin, static_cast<size_t>(length)));
  } else if (!s.ReadString(text)) {
    return false;
  }
  if (!s.text_is_utf8) *text = ConvertEscapedTextToUtf8(*text, GameCodePageLocale());
  if (s.format_version < kCurrentEscapesFrom) *text = EscapedText_Upgrade(std::move(*text));
  return true;
}

bool ReadInts(Game_SaveStream& s, std::vector<int32_t>& values, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    if (!s.ReadInt32(&values[i])) return false;
  }
  return true;
}

// A list of one-byte-counted lists, as the common-event self values are stored: at
// least as many entries as the common events loaded now, each entry beyond the stored
// ones padded to `full` values.
template <class Value, class ReadOne>
bool ReadCommonEventLists(Game_SaveStream& s, std::vector<std::vector<Value>>& lists, size_t full,
                          ReadOne read_one) {
  int32_t stored = 0;
  if (!ReadBlockCount(s, &stored, 1, kMaxCommonEventLists)) return false;
  lists.resize(std::max(static_cast<size_t>(stored), CommonEventTable.size()));
  bool ok = true;
  for (int32_t i = 0; i < stored && ok; ++i) {
    uint8_t count = 0;
    ok = s.ReadByte(&count);
    if (!ok) break;
    lists[i].resize(count);
    for (uint8_t j = 0; j < count && ok; ++j) ok = read_one(s, lists[i][j]);
  }
  // Every slot the ids can address stays there, whatever the file held.
  for (auto& list : lists) {
    if (list.size() < full) list.resize(full);
  }
  return ok;
}

}  // namespace

bool Game_VariableStore::Save() {
  Game_SaveStream& s = SaveStream;
  s.WriteInt32(static_cast<int32_t>(Random(kRandomState)));
  s.WriteInt32(static_cast<int32_t>(MapEventSelf.size()));
  for (const auto& events : MapEventSelf) {
    s.WriteInt32(static_cast<int32_t>(events.size()));
    for (const auto& slots : events) {
      s.WriteByte(LowByte(slots.size()));
      WriteInts(s, slots, LowByte(slots.size()));
    }
  }
  s.WriteInt32(static_cast<int32_t>(NumberSets.size()));
  for (const auto& set : NumberSets) {
    s.WriteInt32(static_cast<int32_t>(set.size()));
    WriteInts(s, set, set.size());
  }
  s.WriteInt32(static_cast<int32_t>(Strings.size()));
  for (const std::string& text : Strings) s.WriteString(text);
  s.WriteInt32(static_cast<int32_t>(CommonSelfNumbers.size()));
  for (const auto& numbers : CommonSelfNumbers) {
    s.WriteByte(LowByte(numbers.size()));
    WriteInts(s, numbers, LowByte(numbers.size()));
  }
  s.WriteInt32(static_cast<int32_t>(CommonSelfStrings.size()));
  for (const auto& strings : CommonSelfStrings) {
    s.WriteByte(LowByte(strings.size()));
    for (size_t i = 0; i < LowByte(strings.size()); ++i) s.WriteString(strings[i]);
  }
  return true;
}

bool Game_VariableStore::Load(bool set_random_state) {
  Game_SaveStream& s = SaveStream;
  int32_t random_state = 0;
  if (!s.ReadInt32(&random_state)) return false;
  if (set_random_state) Random(kRandomSeed, static_cast<uint32_t>(random_state));

  int32_t maps = 0;
  if (!ReadBlockCount(s, &maps, 4, kNoLimit)) return false;
  MapEventSelf.resize(static_cast<size_t>(maps));
  for (auto& events : MapEventSelf) {
    int32_t event_count = 0;
    if (!ReadBlockCount(s, &event_count, 1, kNoLimit)) return false;
    events.resize(static_cast<size_t>(event_count));
    for (auto& slots : events) {
      uint8_t slot_count = 0;
      if (!s.ReadByte(&slot_count)) return false;
      slots.resize(slot_count);
      if (!ReadInts(s, slots, slot_count)) return false;
    }
  }

  int32_t sets = 0;
  if (!ReadBlockCount(s, &sets, 4, kMaxSets)) return false;
  NumberSets.resize(static_cast<size_t>(sets));
  for (auto& set : NumberSets) {
    int32_t n = 0;
    if (!ReadBlockCount(s, &n, 4, kNoLimit)) return false;
    if (set.size() < static_cast<size_t>(n)) set.resize(static_cast<size_t>(n));
    std::fill(set.begin() + n, set.end(), 0);
    if (!ReadInts(s, set, static_cast<size_t>(n))) return false;
  }

  int32_t texts = 0;
  const int32_t min_text_bytes = s.format_version < kLongLengthsFrom ? 2 : 4;
  if (!ReadBlockCount(s, &texts, min_text_bytes, kNoLimit)) return false;
  if (Strings.size() < static_cast<size_t>(texts)) Strings.resize(static_cast<size_t>(texts));
  for (size_t i = static_cast<size_t>(texts); i < Strings.size(); ++i) Strings[i].clear();
  for (int32_t i = 0; i < texts; ++i) {
    if (!ReadText(s, &Strings[i])) return false;
  }

  if (!ReadCommonEventLists(s, CommonSelfNumbers, kCommonSelfNumbers,
                            [](Game_SaveStream& in, int32_t& value) { return in.ReadInt32(&value); })) {
    return false;
  }
  return ReadCommonEventLists(s, CommonSelfStrings, kCommonSelfStrings,
                              [](Game_SaveStream& in, std::string& text) { return ReadText(in, &text); });
}
