// Game_EventInterpreter::CmdDatabase: moves one value between a database cell and a
// variable, or reads a type, data or field name or a count into a variable; and the
// two fast forms the common-event pre-pass makes of it, which reach the cell by its
// place in the database without the variable-id decode.
#include <cstdint>
#include <string>

#include "base/error_report.h"
#include "base/event_location.h"
#include "base/file_utilities.h"
#include "catalogue/format_text.h"
#include "catalogue/localize.h"
#include "data/database.h"
#include "data/database_files.h"
#include "interpreter/database_command_steps.h"
#include "interpreter/field_count_codes.h"
#include "interpreter/game_event_interpreter.h"
#include "interpreter/game_variable_store.h"
#include "text/message_text_expand.h"

using namespace database_command;

namespace {

constexpr int32_t kInitialize = -2;
constexpr int32_t kNameRead = -3;
constexpr int32_t kCountRead = -1;
constexpr int32_t kWriting = 0;
constexpr int32_t kReading = 1;
constexpr int32_t kIndirectKind = 1;
// Types whose item count the system database's loader raised by ten.
constexpr int32_t kFirstPaddedSystemType = 1;
constexpr int32_t kLastPaddedSystemType = 3;
constexpr int32_t kSystemTypePadding = 10;
// The largest type, data and field numbers a cell's variable id can hold.
constexpr int32_t kIdTypes = 100;
constexpr int32_t kIdData = 10'000;
constexpr int32_t kIdFields = 100;

const std::string& StringAt(const Game_EventCommand& c, size_t k) {
  static const std::string kEmpty;
  return k < c.Strings.size() ? c.Strings[k] : kEmpty;
}

void ReportAt(std::string first) { ReportError(std::move(first), FormatEventLocation(), ""); }

void ReportNegativeData(int32_t d) {
  ReportAt(FormatText(Localize("DB操作：データ番号がマイナスです！ => データ %d"), d));
}

int32_t IdBase(const Game_Database& database) {
  if (&database == &UserDatabase) return variable_id::kUserDatabase;
  if (&database == &SystemDatabase) return variable_id::kSystemDatabase;
  return variable_id::kChangeableDatabase;
}

// Grows type t to hold item d, as a write through the cell's id would.
void GrowToItem(Game_Database& database, int32_t t, int32_t d) {
  if (d >= database.GetDataCount(t)) database.ResizeType(t, ResizeCount(int64_t{d} + 1));
}

// One cell (t, d, f ≥ 0) of a database. It is read and written through its variable
// id, as every other command reaches it; numbers the id cannot hold (a data number
// past 9,999 would land in the next type) reach the database directly, in the same
// way.
class DatabaseCell {
 public:
  DatabaseCell(Game_EventInterpreter& interpreter, Game_Database& database, int32_t t, int32_t d, int32_t f)
      : interpreter_(interpreter), database_(database), t_(t), d_(d), f_(f) {
    const int64_t id = IdBase(database) + int64_t{t} * 1'000'000 + int64_t{d} * 100 + f;
    id_ = static_cast<int32_t>(id);
    by_id_ = t < kIdTypes && d < kIdData && f < kIdFields;
  }

  // For messages.
  int32_t Id() const { return id_; }

  bool IsNumber() const {
    if (by_id_) return VariableId_IsNumber(id_);
    if (static_cast<size_t>(t_) >= database_.types.size()) return false;
    const std::vector<int32_t>& codes = database_.types[t_].field_codes;
    return static_cast<size_t>(f_) < codes.size() && codes[f_] >= 1000 && codes[f_] <= 1999;
  }
  int32_t GetInt() {
    if (by_id_) return interpreter_.GetInt(id_);
    if (&database_ == &ChangeableDatabase) GrowToItem(database_, t_, d_);
    return database_.GetInt(t_, d_, f_);
  }
  void SetInt(int32_t value) {
    if (by_id_) return interpreter_.SetInt(id_, value);
    GrowToItem(database_, t_, d_);
    database_.SetInt(t_, d_, f_, value);
  }
  std::string GetString() {
    if (by_id_) return interpreter_.GetString(id_);
    if (&database_ == &ChangeableDatabase) GrowToItem(database_, t_, d_);
    return database_.GetString(t_, d_, f_);
  }
  void SetString(std::string text) {
    if (by_id_) return interpreter_.SetString(id_, std::move(text));
    GrowToItem(database_, t_, d_);
    database_.SetString(t_, d_, f_, std::move(text));
  }

