#pragma once
// The three databases of a game (user, changeable, system): lists of types, each a
// table of data items (rows) and fields (columns), with a definition that names the
// type, its fields and its items and gives each field's default.
//
// Cells are addressed by type t, data d and field f (position in the type's field-code
// list). Code 1000 + n names integer value n of an item, 2000 + n string value n.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct Game_DatabaseItem {
  std::vector<int32_t> ints;
  std::vector<std::string> strings{std::string()};

  // Reads one stored item from the stream chosen by DatabaseStreamSwitch.
  bool Load(int32_t int_count, int32_t string_count);
  // Writes one stored item into the save stream, growing the value lists first.
  void Save(int32_t int_count, int32_t string_count);
};

struct Game_DatabaseType {
  std::vector<int32_t> field_codes{2000};
  std::vector<Game_DatabaseItem> items{Game_DatabaseItem()};
  int32_t stored_marker = -2;
  int32_t data_name_mode = 0;

  // Number of integer fields (codes 1000..1999) and string fields (2000..2999).
  int32_t IntFieldCount() const;
  int32_t StringFieldCount() const;
  // Gives an item as many values of each kind as the type has fields of that kind.
  void SizeItemValues(Game_DatabaseItem& item) const;

  // Reads one stored type from the stream chosen by DatabaseStreamSwitch.
  bool Load();
  // Writes one stored type (marker -2, with its data-name mode) into the save stream.
  void Save();
};

struct Game_DatabaseTypeDef {
  static constexpr int kFieldFlagCount = 100;

  std::string type_name;
  std::vector<std::string> field_names{std::string()};
  std::vector<std::string> data_names{std::string()};
  std::string second_text;
  std::array<uint8_t, kFieldFlagCount> field_flags{};
  std::vector<std::string> field_texts{std::string()};
  std::vector<std::vector<std::string>> field_value_names{{}};
  std::vector<std::vector<int32_t>> field_values{{}};
  std::vector<int32_t> field_defaults{0};

  // The default of the field at a position, 0 when the definition has none.
  int32_t DefaultAt(int32_t field) const;

  // Reads one stored definition from the data-file stream.
  bool Load();
};

class Game_Database {
 public:
  static constexpr int32_t kUser = 0;
  static constexpr int32_t kChangeable = 1;
  static constexpr int32_t kSystem = 2;
  // The most items a type may hold after InsertData.
  static constexpr int32_t kMaxInsertedItems = 10000;
  // The most items any type may grow to; a larger size would exhaust memory long
  // before a game could use it.
  static constexpr int32_t kMaxTypeItems = 100000;

  int32_t kind = kChangeable;
  Game_Database* system_database = nullptr;
  Game_Database* user_database = nullptr;
  Game_Database* changeable_database = nullptr;
  std::vector<Game_DatabaseType> types;
  std::vector<Game_DatabaseTypeDef> definitions;

  // Also resets DatabaseFormatVersion and DatabaseStreamSwitch.
  Game_Database();
  Game_Database(const Game_Database&) = default;
  Game_Database(Game_Database&&) = default;
  Game_Database& operator=(const Game_Database&) = default;
  Game_Database& operator=(Game_Database&&) = default;

  // ---- Access by number ----
  // -1 when t is not a type (GetDataCount: also when it has no items).
  int32_t GetDataCount(int32_t t) const;
  int32_t GetFieldCount(int32_t t) const;
  int32_t* GetIntCellPointer(int32_t t, int32_t d, int32_t f);
  int32_t GetInt(int32_t t, int32_t d, int32_t f) const;
  std::string GetString(int32_t t, int32_t d, int32_t f, std::string* output = nullptr) const;
  bool SetInt(int32_t t, int32_t d, int32_t f, int32_t value);
  bool SetString(int32_t t, int32_t d, int32_t f, std::string text);
  std::string GetTypeName(int32_t t) const;
  std::string GetDataName(int32_t t, int32_t d, int32_t depth = 0) const;
  std::string GetFieldName(int32_t t, int32_t f) const;
  void ResizeType(int32_t t, int32_t n);
  // These two always work on the global changeable database.
  void InitializeData(int32_t t, int32_t d);
  bool InsertData(int32_t t, int32_t position, int32_t count);

  // The name of this database's kind, for messages.
  std::string KindName() const;

  // ---- Files ----
  // Reads base + ".dat" and base + ".project" from the data folder; 1 or 0.
  int Load(const std::string& base);
  // Reads the changeable database's save block at the save stream's position and
  // brings it up to the current definition file.
  bool LoadChangeable();
  // Writes the changeable database's save block into the save stream.
  void SaveChangeable();
  void AddMissingFields(int32_t t, const std::vector<int32_t>& kinds, int32_t count,
                        const std::vector<int32_t>& defaults);

  // ---- CSV ----
  bool ExportCsv(const std::string& path, int32_t t, int32_t d0, int32_t n) const;
  // A missing file is reported by `shown_name` (the name as the script wrote it), or by
  // its path when that is empty.
  int ImportCsv(const std::string& path, int32_t t, int32_t d0, int32_t m, bool store,
                const std::string& shown_name = {});

 private:
  bool ChangeableMissing() const;
  bool ReportBadCell(int32_t t, int32_t d, int32_t f) const;
  bool ReadProjectFile(const std::string& base, bool utf8);
};

extern Game_Database UserDatabase;
extern Game_Database ChangeableDatabase;
extern Game_Database SystemDatabase;

// Set by the cell reads and writes whenever they report; the interpreter clears it.
extern int32_t DatabaseErrorFlag;
