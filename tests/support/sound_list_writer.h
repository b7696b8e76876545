#pragma once
// The system database's three sound lists (types 1 music, 2 background sound, 3 sound
// effects) in their stored form: string field 0 the file, int fields 1 volume, 2 pitch
// and 3 loop-back ms or MIDI key shift.

#include <cstdint>
#include <string>
#include <vector>

#include "support/database_writer.h"

namespace test_support {

struct SoundListEntry {
  std::string file;
  int32_t volume = 0;  // 0 reads as 100
  int32_t pitch = 0;   // 0 reads as 100
  int32_t field3 = 0;
};

struct SoundLists {
  std::vector<SoundListEntry> music, background, effects;
};

// One sound list as a stored type.
database_writer::StoredType SoundListType(const std::vector<SoundListEntry>& entries);

// Writes "BasicData/SysDataBase" under a data folder with an empty type 0 and the
// three lists; `extra_types` more empty types follow.
bool WriteSoundListDatabase(const std::string& data_folder, const SoundLists& lists, int extra_types = 0);

}  // namespace test_support
