// Reading and writing cells, names and sizes. Every operation checks type, data,
// field and the value list the field addresses, so that no file or script can make
// it touch memory outside a list.
#include <algorithm>

#include "base/error_report.h"
#include "base/event_location.h"
#include "catalogue/format_text.h"
#include "catalogue/localize.h"
#include "data/database.h"

namespace {

// GetString returns this for a cell it cannot read, and also, without a report, for a field that
// is not a string field.
constexpr const char* kErrorText = "<<ERROR>>";
// GetDataName follows links from type to type, so links that form a ring would recurse without
// end. Depths 0 to 50 are resolved; the next one gives the loop error text.
constexpr int32_t kMaxNameDepth = 51;
// Memory one type's items may take: a wide type reaches it long before the item cap.
constexpr int64_t kMaxTypeBytes = int64_t{1} << 30;

bool InRange(int32_t index, size_t size) { return index >= 0 && static_cast<size_t>(index) < size; }

bool IsIntCode(int32_t code) { return code >= 1000 && code <= 1999; }
bool IsStringCode(int32_t code) { return code >= 2000 && code <= 2999; }

// The most items a type can hold within kMaxTypeBytes, given the values each carries.
int64_t MaxItemsInMemory(const Game_DatabaseType& type) {
  // Counts the string objects but not text they keep on the heap. The sum is 64-bit and never
  // zero, so the division is defined. If an item took 48 bytes and a string 32, a type with 1000
  // string fields would need 32,048 bytes an item and stop at 33,504 items.
  const int64_t item_bytes = static_cast<int64_t>(sizeof(Game_DatabaseItem)) +
                             type.IntFieldCount() * static_cast<int64_t>(sizeof(int32_t)) +
                             type.StringFieldCount() * static_cast<int64_t>(sizeof(std::string));
  return kMaxTypeBytes / item_bytes;
}

void ReportLocated(std::string first, std::string third = {}) {
  ReportError(std::move(first), FormatEventLocation(), std::move(third));
}

}  // namespace

std::string Game_Database::KindName() const {
  switch (kind) {
    case kUser:
      return Localize("ユーザDB");
    case kChangeable:
      return Localize("可変DB");
    case kSystem:
      return Localize("システムDB");
    default:
      return "Error DB";
  }
}

int32_t Game_Database::GetDataCount(int32_t t) const {
  if (!InRange(t, types.size()) || types[t].items.empty()) return -1;
  return static_cast<int32_t>(types[t].items.size());
}

// A missing type counts -1, as the database command's count read expects.
int32_t Game_Database::GetFieldCount(int32_t t) const {
  if (!InRange(t, types.size())) return -1;
  return static_cast<int32_t>(types[t].field_codes.size());
}

// A save written from nothing holds no changeable database at all.
bool Game_Database::ChangeableMissing() const {
  // Accessors call this before any range check, so an absent changeable database gets its own
  // message instead of one about a bad type number.
  if (kind != kChangeable || !types.empty()) return false;
  ReportError(
      Localize("【DBアクセスエラー】 対象のセーブデータ内に可変DBが存在しません！"),
      Localize(
          "※Tips:「セーブデータへの書き込み」機能で無から作成したセーブデータには可変DBが保存されません"),
      FormatEventLocation());
  DatabaseErrorFlag = 1;
  return true;
}

// Reports a missing type, item or field for a read; false when the cell exists.
bool Game_Database::ReportBadCell(int32_t t, int32_t d, int32_t f) const {
  // The order matters: the item test indexes `types[t]` and the field test needs the same type, so
  // each branch is reached only once the earlier index is known to be good.
  if (!InRange(t, types.size())) {
    ReportLocated(
        FormatText(Localize("【%s】エラー：存在しないタイプ番号 %d を読みに行っています"), KindName(), t));
  } else if (!InRange(d, types[t].items.size())) {
    ReportLocated(
        FormatText(Localize("【%s】エラー：タイプ %d に存在しないデータ番号 %d を読みに行っています"),
                   KindName(), t, d));
  } else if (!InRange(f, types[t].field_codes.size())) {
    ReportError(Localize("エラー：存在しない内容番号を読みに行っています"),
                FormatText(Localize("【%s】タイプ %d データ番号%d 項目%d(Max%d種)"), KindName(), t, d, f,
                           GetFieldCount(t)),
                FormatEventLocation());
  } else {
    return false;
  }
  // Reached from all three failing branches; the flag stays set until someone outside the cell
  // functions clears it.
  DatabaseErrorFlag = 1;
  return true;
}

