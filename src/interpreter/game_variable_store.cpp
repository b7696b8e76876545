/*
 * Reads and writes the game's values by a single numeric id, whose range decides where the value
 * lives: in the id itself, in a list held here, in the system state, in a character or in a
 * database. Reset sizes the common-event lists and number sets from the loaded tables, while map
 * self variables and strings grow as they are written. MapContext is shared state for one access:
 * a caller sets it just before an integer access, which uses it up. Reads of absent cells in the
 * lists held here give 0 or empty text, while writes grow the list, are dropped or are reported,
 * depending on the range.
 */
#include "interpreter/game_variable_store.h"

#include <algorithm>
#include <string>

#include "base/error_report.h"
#include "base/event_location.h"
#include "catalogue/format_text.h"
#include "catalogue/localize.h"
#include "data/database.h"
#include "data/random.h"
#include "interpreter/common_events.h"
#include "map/game_map.h"
#include "state/game_screen.h"
#include "state/game_system_state.h"

using namespace variable_id;

namespace {

constexpr const char* kErrorText = "<<ERROR>>";
// Map numbers come from the system database's map list, whose types hold at most this
// many items; a larger context could only size the self-variable list out of memory.
constexpr int32_t kMaxSelfVariableMaps = Game_Database::kMaxTypeItems;

// The last two digits are the slot and the four before them the common event: an id ending in
// 001234 names slot 34 of event 12.
int32_t CommonSelfSlot(int32_t id) { return id % 100; }
int32_t CommonSelfEvent(int32_t id) { return (id % 1000000) / 100; }
bool IsSelfStringSlot(int32_t slot) { return slot >= kFirstSelfString && slot <= kLastSelfString; }

// Nested lists are tested from the outside in with this, so that an inner list is only looked at
// once its outer index is known to exist.
template <class List>
bool Has(const List& list, int32_t index) {
  return index >= 0 && static_cast<size_t>(index) < list.size();
}

void ReportLocated(std::string first, std::string third = {}) {
  ReportError(std::move(first), FormatEventLocation(), std::move(third));
}

}  // namespace

Game_VariableStore::Game_VariableStore() : System(&SystemState) { Reset(); }

// Sizes come from the common-event table and the system database as they are now, so both must be
// loaded before this runs.
void Game_VariableStore::Reset() {
  MapContext = -1;
  MapEventSelf.clear();
  Strings.clear();
  const size_t common_events = CommonEventTable.size();
  CommonSelfNumbers.assign(common_events, std::vector<int32_t>(kCommonSelfNumbers, 0));
  CommonSelfStrings.assign(common_events, std::vector<std::string>(kCommonSelfStrings));
  NumberSets.assign(kSetCount, {});
  // With fewer types than the first two sets need, every set stays empty, and later writes to them
  // end in the report of SetNumberSetEntry.
  if (SystemDatabase.types.size() <= static_cast<size_t>(kFirstSetSizeType + 1)) return;
  for (int k = 0; k < kSetCount; ++k) {
    // A missing or empty type counts -1; such a set stays empty.
    const int32_t size = SystemDatabase.GetDataCount(kFirstSetSizeType + k);
    if (size > 0) NumberSets[k].assign(static_cast<size_t>(size), 0);
  }
}

// Only ever lengthens, so existing values survive. The two lists are tested apart because
// SetCommonSelfString may already have lengthened the strings alone.
void Game_VariableStore::GrowCommonSelfVariables(size_t count) {
  if (CommonSelfNumbers.size() < count) CommonSelfNumbers.resize(count, std::vector<int32_t>(kCommonSelfNumbers, 0));
  if (CommonSelfStrings.size() < count) CommonSelfStrings.resize(count, std::vector<std::string>(kCommonSelfStrings));
}

// A context of -1 means the hero's current map. It is set back to -1 at once, so a script of map 7
// that reads its own variable does not make the next plain access use map 7 as well.
int32_t Game_VariableStore::TakeContextMap() {
  const int32_t map = MapContext == -1 ? Map.CurrentMapNumber : MapContext;
  MapContext = -1;
  return map;
}

// ---- Integers ------------------------------------------------------------------

