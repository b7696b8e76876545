// A map file on hostile bytes, served from memory, read for its size alone and whole:
// either the raw input, or a well-formed map (plain or scrambled, UTF-8 or the code
// page) with the input written over it, so that runs without a corpus still reach the
// events, pages and commands.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/data_folder.h"
#include "base/error_report.h"
#include "data/game_data_file_stream.h"
#include "map/game_map_data.h"
#include "platform/testing.h"
#include "seeded_input.h"
#include "support/map_file_writer.h"
#include "support/memory_file_source.h"

namespace {

MemoryFileSource files;

std::vector<uint8_t> Seed(bool scrambled, bool utf8) {
  using namespace testsupport;
  StoredMap map;
  map.width = 3;
  map.height = 2;
  map.tiles = std::vector<int32_t>(18, 200000);
  StoredPage page;
  page.range_bytes = {1, 2, 3, 4};
  StoredMoveCommand step;
  step.code = 1;
  step.args = {2, 3};
  step.text = "raw";
  page.route.commands = {step, StoredMoveCommand{}};
  page.commands = {Command({101, 5}, 0, {"テキスト", "b"}), Command({201, 1}, 1), Command({0})};
  page.commands[1].route = page.route;
  StoredEvent e;
  e.id = 4;
  e.name = "e";
  e.extra_bytes = {1, 2, 3};
  e.pages = {page, StoredPage{}};
  StoredEvent other = e;
  other.id = 1;
  map.events = {e, other};
  DataFileOptions options;
  options.scrambled = scrambled;
  options.seeds = {static_cast<uint8_t>(scrambled ? 3 : 0), 0, 5};
  options.utf8 = utf8;
  return MapFile(map, options);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  platform::testing::PrepareTestProcess();
  platform::InstallFileSource(&files);
  SetDataFileExitHandler([](int) {});
  DataFolder = "Data/";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::vector<uint8_t> seeds[4] = {Seed(false, true), Seed(false, false), Seed(true, true),
                                                Seed(true, false)};
  files.contents = SeededInput(data, size, seeds);
  if (files.contents.empty()) return 0;
  // The quiet read of the header's size that a save's old map block asks for, then
  // the whole file.
  Game_MapData::ReadFileSize("map");
  Game_MapData map;
  map.ReadFile("map");
  platform::testing::TakeMessageBoxes();
  TakeReportedErrorsForTest();
  return 0;
}
