// Damaged files whose counts claim far more than they hold: each reader refuses them as
// it did, and the memory it takes stays near the file's size, however large the count.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "allocation_peak.h"
#include "base/data_folder.h"
#include "base/error_report.h"
#include "data/game_data_file_stream.h"
#include "data/game_save_stream.h"
#include "interpreter/common_events.h"
#include "interpreter/game_event_command.h"
#include "map/game_map.h"
#include "map/game_map_data.h"
#include "platform/file_source.h"
#include "platform/testing.h"
#include "support/common_event_writer.h"
#include "support/map_file_writer.h"
#include "support/map_save_blocks.h"
#include "support/memory_file_source.h"

namespace {

constexpr size_t kFiller = 1 << 20;
constexpr int kLatestSaveVersion = 139;

// The file's own copies (read, then held by the stream) and some room.
size_t Bound(size_t file_size) { return 4 * file_size + (1 << 20); }

std::vector<uint8_t> Padded(std::vector<uint8_t> bytes, uint8_t filler) {
  bytes.resize(bytes.size() + kFiller, filler);
  return bytes;
}

void PutInt32(std::vector<uint8_t>& bytes, int32_t value) {
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i)));
}

// A fresh live map, with the save stream on the block.
void StartMapBlock(std::vector<uint8_t>& file) {
  SaveStream = Game_SaveStream();
  SaveStream.buffer = file.data();
  SaveStream.size = static_cast<int32_t>(file.size());
  SaveStream.format_version = kLatestSaveVersion;
  Map = Game_Map();
}

std::vector<uint8_t> UnstoredMapFile(int32_t width, int32_t height) {
  testsupport::StoredMap m;
  m.width = width;
  m.height = height;
  return testsupport::MapFile(m);
}

class DamagedFileMemoryTest : public ::testing::Test {
 protected:
  void ReadUnstoredMapFile(const std::vector<uint8_t>& file, size_t columns) {
    files_.contents = file;
    Game_MapData data;
    EXPECT_TRUE(data.ReadFile("Map001.mps"));
    EXPECT_EQ(data.Layers.at(0).size(), columns);
  }
  void SetUp() override {
    platform::testing::PrepareTestProcess();
    platform::InstallFileSource(&files_);
    DataFolder = "Data/";
    SetDataFileExitHandler([](int) {});
  }
  void TearDown() override {
    platform::InstallFileSource(nullptr);
    SetDataFileExitHandler(nullptr);
    DataFileStream.Release();
    SaveStream = Game_SaveStream();
    CommonEventTable.assign(1, Game_CommonEvent());
    Map = Game_Map();
    TakeReportedErrorsForTest();
    platform::testing::TakeMessageBoxes();
  }
  MemoryFileSource files_;
};

struct Case {
  const char* what;
  std::function<std::vector<uint8_t>()> file;
  // Reads the file and checks the reader's answer.
  std::function<void(std::vector<uint8_t>& file)> read;
};

TEST_F(DamagedFileMemoryTest, ACountPastWhatTheFileHoldsCostsNoMoreThanTheFile) {
  const Case cases[] = {
      {".common file",
       [] {
         const int32_t count = static_cast<int32_t>(kFiller / 40);
         return Padded(testsupport::CommonEventSingleFile({}, true, std::nullopt, count), 0);
       },
       [this](std::vector<uint8_t>& file) {
         files_.contents = file;
         CommonEventTable.assign(1, Game_CommonEvent());
         EXPECT_EQ(LoadCommonEventSingle("big.common", 0), -1);
         EXPECT_EQ(CommonEventTable.size(), 1u);
       }},
      {"command list",
       [] {
         std::vector<uint8_t> bytes;
         PutInt32(bytes, static_cast<int32_t>(kFiller / 8));
         return Padded(bytes, 0);
       },
       [](std::vector<uint8_t>& file) {
         DataFileStream.LoadBytes(file);
         std::vector<Game_EventCommand> list;
         EXPECT_FALSE(ReadEventCommandList(list));
         EXPECT_EQ(list.size(), 1u);
       }},
      {"map events of a save",
       [] {
         map_save_blocks::StoredMap m;
         m.width = m.height = 2;
         m.event_count = static_cast<int32_t>(kFiller / 80);
         return Padded(map_save_blocks::Map(kLatestSaveVersion, m), 0x7F);
       },
       [](std::vector<uint8_t>& file) {
         StartMapBlock(file);
         EXPECT_FALSE(Map.Load(false));
         EXPECT_LT(Map.Events.size(), 4u);
       }},
      // A size alone: the layers cost nothing until a cell is written.
      {"map file, unstored layers", [] { return UnstoredMapFile(1024, 1024); },
       [this](std::vector<uint8_t>& file) { ReadUnstoredMapFile(file, 1024); }},
      {"map file, long unstored layers", [] { return UnstoredMapFile(65536, 16); },
       [this](std::vector<uint8_t>& file) { ReadUnstoredMapFile(file, 65536); }},
      {"map of a save, unstored layers of the largest sides",
       [] {
         map_save_blocks::StoredMap m;
         m.width = m.height = static_cast<int32_t>(kMaxMapSide);
         m.no_cells = true;
         return map_save_blocks::Map(kLatestSaveVersion, m);
       },
       [](std::vector<uint8_t>& file) {
         StartMapBlock(file);
         EXPECT_TRUE(Map.Load(false));
         EXPECT_EQ(Map.Data.Layers.at(2).size(), static_cast<size_t>(kMaxMapSide));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> file = c.file();
    allocation_peak::Start();
    c.read(file);
    EXPECT_LE(allocation_peak::Peak(), Bound(file.size()));
    DataFileStream.Release();
    SaveStream = Game_SaveStream();
  }
}

// A map file that stores no cells names its size alone: a size beyond what a write
// may build is refused, and the largest one allowed, 4096 x 4096 from a file of a few
// dozen bytes, costs a bounded few megabytes.
TEST_F(DamagedFileMemoryTest, UnstoredLayersAreBoundedByAFixedSize) {
  struct Side {
    int32_t width, height;
    bool loads;
  };
  for (const Side& side :
       {Side{4096, 4096, true}, Side{4097, 4096, false}, Side{1024, 1024, true}, Side{65536, 16, true}}) {
    SCOPED_TRACE(side.width);
    testsupport::StoredMap m;
    m.width = side.width;
    m.height = side.height;
    files_.contents = testsupport::MapFile(m);
    allocation_peak::Start();
    Game_MapData data;
    EXPECT_EQ(data.ReadFile("Map001.mps"), side.loads);
    EXPECT_LE(allocation_peak::Peak(), size_t{32} << 20);
    EXPECT_EQ(platform::testing::TakeMessageBoxes().size(), side.loads ? 0u : 1u);
  }
}

}  // namespace
