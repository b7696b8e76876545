#include "data/database_files.h"

#include <algorithm>
#include <cstdlib>
#include <functional>

#include "base/data_folder.h"
#include "base/text_encoding.h"
#include "catalogue/format_text.h"
#include "catalogue/localize.h"
#include "data/database.h"
#include "data/escaped_text_upgrade.h"
#include "data/game_data_file_stream.h"
#include "data/game_save_stream.h"
#include "platform/dialogs.h"
#include "platform/system.h"

int32_t DatabaseFormatVersion = 0xC1;
uint8_t DatabaseStreamSwitch = 0;

namespace {

// The UTF-8 flag of "CDataBase.dat" as loaded at start: a save's changeable database
// reads "CDataBase.project" under it, whatever file the data-file stream read since.
// -1 before the changeable database was loaded.
int ChangeableProjectUtf8 = -1;
// Likewise the version byte of "CDataBase.dat": every database built since (a save
// snapshot's, the live one replaced before a load) has reset DatabaseFormatVersion,
// and an older game's short definitions would be read as the extended form.
int32_t ChangeableProjectVersion = -1;
// The UTF-8 flag of the ".dat" file that Game_Database::Load read last.
int LastDatUtf8 = 0;

std::function<void(int)>& DatabaseExitHandler() {
  static std::function<void(int)> handler;
  return handler;
}

// A database file that cannot be opened ends the program: a game cannot run without it.
void ReportMissingFile(const std::string& path) {
  // clang-format off
  std::string text = FormatText(
      Localize("データベースファイル読み込みに失敗、強制終了します。\n\r\n\r%s\r\nのファイルがあるか確認してください"),
      path);
  // clang-format on
  platform::ShowMessageBox(Localize("読み込みエラー"), text);
  if (DatabaseExitHandler()) {
    DatabaseExitHandler()(1);
    return;
  }
  platform::End();
  std::exit(1);
}

void ReportDamagedFile(const std::string& base) {
  platform::ShowMessageBox(
      "MsgBox",
      FormatText(Localize("データベースファイル\n%sが\n破損しているか、バージョンが古い可能性があります。"),
                 base));
}

bool IsDatVersion(int value) { return value >= 0xC0 && value <= 0xC2; }

bool DataFileReadInt(int32_t* value) {
  *value = DataFileStream.ReadInt32();
  return !DataFileStream.Overrun();
}

bool DataFileReadString(std::string* text) {
  *text = DataFileStream.ReadString();
  return !DataFileStream.Overrun();
}

int64_t DataFileBytesLeft() { return DataFileStream.BytesLeft(); }

// Saves before this format version hold the old two-byte control sequences.
constexpr int16_t kEscapedTextUpgradeVersion = 125;

// ---- The stream that stored types and items are read from ----

bool ReadStoredInt(int32_t* value) {
  if (DatabaseStreamSwitch) return SaveStream.ReadInt32(value);
  return DataFileReadInt(value);
}

bool ReadStoredString(std::string* text) {
  if (!DatabaseStreamSwitch) return DataFileReadString(text);
  std::string raw;
  if (!SaveStream.ReadString(&raw)) return false;
  if (!SaveStream.text_is_utf8) raw = ConvertEscapedTextToUtf8(raw, GameCodePageLocale());
  if (SaveStream.format_version < kEscapedTextUpgradeVersion) raw = EscapedText_Upgrade(std::move(raw));
  *text = std::move(raw);
  return true;
}

int64_t StoredBytesLeft() {
  if (DatabaseStreamSwitch) return SaveStream.Remaining();
  return DataFileBytesLeft();
}

// Reads a count of items that take at least `item_bytes` each; a count the rest of
// the file could not hold is refused before anything is sized by it. Items of no
// bytes at all (a type without fields) are bounded by the most items the editor
// gives a type.
bool ReadStoredCount(int32_t* count, int64_t item_bytes) {
  int32_t value = 0;
  if (!ReadStoredInt(&value)) return false;
  int64_t limit = item_bytes > 0 ? StoredBytesLeft() / item_bytes : Game_Database::kMaxInsertedItems;
  if (value < 0 || value > limit) {
    if (DatabaseStreamSwitch) SaveStream.overrun = 1;
    return false;
  }
  *count = value;
  return true;
}

constexpr int64_t kStoredIntBytes = 4;
constexpr int64_t kStoredStringBytes = 4;  // the length of an empty text at least
// Marker, field count and item count.
constexpr int64_t kStoredTypeBytes = 8;

}  // namespace

