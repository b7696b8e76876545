// A database's ".dat" and ".project" files on hostile bytes, served from memory: the
// first two bytes give where the ".dat" ends and the ".project" begins. The loaded
// database then goes through the name maps, which follow name references, and its
// field names through the count-code replacement.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/error_report.h"
#include "data/database.h"
#include "data/database_files.h"
#include "data/database_name_maps.h"
#include "data/game_data_file_stream.h"
#include "fuzz_clean_state.h"
#include "interpreter/field_count_codes.h"
#include "platform/file_source.h"
#include "platform/testing.h"

namespace {

class MemoryFiles : public platform::FileSource {
 public:
  std::vector<uint8_t> dat, project;
  bool ReadWhole(std::string_view path, std::vector<uint8_t>* bytes) override {
    if (path.ends_with(".dat"))
      *bytes = dat;
    else if (path.ends_with(".project"))
      *bytes = project;
    else
      return false;
    return true;
  }
  bool Exists(std::string_view) override { return true; }
};

MemoryFiles files;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  platform::testing::PrepareTestProcess();
  platform::InstallFileSource(&files);
  SetDatabaseExitHandler([](int) {});
  SetDataFileExitHandler([](int) {});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_support::StartFromCleanState();
  if (size < 2) return 0;
  size_t split = 2 + ((data[0] | (data[1] << 8)) % (size - 1));
  files.dat.assign(data + 2, data + split);
  files.project.assign(data + split, data + size);
  UserDatabase = Game_Database();
  UserDatabase.kind = Game_Database::kUser;
  if (UserDatabase.Load("BasicData/DataBase")) {
    SystemDatabase = UserDatabase;
    BuildDatabaseNameMaps();
    // Field names as the database command reads them, count codes replaced.
    for (size_t t = 0; t < UserDatabase.definitions.size(); ++t) {
      const auto& names = UserDatabase.definitions[t].field_names;
      for (size_t f = 0; f < names.size(); ++f) ReplaceFieldCountCodes(names[f], static_cast<int32_t>(f) - 1);
    }
  }
  platform::testing::TakeMessageBoxes();
  TakeReportedErrorsForTest();
  return 0;
}