 private:
  Game_EventInterpreter& interpreter_;
  Game_Database& database_;
  int32_t t_;
  int32_t d_;
  int32_t f_;
  int32_t id_ = 0;
  bool by_id_ = true;
};

// Type t of the changeable database back to its size at start, every item reset;
// or item d alone.
void Initialize(const Game_EventCommand& c, int32_t t, int32_t d) {
  if (c.IntOrZero(2) == kInitialize) {
    if (t < 0 || static_cast<size_t>(t) >= ChangeableItemCounts.size()) return;
    // A type that started without items is emptied.
    ChangeableDatabase.ResizeType(t, std::max(ChangeableItemCounts[t], 0));
    const int32_t count = ChangeableDatabase.GetDataCount(t);
    for (int32_t i = 0; i < count; ++i) ChangeableDatabase.InitializeData(t, i);
  } else {
    ChangeableDatabase.InitializeData(t, d);
  }
}

// Reports each negative number of type, data and field, in the writing form's or the
// reading form's wording; true when any was.
bool ReportNegativeWriteNumbers(int32_t t, int32_t d, int32_t f) {
  if (t < 0) ReportError(Localize("DB操作：タイプ番号がマイナスです！"), FormatInt(t), FormatEventLocation());
  if (d < 0) ReportNegativeData(d);
  if (f < 0) ReportError(Localize("DB操作：内容番号がマイナスです！"), FormatInt(f), FormatEventLocation());
  return t < 0 || d < 0 || f < 0;
}

bool ReportNegativeReadNumbers(int32_t t, int32_t d, int32_t f) {
  if (t < 0) ReportAt(Localize("DB操作：タイプ番号がマイナスです！"));
  if (d < 0) ReportNegativeData(d);
  if (f < 0) ReportAt(Localize("DB操作：内容番号がマイナスです！"));
  return t < 0 || d < 0 || f < 0;
}

void Write(Game_EventInterpreter& in, const Game_EventCommand& c, Game_Database& database, int32_t t, int32_t d,
           int32_t f) {
  if (ReportNegativeWriteNumbers(t, d, f)) return;
  GrowToItem(database, t, d);
  DatabaseCell cell(in, database, t, d, f);
  const bool number = cell.IsNumber();
  int32_t current = 0;
  std::string current_text;
  if (number) {
    current = cell.GetInt();
  } else {
    current_text = cell.GetString();
  }
  const int32_t operation = FlagField(c, kOperationShift);
  const int32_t kind = FlagField(c, kKindShift);
  int32_t source = c.IntOrZero(5);
  if (kind == kIndirectKind) source = in.GetInt(source);
  if (kind == 0 || kind == kIndirectKind) {
    const bool source_is_number = VariableId_IsNumber(source);
    if (number && !source_is_number) {
      if (kind == 0) {
        ReportAt(Localize("DB書込 ERROR1：変数を格納すべき場所に文字列を代入しようとしました"));
      } else {
        ReportError(Localize("DB書込 ERROR3.5：変数を格納すべき場所に文字列を代入しようとしました"),
                    FormatText(Localize("代入先 %d"), cell.Id()), FormatEventLocation());
      }
      return;
    }
    if (!number && source_is_number) {
      if (kind == 0) {
        ReportError(Localize("DB書込 ERROR2：文字列を格納すべき場所に変数を代入しようとしました"),
                    FormatEventLocation(), FormatInt(cell.Id()));
      } else {
        ReportAt(Localize("DB書込 ERROR4：文字列を格納すべき場所に変数を代入しようとしました"));
      }
      return;
    }
    if (number) {
      if (ApplyOperation(operation, current, in.GetInt(source))) cell.SetInt(current);
    } else {
      if (operation == 0) cell.SetString(in.GetString(source));
      if (operation == 1) cell.SetString(current_text + in.GetString(source));
    }
  } else if (kind == 2) {
    if (number) {
      ReportAt(Localize("DB書込 ERROR5：変数を格納すべき場所に文字列を代入しようとしました"));
      return;
    }
    const std::string value = MessageText_Expand(StringAt(c, 0), in.TextOptions());
    if (operation == 0) cell.SetString(value);
    if (operation == 1) cell.SetString(current_text + value);
  }
}

// Where a read stores its result.
class ReadTarget {
 public:
  ReadTarget(Game_EventInterpreter& in, const Game_EventCommand& c) : in_(in) {
    id_ = c.IntOrZero(5);
    if (FlagField(c, kKindShift) == kIndirectKind) id_ = in.GetInt(id_);
    operation_ = FlagField(c, kOperationShift);
  }
  int32_t Id() const { return id_; }
  bool IsNumber() const { return VariableId_IsNumber(id_); }

