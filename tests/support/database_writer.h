#pragma once
// Test-side writer of the databases' stored forms: stored types and items, the
// ".project" definitions and the changeable database's save block. Strings are
// written as the bytes given, so a test picks UTF-8 or code-page text itself.

#include <cstdint>
#include <string>
#include <vector>

#include "support/data_file_writer.h"

namespace database_writer {

struct Bytes {
  std::vector<uint8_t> data;
  void Byte(uint8_t value) { data.push_back(value); }
  void Int32(int32_t value);
  // int32 length counting the NUL, then the bytes and a NUL.
  void String(const std::string& bytes);
  void Append(const std::vector<uint8_t>& more) { data.insert(data.end(), more.begin(), more.end()); }
};

struct StoredItem {
  std::vector<int32_t> ints;
  std::vector<std::string> strings;
};

struct StoredType {
  // >= 0: written in the plain form with this as the field count (it should then be
  // the number of codes); -1: the older marked form; <= -2: with the data-name mode.
  int32_t marker = -2;
  int32_t data_name_mode = 0;
  std::vector<int32_t> field_codes;
  std::vector<StoredItem> items;
};

struct StoredDefinition {
  std::string type_name;
  std::vector<std::string> field_names;
  std::vector<std::string> data_names;
  std::string second_text;
  // Written only in the extended form (after a 0xC1 or 0xC2 ".dat").
  std::vector<uint8_t> field_flags;
  std::vector<std::string> field_texts;
  std::vector<std::vector<std::string>> field_value_names;
  std::vector<std::vector<int32_t>> field_values;
  std::vector<int32_t> field_defaults;
};

void WriteStoredType(Bytes& out, const StoredType& type);

// The ".dat" body after the 10-byte header: version byte, type count, types, end byte.
std::vector<uint8_t> DatBody(const std::vector<StoredType>& types, uint8_t version = 0xC2,
                             uint8_t end_byte = 0);  // end byte 0: the version byte

// A whole ".dat" file: the database header (plain or scrambled, UTF-8 or code page,
// with its checksum) and the body above.
std::vector<uint8_t> DatFile(const std::vector<StoredType>& types,
                             const testsupport::DataFileOptions& options = {}, uint8_t version = 0xC2,
                             uint8_t end_byte = 0);

// A whole ".project" file; `extended` writes the part after the second text.
std::vector<uint8_t> ProjectFile(const std::vector<StoredDefinition>& definitions, bool extended = true);

// The changeable database's save block: 'o', the type count, the types.
std::vector<uint8_t> ChangeableSaveBlock(const std::vector<StoredType>& types);

// Writes base + ".dat" and base + ".project" under a data folder ("<game>/Data/").
bool WriteDatabaseFiles(const std::string& data_folder, const std::string& base,
                        const std::vector<uint8_t>& dat, const std::vector<uint8_t>& project);

}  // namespace database_writer