// Turns a field position into a value index through the field's code: code 1003 leads to
// `ints[3]`, wherever it stands in the list. Null covers bad numbers and string fields, with no
// report. The pointer goes stale once ResizeType or InsertData reallocates the items.
int32_t* Game_Database::GetIntCellPointer(int32_t t, int32_t d, int32_t f) {
  if (!InRange(t, types.size())) return nullptr;
  Game_DatabaseType& type = types[t];
  if (!InRange(d, type.items.size()) || !InRange(f, type.field_codes.size())) return nullptr;
  int32_t code = type.field_codes[f];
  std::vector<int32_t>& ints = type.items[d].ints;
  if (!IsIntCode(code) || !InRange(code % 1000, ints.size())) return nullptr;
  return &ints[code % 1000];
}

int32_t Game_Database::GetInt(int32_t t, int32_t d, int32_t f) const {
  if (ChangeableMissing()) return 0;
  if (ReportBadCell(t, d, f)) {
    // A missing item reads as the field's default, as a fresh item would hold.
    bool item_missing = InRange(t, types.size()) && !InRange(d, types[t].items.size());
    // The report and the error flag have already happened, so the caller gets both the default and
    // the error. DefaultAt accepts an `f` out of range and gives 0.
    if (item_missing && InRange(t, definitions.size())) return definitions[t].DefaultAt(f);
    return 0;
  }
  const Game_DatabaseType& type = types[t];
  int32_t code = type.field_codes[f];
  const std::vector<int32_t>& ints = type.items[d].ints;
  if (!IsIntCode(code) || !InRange(code % 1000, ints.size())) return 0;
  return ints[code % 1000];
}

std::string Game_Database::GetString(int32_t t, int32_t d, int32_t f, std::string* output) const {
  std::string result = kErrorText;
  if (!ChangeableMissing() && !ReportBadCell(t, d, f)) {
    const Game_DatabaseType& type = types[t];
    int32_t code = type.field_codes[f];
    const std::vector<std::string>& strings = type.items[d].strings;
    if (IsStringCode(code) && InRange(code % 1000, strings.size())) result = strings[code % 1000];
  }
  if (output) *output = result;
  return result;
}

bool Game_Database::SetInt(int32_t t, int32_t d, int32_t f, int32_t value) {
  // Returns true although nothing was stored; the trouble shows in DatabaseErrorFlag. False is
  // kept for a bad cell, which the setters do not report.
  if (ChangeableMissing()) return true;
  int32_t* cell = GetIntCellPointer(t, d, f);
  if (!cell) return false;
  *cell = value;
  return true;
}

bool Game_Database::SetString(int32_t t, int32_t d, int32_t f, std::string text) {
  if (ChangeableMissing()) return true;
  if (!InRange(t, types.size())) return false;
  Game_DatabaseType& type = types[t];
  if (!InRange(d, type.items.size()) || !InRange(f, type.field_codes.size())) return false;
  int32_t code = type.field_codes[f];
  std::vector<std::string>& strings = type.items[d].strings;
  if (!IsStringCode(code) || !InRange(code % 1000, strings.size())) return false;
  strings[code % 1000] = std::move(text);
  return true;
}

std::string Game_Database::GetTypeName(int32_t t) const {
  if (!InRange(t, definitions.size())) return Localize("×NoData");
  return definitions[t].type_name;
}

std::string Game_Database::GetFieldName(int32_t t, int32_t f) const {
  if (!InRange(t, definitions.size()) || !InRange(f, definitions[t].field_names.size())) {
    return Localize("×NoData");
  }
  return definitions[t].field_names[f];
}