int32_t Game_VariableStore::GetInt(int32_t id, int32_t /*unused*/, Game_Database* database) {
  // Database cells belong to no map, but the context is still dropped here, or the next access
  // would inherit it.
  if (id >= kUserDatabase) {
    MapContext = -1;
    return GetDatabaseInt(id, database);
  }
  const int32_t map = TakeContextMap();
  if (In(id, kOldCommonSelf, kRunningCommonSelf)) {
    ReportLocated(Localize("読込先IDが1500000～1600000[旧ｺﾓﾝｲﾍﾞﾝﾄｾﾙﾌ変数]です、読み込めません"));
    return 0;
  }
  // Negative ids are literals too and return themselves.
  if (id < kLiteralEnd) return id;
  if (id < kMapSelfFoldEnd) return GetMapSelf(map, id);
  if (In(id, kCommonSelf, kCommonSelfEnd)) {
    // Reading a string slot as a number quietly gives 0, whereas SetInt reports a write to one.
    if (IsSelfStringSlot(CommonSelfSlot(id))) return 0;
    const int32_t* cell = CommonSelfNumber(id);
    return cell ? *cell : 0;
  }
  // From here on each upper bound relies on the tests above having taken the smaller ids, so the
  // order of these lines matters. Ids in the gap before the number sets read as 0.
  if (id < kNumberSets) return 0;
  if (id < kStrings) {
    const int32_t* cell = SetEntry(id);
    return cell ? *cell : 0;
  }
  // String variables have no integer value: the read is reported and gives -1, not 0.
  if (id < kEmptyRange) {
    ReportLocated(FormatText(Localize("「変数」呼び出し時の呼び出しIDが不適切です => ID %d"), id));
    return -1;
  }
  if (id < kRandom) return 0;
  if (id < kSystemVariables) {
    // The offset in the range is the highest result, inclusive: kRandom + 5 gives a range of 6 and
    // so a value from 0 to 5.
    const uint32_t range = static_cast<uint32_t>(id - kRandom) + 1;
    return static_cast<int32_t>(Random(kRandomDraw) % range);
  }
  if (id < kEventInfo) return GetSystemVariable(id - kSystemVariables);
  if (id < kRunningEventInfo) return GetCharacterInfo(id);
  return 0;
}

void Game_VariableStore::SetInt(int32_t id, int32_t value, Game_Database* database) {
  if (id >= kUserDatabase) {
    MapContext = -1;
    SetDatabaseInt(id, value, database);
    return;
  }
  // Taken before the range is known, so the context is used up even when the id has nothing to do
  // with maps. Ids that match no branch below, such as literals and string variables, are ignored
  // without a report.
  const int32_t map = TakeContextMap();
  if (In(id, kMapSelf, kMapSelfFoldEnd)) {
    SetMapSelf(map, id, value);
  } else if (In(id, kCommonSelf, kCommonSelfEnd)) {
    if (IsSelfStringSlot(CommonSelfSlot(id))) {
      ReportLocated(Localize("整数をコモンセルフの文字列域に代入しようとしました"), std::to_string(id));
      return;
    }
    // A common event beyond the list drops the number; only SetCommonSelfString lengthens its list
    // for one.
    if (int32_t* cell = CommonSelfNumber(id)) *cell = value;
  } else if (In(id, kNumberSets, kStrings)) {
    SetNumberSetEntry(id, value);
  } else if (In(id, kSystemVariables, kEventInfo)) {
    SetSystemVariable(id - kSystemVariables, value);
  } else if (In(id, kEventInfo, kRunningEventInfo)) {
    SetCharacterInfo(id, value);
  }
}

int32_t Game_VariableStore::GetMapSelf(int32_t map, int32_t id) const {
  // The last five digits hold the event and the slot: an id ending in 00123 is slot 3 of event 12.
  // A read never grows the lists.
  const int32_t folded = id % 100000;
  const int32_t event = folded / 10;
  const int32_t slot = folded % 10;
  if (!Has(MapEventSelf, map) || !Has(MapEventSelf[map], event) || !Has(MapEventSelf[map][event], slot)) {
    return 0;
  }
  return MapEventSelf[map][event][slot];
}

// Without a map there is no map to keep the value for.
void Game_VariableStore::SetMapSelf(int32_t map, int32_t id, int32_t value) {
  if (map < 0 || map >= kMaxSelfVariableMaps) return;
  const int32_t folded = id % 100000;
  const size_t event = static_cast<size_t>(folded / 10);
  const size_t slot = static_cast<size_t>(folded % 10);
  // Each level grows just far enough for this write. A first write to slot 3 of event 12 on map 7
  // leaves 8 maps, 13 events on that map and 4 slots in that event. The references below are taken
  // after their outer list has grown, since growth can move its elements.
  if (MapEventSelf.size() <= static_cast<size_t>(map)) MapEventSelf.resize(static_cast<size_t>(map) + 1);
  auto& events = MapEventSelf[map];
  if (events.size() <= event) events.resize(event + 1);
  auto& slots = events[event];
  if (slots.size() <= slot) slots.resize(slot + 1, 0);
  slots[slot] = value;
}

