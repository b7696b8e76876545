// The tileset file on hostile bytes, served from memory: either the raw input, or a
// well-formed file of one of the four formats with the input written over it, so that
// runs without a corpus still reach the records and their upgrades.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/error_report.h"
#include "data/game_data_file_stream.h"
#include "map/game_tileset.h"
#include "platform/testing.h"
#include "seeded_input.h"
#include "support/memory_file_source.h"
#include "support/tileset_file_writer.h"

namespace {

MemoryFileSource files;

std::vector<uint8_t> Seed(int format) {
  testsupport::StoredTileset t;
  t.name = "seed";
  t.image_names = {"base.png", "water.png"};
  for (int i = 0; i < 40; ++i) {
    t.tags.push_back(static_cast<uint8_t>(i));
    t.flags.push_back(i % 3 == 0 ? 0x10 : i % 3 == 1 ? 0x100 : 0xF);
  }
  testsupport::TilesetFileOptions options;
  options.format = format;
  options.file.seeds = {0, static_cast<uint8_t>(format), 0};
  options.file.scrambled = format % 2 == 0;
  return testsupport::TilesetFile({t, testsupport::StoredTileset{}}, options);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  platform::testing::PrepareTestProcess();
  platform::InstallFileSource(&files);
  SetDataFileExitHandler([](int) {});
  // Most inputs show a damaged-file box; its stderr line cost more than the read.
  platform::testing::SetMessageBoxEcho(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::vector<uint8_t> seeds[4] = {Seed(1), Seed(2), Seed(3), Seed(4)};
  files.contents = SeededInput(data, size, seeds);
  if (files.contents.empty()) return 0;
  std::vector<Game_Tileset> list = InitTilesetList();
  LoadTileSetData(list);
  platform::testing::TakeMessageBoxes();
  TakeReportedErrorsForTest();
  return 0;
}