// `data_name_mode` picks the source: 0 the definition's own list, 1 the item's first string, 2 the
// nearest earlier type with another mode, and 10000 and up a type in a linked database. `depth`
// counts the links followed so far.
std::string Game_Database::GetDataName(int32_t t, int32_t d, int32_t depth) const {
  if (depth >= kMaxNameDepth) return Localize("×LoopError");
  if (!InRange(t, definitions.size()) || !InRange(d, definitions[t].data_names.size())) {
    return Localize("×NoData");
  }
  // A definition without a type (more definitions than types) names its items itself.
  int32_t mode = InRange(t, types.size()) ? types[t].data_name_mode : 0;
  if (mode == 0) return definitions[t].data_names[d];
  if (mode == 1) {
    const Game_DatabaseType& type = types[t];
    if (!InRange(d, type.items.size()) || type.items[d].strings.empty()) return "";
    return type.items[d].strings[0];
  }
  if (mode == 2) {
    // Steps over a run of mode 2 types in one go: if types 3 and 4 both have mode 2 and type 2 has
    // mode 0, type 4 takes its names from type 2.
    int32_t u = t - 1;
    while (u >= 0 && InRange(u, types.size()) && types[u].data_name_mode == 2) --u;
    if (u >= 0 && InRange(u, definitions.size()) && InRange(d, definitions[u].data_names.size())) {
      return GetDataName(u, d, depth + 1);
    }
    return Localize("×NoData");
  }
  const Game_Database* linked = nullptr;
  if (mode >= 10000 && mode <= 19999)
    linked = system_database;
  else if (mode >= 20000 && mode <= 29999)
    linked = user_database;
  else if (mode >= 30000 && mode <= 39999)
    linked = changeable_database;
  else
    return "";
  if (!linked) return "";
  // The ten-thousands choose the database and the rest the type: 20005 is type 5 of the user
  // database.
  int32_t u = mode % 10000;
  if (!InRange(u, linked->definitions.size()) || !InRange(d, linked->definitions[u].data_names.size())) {
    return Localize("×NoData");
  }
  int32_t linked_mode = InRange(u, linked->types.size()) ? linked->types[u].data_name_mode : 0;
  // Catches a type that links to itself, such as type 5 of the user database with mode 20005, at
  // the first step. Longer rings run on until the depth limit.
  if (linked_mode == mode) return Localize("×NoData");
  return linked->GetDataName(u, d, depth + 1);
}

void Game_Database::ResizeType(int32_t t, int32_t n) {
  if (!InRange(t, types.size())) {
    ReportLocated(
        FormatText(Localize("このDBにタイプ%dは存在しません、対象DBを間違えていないかご確認下さい"), t));
    return;
  }
  if (n < 0) return;
  const bool grows = static_cast<size_t>(n) > types[t].items.size();
  // Only growth is limited, so a type can always shrink or keep its size.
  if (grows && (n > kMaxTypeItems || n > MaxItemsInMemory(types[t]))) {
    // Its last item could never exist.
    ReportLocated(
        FormatText(Localize("【%s】エラー：タイプ %d に存在しないデータ番号 %d を読みに行っています"),
                   KindName(), t, n - 1));
    return;
  }
  Game_DatabaseType& type = types[t];
  Game_DatabaseTypeDef* definition = InRange(t, definitions.size()) ? &definitions[t] : nullptr;
  int32_t old_count = static_cast<int32_t>(type.items.size());
  if (old_count < n) {
    type.items.resize(static_cast<size_t>(n));
    if (definition) definition->data_names.resize(definition->data_names.size() + (n - old_count));
  } else {
    type.items.resize(static_cast<size_t>(n));
    if (definition && definition->data_names.size() > static_cast<size_t>(n)) {
      definition->data_names.resize(static_cast<size_t>(n));
    }
  }
  // Covers old items too. Existing values survive, since resizing only appends or trims at the
  // end, while new items start with no integers and one string and need their full lists before
  // the defaults go in.
  for (Game_DatabaseItem& item : type.items) type.SizeItemValues(item);
  // Only added items receive defaults; when the type shrinks or keeps its size, the loop does not
  // run.
  for (int32_t d = old_count; d < n; ++d) {
    for (int32_t j = 0; j < static_cast<int32_t>(type.field_codes.size()); ++j) {
      if (IsIntCode(type.field_codes[j])) SetInt(t, d, j, definition ? definition->DefaultAt(j) : 0);
    }
  }
}

