/*
 * Serialises in-memory database descriptions into byte vectors that tests write to disk or embed
 * in a save. Everything goes through a Bytes buffer that only grows, so the order of calls is the
 * file layout. WriteStoredType is shared by the ".dat" body and the save block, which differ just
 * in what they put around the types. Counts come from the vectors' sizes, and nothing checks that
 * related lists agree.
 */
#include "support/database_writer.h"

namespace database_writer {

void Bytes::Int32(int32_t value) {
  // Unsigned, so a negative value shifts as its bit pattern; low byte first: -2 becomes FE FF FF
  // FF.
  uint32_t u = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) data.push_back(static_cast<uint8_t>(u >> (8 * i)));
}

void Bytes::String(const std::string& bytes) {
  // "ab" gives length 3 and three bytes; an empty string still gives length 1 and its NUL.
  Int32(static_cast<int32_t>(bytes.size() + 1));
  data.insert(data.end(), bytes.begin(), bytes.end());
  data.push_back(0);
}

void WriteStoredType(Bytes& out, const StoredType& type) {
  out.Int32(type.marker);
  if (type.marker <= -2) out.Int32(type.data_name_mode);
  // A marker of 0 or more is itself the field count, so a second count here would shift everything
  // after it.
  if (type.marker < 0) out.Int32(static_cast<int32_t>(type.field_codes.size()));
  for (int32_t code : type.field_codes) out.Int32(code);
  out.Int32(static_cast<int32_t>(type.items.size()));
  for (const StoredItem& item : type.items) {
    // No per-item counts are written, so the values must match the field codes.
    for (int32_t v : item.ints) out.Int32(v);
    for (const std::string& s : item.strings) out.String(s);
  }
}

std::vector<uint8_t> DatBody(const std::vector<StoredType>& types, uint8_t version, uint8_t end_byte) {
  Bytes out;
  out.Byte(version);
  out.Int32(static_cast<int32_t>(types.size()));
  for (const StoredType& type : types) WriteStoredType(out, type);
  // A zero end byte therefore cannot be written.
  out.Byte(end_byte ? end_byte : version);
  return out.data;
}

std::vector<uint8_t> DatFile(const std::vector<StoredType>& types,
                             const testsupport::DataFileOptions& options, uint8_t version, uint8_t end_byte) {
  return testsupport::BuildDataFile(kDatabaseFileHeader, DatBody(types, version, end_byte), options);
}

bool WriteDatabaseFiles(const std::string& data_folder, const std::string& base,
                        const std::vector<uint8_t>& dat, const std::vector<uint8_t>& project) {
  // If the ".dat" write fails, the ".project" is not attempted.
  return testsupport::WriteFileBytes(data_folder + base + ".dat", dat) &&
         testsupport::WriteFileBytes(data_folder + base + ".project", project);
}

namespace {
void WriteStrings(Bytes& out, const std::vector<std::string>& strings) {
  out.Int32(static_cast<int32_t>(strings.size()));
  for (const std::string& s : strings) out.String(s);
}
}  // namespace

std::vector<uint8_t> ProjectFile(const std::vector<StoredDefinition>& definitions, bool extended) {
  Bytes out;
  out.Int32(static_cast<int32_t>(definitions.size()));
  for (const StoredDefinition& def : definitions) {
    out.String(def.type_name);
    WriteStrings(out, def.field_names);
    WriteStrings(out, def.data_names);
    out.String(def.second_text);
    // An all-empty definition takes 18 bytes up to here, 38 when extended.
    if (!extended) continue;
    out.Int32(static_cast<int32_t>(def.field_flags.size()));
    for (uint8_t b : def.field_flags) out.Byte(b);
    WriteStrings(out, def.field_texts);
    out.Int32(static_cast<int32_t>(def.field_value_names.size()));
    for (const auto& list : def.field_value_names) WriteStrings(out, list);
    out.Int32(static_cast<int32_t>(def.field_values.size()));
    for (const auto& list : def.field_values) {
      out.Int32(static_cast<int32_t>(list.size()));
      for (int32_t v : list) out.Int32(v);
    }
    out.Int32(static_cast<int32_t>(def.field_defaults.size()));
    for (int32_t v : def.field_defaults) out.Int32(v);
  }
  return out.data;
}

std::vector<uint8_t> ChangeableSaveBlock(const std::vector<StoredType>& types) {
  Bytes out;
  out.Byte('o');
  out.Int32(static_cast<int32_t>(types.size()));
  for (const StoredType& type : types) WriteStoredType(out, type);
  return out.data;
}

}  // namespace database_writer