  void StoreText(const std::string& text) {
    if (operation_ == 0) in_.SetString(id_, MessageText_Expand(text, in_.TextOptions()));
    if (operation_ == 1) in_.SetString(id_, in_.GetString(id_) + MessageText_Expand(text, in_.TextOptions()));
  }
  void StoreNumber(int32_t value) {
    int32_t current = in_.GetInt(id_);
    if (ApplyOperation(operation_, current, value)) in_.SetInt(id_, current);
  }
  // A name as text into a string target; a number target is reported with `refusal`.
  void StoreName(const std::string& text, const char* refusal) {
    if (IsNumber()) return ReportAt(FormatText(Localize(refusal), id_));
    StoreText(text);
  }
  // A number found by a name into a number target.
  void StoreFoundNumber(int32_t value) {
    if (!IsNumber()) return ReportAt(Localize("DB書込 ERROR3.5：変数を格納すべき場所に文字列を代入しようとしました"));
    StoreNumber(value);
  }

 private:
  Game_EventInterpreter& in_;
  int32_t id_ = 0;
  int32_t operation_ = 0;
};

const char* CountKindText(const Game_Database& database) {
  if (&database == &SystemDatabase) return "ｼｽﾃﾑDB タイプ%d";
  if (&database == &UserDatabase) return "ユーザDB タイプ%d";
  return "可変DB タイプ%d";
}

void ReadCount(const Game_EventCommand& c, Game_Database& database, ReadTarget& target, int32_t t) {
  int32_t n = 0;
  if (c.IntOrZero(2) == kCountRead) {
    n = database.GetDataCount(t);
    const bool padded = &database == &SystemDatabase && t >= kFirstPaddedSystemType && t <= kLastPaddedSystemType;
    // A type without items stays -1: its count is reported, never -11.
    if (padded && n != -1) n -= kSystemTypePadding;
  }
  if (c.IntOrZero(3) == kCountRead) n = database.GetFieldCount(t);
  if (n == -1) {
    ReportError(Localize("DB読込 ERROR：読み込もうとしたタイプ番号が存在しません "),
                FormatText(Localize(CountKindText(database)), t), FormatEventLocation());
    return;
  }
  target.StoreNumber(n);
}

void ReadCell(Game_EventInterpreter& in, Game_Database& database, ReadTarget& target, int32_t t, int32_t d, int32_t f) {
  if (ReportNegativeReadNumbers(t, d, f)) return;
  DatabaseCell cell(in, database, t, d, f);
  if (!cell.IsNumber()) {
    if (target.IsNumber()) {
      return ReportAt(FormatText(
          Localize("DB読込 ERROR7：変数を格納すべき場所に文字列を代入しようとしました (%dを%dに)"), cell.Id(), target.Id()));
    }
    target.StoreText(MessageText_Expand(cell.GetString(), in.TextOptions()));
    return;
  }
  if (!target.IsNumber()) {
    ReportError(Localize("DB読込 ERROR6：文字列を格納すべき場所に変数を代入しようとしました"),
                FormatText(Localize("代入先 %d 代入元 %d"), target.Id(), cell.Id()), FormatEventLocation());
    return;
  }
  target.StoreNumber(cell.GetInt());
}

void Read(Game_EventInterpreter& in, const Game_EventCommand& c, Game_Database& database, int32_t t, int32_t d,
          int32_t f) {
  ReadTarget target(in, c);
  const uint32_t flags = static_cast<uint32_t>(c.IntOrZero(4));
  const int32_t stored_d = c.IntOrZero(2);
  const int32_t stored_f = c.IntOrZero(3);
  if (stored_d == kNameRead && stored_f == kNameRead) {
    if (flags & kTypeByName) return target.StoreFoundNumber(t);
    target.StoreName(database.GetTypeName(t),
                     "DB読込 ERROR7：変数を格納すべき場所に文字列を代入しようとしました (タイプ名を%dに)");
  } else if (stored_f == kNameRead) {
    if (flags & kDataByName) return target.StoreFoundNumber(d);
    target.StoreName(database.GetDataName(t, d, 0),
                     "DB読込 ERROR7：変数を格納すべき場所に文字列を代入しようとしました (データ名を%dに)");
  } else if (stored_d == kNameRead) {
    if (flags & kFieldByName) return target.StoreFoundNumber(f);
    target.StoreName(ReplaceFieldCountCodes(database.GetFieldName(t, f), f),
                     "DB読込 ERROR7：変数を格納すべき場所に文字列を代入しようとしました (項目名を%dに)");
  } else if (stored_d == kCountRead || stored_f == kCountRead) {
    ReadCount(c, database, target, t);
  } else {
    ReadCell(in, database, target, t, d, f);
  }
}

}  // namespace