void Game_Database::InitializeData(int32_t t, int32_t d) {
  Game_Database& db = ChangeableDatabase;
  int32_t type_count = static_cast<int32_t>(db.types.size());
  // This test and the next only report; the combined range check below is what stops the work. It
  // also turns away a negative type or a data number past the end, without a message.
  if (t >= type_count) {
    ReportLocated(FormatText(Localize("DB初期化:初期化しようとしたタイプ番号%dがありません"), t));
  }
  if (d < 0) {
    ReportLocated(FormatText(Localize("DB初期化:初期化しようとしたデータ番号 %d はマイナスです"), d));
  }
  if (!InRange(t, db.types.size()) || !InRange(d, db.types[t].items.size())) return;
  Game_DatabaseItem& item = db.types[t].items[d];
  // Values are overwritten in place, so the list lengths stay as they were. Integer fields without
  // a default keep this zero.
  std::fill(item.ints.begin(), item.ints.end(), 0);
  for (std::string& s : item.strings) s.clear();
  if (!InRange(t, db.definitions.size())) return;
  const Game_DatabaseTypeDef& definition = db.definitions[t];
  const std::vector<int32_t>& codes = db.types[t].field_codes;
  for (int32_t j = 0; j < static_cast<int32_t>(codes.size()); ++j) {
    if (IsIntCode(codes[j]) && InRange(j, definition.field_defaults.size())) {
      db.SetInt(t, d, j, definition.field_defaults[j]);
    }
  }
}

bool Game_Database::InsertData(int32_t t, int32_t position, int32_t count) {
  Game_Database& db = ChangeableDatabase;
  if (t < 0 || position < 0 || count < 0) return false;
  int32_t items = InRange(t, db.types.size()) ? static_cast<int32_t>(db.types[t].items.size()) : 0;
  // Measured from the larger of the two: inserting past the end first grows the
  // type to the position, and that growth counts against the limit too.
  const int64_t total = static_cast<int64_t>(std::max(items, position)) + count;
  // With 300 items, position 9990 and count 20, the total is 10,010 and the call is refused,
  // though only 20 items were asked for. The 64-bit sum cannot overflow.
  if (total > kMaxInsertedItems) return false;
  if (InRange(t, db.types.size()) && total > MaxItemsInMemory(db.types[t])) return false;
  if (items == 0 || position >= items) {
    db.ResizeType(t, position);
    // ResizeType returns no status, so its success is read from the item count. Past this point
    // `position` is at most the number of items, which the insertion below requires.
    if (!InRange(t, db.types.size()) || db.types[t].items.size() < static_cast<size_t>(position))
      return false;
  }
  Game_DatabaseType& type = db.types[t];
  Game_DatabaseItem fresh;
  type.SizeItemValues(fresh);
  // Items from `position` on move up with their values intact. A count of 0 inserts nothing and
  // still succeeds.
  type.items.insert(type.items.begin() + position, static_cast<size_t>(count), fresh);
  Game_DatabaseTypeDef* definition = InRange(t, db.definitions.size()) ? &db.definitions[t] : nullptr;
  if (definition) {
    // The name list may be shorter than the item list, so the insertion point is held to its end.
    size_t at = std::min(static_cast<size_t>(position), definition->data_names.size());
    definition->data_names.insert(definition->data_names.begin() + at, static_cast<size_t>(count),
                                  std::string());
  }
  for (int32_t d = position; d < position + count; ++d) {
    for (int32_t j = 0; j < static_cast<int32_t>(type.field_codes.size()); ++j) {
      // SetInt takes the field position and finds the value index from its code, so default `j`
      // lands in the right slot even when string fields come between integer ones.
      if (IsIntCode(type.field_codes[j])) db.SetInt(t, d, j, definition ? definition->DefaultAt(j) : 0);
    }
  }
  return true;
}
