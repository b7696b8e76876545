/*
 * Turns lists of sound entries into stored database types and writes them out as the system
 * database. A type's number is its position in the vector, so the empty type in front is what puts
 * music at 1.
 */
#include "support/sound_list_writer.h"

namespace test_support {

database_writer::StoredType SoundListType(const std::vector<SoundListEntry>& entries) {
  database_writer::StoredType type;
  type.field_codes = {2000, 1000, 1001, 1002};
  for (const SoundListEntry& e : entries) type.items.push_back({{e.volume, e.pitch, e.field3}, {e.file}});
  return type;
}

bool WriteSoundListDatabase(const std::string& data_folder, const SoundLists& lists, int extra_types) {
  std::vector<database_writer::StoredType> types = {database_writer::StoredType{}, SoundListType(lists.music),
                                                    SoundListType(lists.background), SoundListType(lists.effects)};
  // With extra_types 2 there are 6 types, and the project data gets 6 definitions to match.
  types.resize(types.size() + static_cast<size_t>(extra_types));
  return database_writer::WriteDatabaseFiles(
      data_folder, "BasicData/SysDataBase", database_writer::DatFile(types),
      database_writer::ProjectFile(std::vector<database_writer::StoredDefinition>(types.size())));
}

}  // namespace test_support