bool Game_DatabaseItem::Load(int32_t int_count, int32_t string_count) {
  ints.assign(static_cast<size_t>(int_count), 0);
  for (int32_t& value : ints) {
    if (!ReadStoredInt(&value)) return false;
  }
  strings.assign(static_cast<size_t>(string_count), std::string());
  for (std::string& text : strings) {
    if (!ReadStoredString(&text)) return false;
  }
  return true;
}

void Game_DatabaseItem::Save(int32_t int_count, int32_t string_count) {
  if (ints.size() < static_cast<size_t>(int_count)) ints.resize(static_cast<size_t>(int_count), 0);
  if (strings.size() < static_cast<size_t>(string_count)) strings.resize(static_cast<size_t>(string_count));
  for (int32_t i = 0; i < int_count; ++i) SaveStream.WriteInt32(ints[i]);
  for (int32_t i = 0; i < string_count; ++i) SaveStream.WriteString(strings[i]);
}

bool Game_DatabaseType::Load() {
  int32_t marker = 0;
  if (!ReadStoredInt(&marker)) return false;
  int32_t field_count = marker;
  stored_marker = marker >= 0 ? -2 : marker;
  data_name_mode = 0;
  if (marker <= -2 && !ReadStoredInt(&data_name_mode)) return false;
  if (marker < 0 && !ReadStoredInt(&field_count)) return false;
  if (field_count < 0 || field_count > StoredBytesLeft() / kStoredIntBytes) {
    if (DatabaseStreamSwitch) SaveStream.overrun = 1;
    return false;
  }
  field_codes.assign(static_cast<size_t>(field_count), 0);
  for (int32_t& code : field_codes) {
    if (!ReadStoredInt(&code)) return false;
  }
  int32_t int_count = IntFieldCount();
  int32_t string_count = StringFieldCount();
  int32_t item_count = 0;
  int64_t item_bytes = kStoredIntBytes * int_count + kStoredStringBytes * string_count;
  if (!ReadStoredCount(&item_count, item_bytes)) return false;
  items.assign(static_cast<size_t>(item_count), Game_DatabaseItem());
  for (Game_DatabaseItem& item : items) {
    if (!item.Load(int_count, string_count)) return false;
  }
  return true;
}

void Game_DatabaseType::Save() {
  SaveStream.WriteInt32(-2);
  SaveStream.WriteInt32(data_name_mode);
  SaveStream.WriteInt32(static_cast<int32_t>(field_codes.size()));
  for (int32_t code : field_codes) SaveStream.WriteInt32(code);
  int32_t int_count = IntFieldCount();
  int32_t string_count = StringFieldCount();
  SaveStream.WriteInt32(static_cast<int32_t>(items.size()));
  for (Game_DatabaseItem& item : items) item.Save(int_count, string_count);
}

void Game_Database::SaveChangeable() {
  DatabaseStreamSwitch = 1;
  SaveStream.WriteByte('o');
  SaveStream.WriteInt32(static_cast<int32_t>(types.size()));
  for (Game_DatabaseType& type : types) type.Save();
  DatabaseStreamSwitch = 0;
}

void SetDatabaseExitHandler(std::function<void(int exit_code)> handler) {
  DatabaseExitHandler() = std::move(handler);
}

// ---- ".project": the definitions ----