int32_t* Game_VariableStore::CommonSelfNumber(int32_t id) {
  const int32_t event = CommonSelfEvent(id);
  const int32_t slot = CommonSelfSlot(id);
  if (!Has(CommonSelfNumbers, event) || !Has(CommonSelfNumbers[event], slot)) return nullptr;
  return &CommonSelfNumbers[event][slot];
}

int32_t* Game_VariableStore::SetEntry(int32_t id) {
  // The set comes from the distance to kNumberSets but the entry from the id itself, which agree
  // only while kNumberSets is a multiple of kSetStride.
  const int32_t k = (id - kNumberSets) / kSetStride;
  const int32_t n = id % kSetStride;
  if (!Has(NumberSets, k) || !Has(NumberSets[k], n)) return nullptr;
  return &NumberSets[k][n];
}

void Game_VariableStore::SetNumberSetEntry(int32_t id, int32_t value) {
  if (int32_t* cell = SetEntry(id)) {
    *cell = value;
    return;
  }
  // Number sets never grow on a write, as the database fixes their sizes. The report names the
  // size that would be enough: entry 120 asks for 121. Set 0 has its own wording, and the others
  // are named by number.
  const int32_t k = (id - kNumberSets) / kSetStride;
  const int32_t n = id % kSetStride;
  if (k == 0) {
    ReportError(FormatEventLocation(),
                FormatText(Localize("エラー：以下の変数の保存領域が確保されていません、通常変数のサイズを%d個に増やしてください"),
                           n + 1),
                std::to_string(id));
  } else {
    ReportError(
        FormatEventLocation(),
        FormatText(
            Localize("エラー：以下の変数の保存領域が確保されていません、予備変数%dのサイズを%d個に増やしてください"), k,
            n + 1),
        std::to_string(id));
  }
}

// ---- Strings -------------------------------------------------------------------

std::string Game_VariableStore::GetString(int32_t id, Game_Database* database) {
  if (In(id, kOldCommonSelf, kRunningCommonSelf)) {
    ReportLocated(Localize("読込先IDが1500000～1600000[旧ｺﾓﾝｲﾍﾞﾝﾄｾﾙﾌ変数]です、読み込めません"));
    return kErrorText;
  }
  if (In(id, 0, kLiteralEnd)) return kErrorText;
  // Integer slots of a common event fail this test and end at the error text, while a string slot
  // that is merely absent gives empty text.
  if (In(id, kCommonSelf, kCommonSelfEnd) && IsSelfStringSlot(CommonSelfSlot(id))) {
    const int32_t event = CommonSelfEvent(id);
    const int32_t index = CommonSelfSlot(id) - kFirstSelfString;
    if (!Has(CommonSelfStrings, event) || !Has(CommonSelfStrings[event], index)) return "";
    return CommonSelfStrings[event][index];
  }
  if (In(id, kStrings, kEmptyRange)) {
    const int32_t n = id % 1000000;
    return Has(Strings, n) ? Strings[n] : "";
  }
  if (In(id, kSystemStrings, kSystemStringsEnd)) return GetSystemString(id - kSystemStrings);
  if (id >= kUserDatabase) return GetDatabaseString(id, database);
  // Of a character's ten info values only the last, ending in 9, is text: the name of its graphic
  // file.
  if (In(id, kEventInfo, kRunningEventInfo) && id % 10 == 9) {
    const Game_Character* character = CharacterOfInfoId(id);
    return character ? character->GraphicFile : kErrorText;
  }
  return kErrorText;
}

