// The changeable database's save block on hostile bytes: the first byte picks the
// format version and the text encoding. A block that loads must write back with the
// dry run and the real pass agreeing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "base/error_report.h"
#include "data/database.h"
#include "data/database_files.h"
#include "data/game_save_stream.h"
#include "fuzz_clean_state.h"
#include "platform/file_source.h"
#include "platform/testing.h"
#include "support/database_writer.h"
#include "support/memory_file_source.h"

namespace {

MemoryFileSource files;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  platform::testing::PrepareTestProcess();
  platform::InstallFileSource(&files);
  SetDatabaseExitHandler([](int) {});
  database_writer::StoredDefinition def;
  def.field_names = {"a", "b"};
  def.data_names = {"d"};
  def.field_defaults = {1, 2};
  files.contents = database_writer::ProjectFile({def, def});
  ChangeableFieldKinds = {{1, 2, 1}, {1}};
  ChangeableFieldDefaults = {{1, 0, 3}, {4}};
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_support::StartFromCleanState();
  if (size < 1) return 0;
  std::vector<uint8_t> bytes(data + 1, data + size);
  SaveStream = Game_SaveStream();
  SaveStream.buffer = bytes.data();
  SaveStream.size = static_cast<int32_t>(bytes.size());
  SaveStream.format_version = (data[0] & 1) ? 139 : 100;
  SaveStream.text_is_utf8 = (data[0] & 2) ? 1 : 0;
  Game_Database db;
  if (db.LoadChangeable()) {
    std::vector<uint8_t> out;
    if (!WriteSaveStreamTwoPass([&] { db.SaveChangeable(); }, &out)) std::abort();
  }
  SaveStream = Game_SaveStream();
  platform::testing::TakeMessageBoxes();
  TakeReportedErrorsForTest();
  return 0;
}