namespace {

// The smallest stored definition: four empty texts or counts.
constexpr int64_t kStoredDefinitionBytes = 16;

// Reads a count of stored items of at least `item_bytes` each; a negative count or
// one the rest of the file cannot hold marks the file as damaged.
bool ReadProjectCount(int32_t* count, int64_t item_bytes) {
  int32_t value = DataFileStream.ReadInt32();
  if (DataFileStream.Overrun() || value < 0 || !DataFileStream.CanHold(value, item_bytes)) return false;
  *count = value;
  return true;
}

// Reads a list of `count` entries into `list`, which keeps its size: entries beyond
// it are read and dropped, so the file stays aligned.
template <class T, class ReadOne>
bool ReadIntoFixedList(std::vector<T>& list, int64_t item_bytes, ReadOne read_one) {
  int32_t count = 0;
  if (!ReadProjectCount(&count, item_bytes)) return false;
  for (int32_t i = 0; i < count; ++i) {
    T value{};
    if (!read_one(&value)) return false;
    if (static_cast<size_t>(i) < list.size()) list[i] = std::move(value);
  }
  return true;
}

bool ReadStringList(std::vector<std::string>* list) {
  int32_t count = 0;
  if (!ReadProjectCount(&count, kStoredStringBytes)) return false;
  list->assign(static_cast<size_t>(count), std::string());
  for (std::string& text : *list) {
    if (!DataFileReadString(&text)) return false;
  }
  return true;
}

bool ReadIntList(std::vector<int32_t>* list) {
  int32_t count = 0;
  if (!ReadProjectCount(&count, kStoredIntBytes)) return false;
  list->assign(static_cast<size_t>(count), 0);
  for (int32_t& value : *list) {
    if (!DataFileReadInt(&value)) return false;
  }
  return true;
}

}  // namespace

bool Game_DatabaseTypeDef::Load() {
  if (!DataFileReadString(&type_name) || !ReadStringList(&field_names) || !ReadStringList(&data_names) ||
      !DataFileReadString(&second_text)) {
    return false;
  }
  size_t nf = field_names.size();
  field_texts.assign(nf, std::string());
  field_value_names.assign(nf, {});
  field_values.assign(nf, {});
  field_defaults.assign(nf, 0);
  field_flags.fill(0);
  if (DatabaseFormatVersion == 0xC0) return true;

  std::vector<uint8_t> flags(field_flags.begin(), field_flags.end());
  bool ok = ReadIntoFixedList(flags, 1,
                              [](uint8_t* b) {
                                *b = DataFileStream.ReadByte();
                                return !DataFileStream.Overrun();
                              }) &&
            ReadIntoFixedList(field_texts, kStoredStringBytes, DataFileReadString) &&
            ReadIntoFixedList(field_value_names, 4, ReadStringList) &&
            ReadIntoFixedList(field_values, 4, ReadIntList) &&
            ReadIntoFixedList(field_defaults, kStoredIntBytes, DataFileReadInt);
  std::copy(flags.begin(), flags.end(), field_flags.begin());
  return ok;
}

// Reads base + ".project" into the definitions with the strings' encoding given, as
// the file has no header of its own. False when the file is damaged.
bool Game_Database::ReadProjectFile(const std::string& base, bool utf8) {
  std::string path = DataFolder + base + ".project";
  if (!DataFileStream.LoadFile(path)) {
    ReportMissingFile(path);
    return false;
  }
  DataFileStream.SetUtf8Flag(utf8 ? 1 : 0);
  int32_t count = 0;
  bool ok = ReadProjectCount(&count, kStoredDefinitionBytes);
  if (ok) {
    definitions.assign(static_cast<size_t>(count), Game_DatabaseTypeDef());
    for (Game_DatabaseTypeDef& definition : definitions) {
      if (!(ok = definition.Load())) break;
    }
  }
  DataFileStream.Release();
  if (!ok) ReportDamagedFile(base);
  return ok;
}

// ---- ".dat": the types ----