int32_t Game_EventInterpreter::CmdDatabase() {
  const Game_EventCommand* c = CurrentCommand();
  if (c == nullptr) return 1;
  if (!c->JumpTargets.empty()) {
    RunFastDatabase(*c, c->JumpTarget(3) == 0 ? kWriting : kReading);
    return 1;
  }
  int32_t t = GetInt(c->IntOrZero(1));
  int32_t d = GetInt(c->IntOrZero(2));
  int32_t f = GetInt(c->IntOrZero(3));
  const int32_t number = FlagField(*c, kDatabaseShift);
  Game_Database* database = DatabaseOfNumber(number);
  // Databases 3..15 have neither name maps nor cells.
  if (database == nullptr) return 1;
  if (!ResolveNames(*c, number, t, d, &f)) return 1;
  const int32_t direction = FlagField(*c, kDirectionShift);
  if (direction == kWriting) {
    if (c->IntOrZero(2) == kInitialize || c->IntOrZero(3) == kInitialize) {
      Initialize(*c, t, d);
    } else {
      Write(*this, *c, *database, t, d, f);
    }
  } else if (direction == kReading) {
    Read(*this, *c, *database, t, d, f);
  }
  return 1;
}

// Jump targets: 1 the value index, 2 the operation, 4 whether the item was there at
// preparation. Operands: 0 the database, 1 the data number, 2 the value or target,
// 3 the field's default.
void Game_EventInterpreter::RunFastDatabase(const Game_EventCommand& c, int32_t direction) {
  if (c.Operands.size() < 4 || c.JumpTargets.size() < 5) return;
  const int32_t d = ReadOperand(c, 1);
  if (d < 0) return ReportNegativeData(d);
  Game_Database* database = DatabaseOfKind(c.Operands[0].database);
  if (database == nullptr) return;
  const int32_t t = c.IntOrZero(1);
  const int32_t value_index = c.JumpTargets[1];
  const int32_t operation = c.JumpTargets[2];
  // The item is looked up every run: resizes since the preparation move it.
  const auto cell = [&]() -> int32_t* {
    if (t < 0 || static_cast<size_t>(t) >= database->types.size()) return nullptr;
    std::vector<Game_DatabaseItem>& items = database->types[t].items;
    if (static_cast<size_t>(d) >= items.size()) return nullptr;
    std::vector<int32_t>& ints = items[d].ints;
    return value_index >= 0 && static_cast<size_t>(value_index) < ints.size() ? &ints[value_index] : nullptr;
  };
  if (direction == kWriting) {
    if (database->GetDataCount(t) <= d) database->ResizeType(t, ResizeCount(int64_t{d} + 1));
    if (cell() == nullptr) return;
    // Reading the value may grow a type (a cell read through its id): look again after.
    const int32_t value = ReadOperand(c, 2);
    int32_t* target = cell();
    if (target == nullptr) return;
    int32_t result = *target;
    if (ApplyOperation(operation, result, value)) *target = result;
    return;
  }
  int32_t source = 0;
  if (const int32_t* found = cell()) {
    source = *found;
  } else {
    const Game_EventOperand& field = c.Operands[3];
    const bool defined = field.group >= 0 && static_cast<size_t>(field.group) < database->definitions.size();
    source = defined ? database->definitions[field.group].DefaultAt(field.entry) : 0;
  }
  int32_t result = ReadOperand(c, 2);
  if (ApplyOperation(operation, result, source)) WriteOperand(c, 2, result);
}