void Game_VariableStore::SetString(int32_t id, std::string text, Game_Database* database) {
  // No branch below takes the context, so it is cleared here for the access that follows.
  MapContext = -1;
  if (In(id, kOldCommonSelf, kRunningCommonSelf)) {
    ReportLocated(Localize("格納先IDが1500000～1600000[旧ｺﾓﾝｲﾍﾞﾝﾄｾﾙﾌ変数指定]です､格納できません"));
  } else if (In(id, kCommonSelf, kCommonSelfEnd)) {
    SetCommonSelfString(id, std::move(text));
  } else if (In(id, kStrings, kEmptyRange)) {
    const size_t n = static_cast<size_t>(id % 1000000);
    // Grows to the entry written: string 5000 makes the list 5001 long, and the new entries before
    // it are empty.
    if (Strings.size() <= n) Strings.resize(n + 1);
    Strings[n] = std::move(text);
  } else if (In(id, kSystemStrings, kSystemStringsEnd)) {
    SetSystemString(id - kSystemStrings, std::move(text));
  } else if (id >= kUserDatabase && DatabaseOfVariableId(id)) {
    // An id in this range that belongs to no database does not get here but goes to the report at
    // the end.
    SetDatabaseString(id, std::move(text), database);
  } else if (In(id, kEventInfo, kRunningEventInfo)) {
    if (id % 10 != 9) return;
    if (Game_Character* character = CharacterOfInfoId(id)) {
      character->SetGraphic(text);
      Screen.SpritesRefresh = 1;
    }
  } else {
    ReportLocated(FormatText(Localize(
                                 "格納先 %d 代入値「%s」  文字列操作：「文字列」を格納すべき場所に「変数」を代入しようとしました"),
                             id, text));
  }
}

void Game_VariableStore::SetCommonSelfString(int32_t id, std::string text) {
  const int32_t slot = CommonSelfSlot(id);
  if (!IsSelfStringSlot(slot)) {
    ReportLocated(Localize("文字列をコモンセルフの整数域に代入しようとしました"),
                  FormatText(Localize("格納先 %d"), id));
    return;
  }
  const size_t event = static_cast<size_t>(CommonSelfEvent(id));
  const size_t index = static_cast<size_t>(slot - kFirstSelfString);
  // Common events beyond the table get whole lists, as a loaded save gives them.
  if (CommonSelfStrings.size() <= event) {
    CommonSelfStrings.resize(event + 1, std::vector<std::string>(kCommonSelfStrings));
  }
  auto& strings = CommonSelfStrings[event];
  if (strings.size() <= index) strings.resize(index + 1);
  strings[index] = std::move(text);
}

// ---- Pre-pass addresses and id kinds --------------------------------------------

int32_t* Game_VariableStore::ResolveIntAddress(int32_t id, int32_t common_event) {
  // Null stands for an id without a plain integer cell to point at, such as a map self variable or
  // a string slot. The pointer leads into lists that Reset refills, so it must not be kept across
  // one.
  if (id > kCommonSelfEnd) {
    Game_Database* database = DatabaseOfVariableId(id);
    if (!database) return nullptr;
    return database->GetIntCellPointer(DatabaseType(id), DatabaseData(id), DatabaseField(id));
  }
  if (In(id, kNumberSets, kStrings)) return SetEntry(id);
  // Without a common event even the absolute common-event ids below get no address; the number
  // sets, tested above, still do.
  if (common_event < 0) return nullptr;
  if (In(id, kRunningCommonSelf, kRunningCommonSelf + 100)) {
    const int32_t slot = id % 100;
    if (IsSelfStringSlot(slot)) return nullptr;
    if (!Has(CommonSelfNumbers, common_event) || !Has(CommonSelfNumbers[common_event], slot)) return nullptr;
    return &CommonSelfNumbers[common_event][slot];
  }
  if (In(id, kCommonSelf, kCommonSelfEnd) && !IsSelfStringSlot(CommonSelfSlot(id))) return CommonSelfNumber(id);
  return nullptr;
}

bool VariableId_IsNumber(int32_t id) {
  if (id > kCommonSelfEnd) {
    const Game_Database* database = DatabaseOfVariableId(id);
    // An id above the common-event range that no database claims counts as a number, but a known
    // database without that type or field does not.
    if (!database) return true;
    const int32_t t = DatabaseType(id);
    const int32_t f = DatabaseField(id);
    if (!Has(database->types, t) || !Has(database->types[t].field_codes, f)) return false;
    const int32_t code = database->types[t].field_codes[f];
    // Field codes 1000 to 1999 mark integer fields, so 1003 is a number and 2000 is not.
    return code >= 1000 && code <= 1999;
  }
  // The + 1 keeps the last string slot inside, as the end of the range is exclusive.
  if (In(id, kRunningCommonSelf + kFirstSelfString, kRunningCommonSelf + kLastSelfString + 1)) return false;
  if (In(id, kStrings, kEmptyRange)) return false;
  if (In(id, kCommonSelf, kCommonSelfEnd) && IsSelfStringSlot(CommonSelfSlot(id))) return false;
  // Covers the running event's info as well as that of named characters, so an id can be judged
  // before it is resolved.
  if (In(id, kEventInfo, kRunningEventInfoEnd) && id % 10 == 9) return false;
  if (In(id, kSystemStrings, kSystemStringsEnd)) return false;
  return true;
}