int Game_Database::Load(const std::string& base) {
  std::string path = DataFolder + base + ".dat";
  if (!DataFileStream.LoadFile(path)) {
    ReportMissingFile(path);
    return 0;
  }
  DataFileStream.ReadCommonHeader(kDatabaseFileHeader, path);
  DatabaseFormatVersion = 0xC0;
  uint8_t version = DataFileStream.ReadByte();
  if (DataFileStream.Overrun() || !IsDatVersion(version)) {
    DataFileStream.Release();
    return 0;
  }
  DatabaseFormatVersion = version;

  DatabaseStreamSwitch = 0;
  int32_t count = 0;
  bool ok = ReadStoredCount(&count, kStoredTypeBytes);
  if (ok) {
    types.assign(static_cast<size_t>(count), Game_DatabaseType());
    for (Game_DatabaseType& type : types) {
      if (!(ok = type.Load())) break;
    }
  }
  uint8_t end_byte = DataFileStream.ReadByte();
  if (!ok || DataFileStream.Overrun() || !IsDatVersion(end_byte)) {
    DataFileStream.Release();
    ReportDamagedFile(base);
    return 0;
  }
  if (!DataFileStream.VerifyChecksum(kDatabaseFileHeader, path)) {
    DataFileStream.Release();
    return 0;
  }
  LastDatUtf8 = DataFileStream.Utf8Flag();
  DataFileStream.Release();
  return ReadProjectFile(base, LastDatUtf8 != 0) ? 1 : 0;
}

// ---- Start-up load ----

namespace {

// The system database's sound lists get ten spare items for sounds named by file.
constexpr int32_t kSoundListTypes[] = {1, 2, 3};
constexpr int32_t kSpareSoundItems = 10;
constexpr int32_t kEmptySoundListItems = 9;

void RememberChangeableLayout() {
  const Game_Database& db = ChangeableDatabase;
  ChangeableFieldKinds.assign(db.types.size(), {});
  ChangeableFieldDefaults.assign(db.types.size(), {});
  ChangeableItemCounts.assign(db.types.size(), -1);
  for (size_t t = 0; t < db.types.size(); ++t) {
    const std::vector<int32_t>& codes = db.types[t].field_codes;
    const Game_DatabaseTypeDef* definition = t < db.definitions.size() ? &db.definitions[t] : nullptr;
    for (size_t f = 0; f < codes.size(); ++f) {
      ChangeableFieldKinds[t].push_back(codes[f] / 1000);
      ChangeableFieldDefaults[t].push_back(definition ? definition->DefaultAt(static_cast<int32_t>(f)) : 0);
    }
    ChangeableItemCounts[t] = db.GetDataCount(static_cast<int32_t>(t));
  }
}

}  // namespace

void LoadDatabases(bool skip_changeable) {
  SystemDatabase = Game_Database();
  SystemDatabase.kind = Game_Database::kSystem;
  UserDatabase = Game_Database();
  UserDatabase.kind = Game_Database::kUser;
  SystemDatabase.Load(kSystemDatabaseBase);
  UserDatabase.Load(kUserDatabaseBase);
  for (int32_t t : kSoundListTypes) {
    int32_t items = SystemDatabase.GetDataCount(t);
    SystemDatabase.ResizeType(t, items > 0 ? items + kSpareSoundItems : kEmptySoundListItems);
  }
  if (skip_changeable) return;
  ChangeableDatabase = Game_Database();
  ChangeableDatabase.kind = Game_Database::kChangeable;
  LastDatUtf8 = DataFileStream.Utf8Flag();
  ChangeableDatabase.Load(kChangeableDatabaseBase);
  ChangeableProjectUtf8 = LastDatUtf8;
  ChangeableProjectVersion = DatabaseFormatVersion;
  RememberChangeableLayout();
}

// ---- The changeable database in save files ----

namespace {

// Field codes numbering each kind from 0 in field order.
std::vector<int32_t> CodesFromKinds(const std::vector<int32_t>& kinds) {
  std::vector<int32_t> codes;
  int32_t next_int = 1000, next_string = 2000;
  for (int32_t kind : kinds) {
    if (kind == 1)
      codes.push_back(next_int++);
    else if (kind == 2)
      codes.push_back(next_string++);
    else
      codes.push_back(kind * 1000);
  }
  return codes;
}

// A type the save does not hold, built with the fields the game has now so that its
// values line up with the definition.
Game_DatabaseType TypeForOlderSave(size_t t) {
  Game_DatabaseType type;
  if (t >= ChangeableFieldKinds.size() || ChangeableFieldKinds[t].empty()) return type;
  type.field_codes = CodesFromKinds(ChangeableFieldKinds[t]);
  Game_DatabaseItem& item = type.items[0];
  type.SizeItemValues(item);
  const std::vector<int32_t>& defaults = ChangeableFieldDefaults[t];
  size_t next_int = 0;
  for (size_t f = 0; f < type.field_codes.size(); ++f) {
    if (type.field_codes[f] / 1000 != 1 || next_int >= item.ints.size()) continue;
    item.ints[next_int++] = f < defaults.size() ? defaults[f] : 0;
  }
  return type;
}

}  // namespace

bool Game_Database::LoadChangeable() {
  DatabaseStreamSwitch = 1;
  uint8_t skipped = 0;
  int32_t count = 0;
  if (!SaveStream.ReadByte(&skipped) || !ReadStoredCount(&count, kStoredTypeBytes)) {
    DatabaseStreamSwitch = 0;
    return false;
  }
  types.assign(static_cast<size_t>(count), Game_DatabaseType());
  bool ok = true;
  for (Game_DatabaseType& type : types) {
    if (!(ok = type.Load())) break;
  }
  DatabaseStreamSwitch = 0;
  if (!ok) return false;

  int utf8 = ChangeableProjectUtf8 >= 0 ? ChangeableProjectUtf8 : DataFileStream.Utf8Flag();
  if (ChangeableProjectVersion >= 0) DatabaseFormatVersion = ChangeableProjectVersion;
  if (!ReadProjectFile(kChangeableDatabaseBase, utf8 != 0)) return false;
  size_t saved_types = types.size();
  size_t defined_types = definitions.size();
  if (saved_types == 0) return true;
  for (size_t t = saved_types; t < defined_types; ++t) {
    types.push_back(TypeForOlderSave(t));
    definitions.push_back(Game_DatabaseTypeDef());
    ResizeType(static_cast<int32_t>(t), 1);
  }
  for (size_t t = 0; t < defined_types; ++t) {
    if (t >= ChangeableFieldKinds.size()) continue;
    const std::vector<int32_t>& kinds = ChangeableFieldKinds[t];
    if (kinds.size() > types[t].field_codes.size()) {
      AddMissingFields(static_cast<int32_t>(t), kinds, static_cast<int32_t>(kinds.size()),
                       ChangeableFieldDefaults[t]);
    }
  }
  return true;
}

void Game_Database::AddMissingFields(int32_t t, const std::vector<int32_t>& kinds, int32_t count,
                                     const std::vector<int32_t>& defaults) {
  if (t < 0 || static_cast<size_t>(t) >= types.size() || count < 0) return;
  size_t n = std::min(static_cast<size_t>(count), kinds.size());
  Game_DatabaseType& type = types[t];
  size_t old_count = type.field_codes.size();
  if (n <= old_count) return;
  type.field_codes = CodesFromKinds(std::vector<int32_t>(kinds.begin(), kinds.begin() + n));
  if (static_cast<size_t>(t) < definitions.size()) {
    Game_DatabaseTypeDef& definition = definitions[t];
    definition.field_names.resize(n);
    definition.field_texts.resize(n);
    definition.field_value_names.resize(n);
    definition.field_values.resize(n);
    definition.field_defaults.resize(n, 0);
  }
  for (Game_DatabaseItem& item : type.items) {
    for (size_t i = old_count; i < n; ++i) {
      if (kinds[i] == 1)
        item.ints.push_back(i < defaults.size() ? defaults[i] : 0);
      else if (kinds[i] == 2)
        item.strings.emplace_back();
    }
  }
}
