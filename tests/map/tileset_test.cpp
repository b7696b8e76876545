/*
 * Checks that tileset files of four formats load into one layout, with base tiles starting at
 * entry 32, and that a damaged file does not spoil the list it is loaded into. Each test builds
 * StoredTileset records, has TilesetFile turn them into bytes, writes those where LoadTileSetData
 * reads, and compares the resulting Game_Tileset list. The failure tests also look at the recorded
 * message boxes and exit codes. The last test covers the matching conversion from chip numbers to
 * tile positions.
 */
#include "map/game_tileset.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <optional>

#include "base/event_location.h"
#include "data_file_fixture.h"
#include "support/tileset_file_writer.h"

namespace {

using testsupport::StoredTileset;
using testsupport::TilesetFile;
using testsupport::TilesetFileOptions;

class TilesetTest : public DataFileFixture {
 protected:
  // The load stores the file's format in TilesetFormatVersion, so each test starts from 4 and not
  // from what an earlier test loaded.
  void SetUp() override {
    DataFileFixture::SetUp();
    TilesetFormatVersion = 4;
  }
  void Write(const std::vector<uint8_t>& file) { WriteDataFile(kTileSetFilePath, file); }
};

std::vector<std::string> ImageNames() {
  std::vector<std::string> names;
  for (int i = 0; i < kTilesetImageCount; ++i) names.push_back("img" + std::to_string(i));
  return names;
}

// 40 tiles whose tags are 1..40 and whose flags mark a few positions.
StoredTileset FortyTiles() {
  StoredTileset t;
  t.name = "field";
  t.image_names = ImageNames();
  // Tags start at 1 so that a stored entry cannot be mistaken for an inserted one, whose tag is 0.
  for (int i = 0; i < 40; ++i) t.tags.push_back(static_cast<uint8_t>(i + 1));
  t.flags.assign(40, 0);
  t.flags[8] = 0x10;
  t.flags[9] = 0x100;    // too wide for a byte-flag file
  t.flags[20] = 0x10010;  // a byte-flag file keeps only the 0x10
  t.flags[21] = 0x4;
  return t;
}

TEST_F(TilesetTest, EveryFormatIsUpgradedToTheNewestLayout) {
  struct Case {
    int format;
    size_t image_names;
    size_t size;
    std::vector<int32_t> flags_at_8_9_20_21;
  };
  // Formats 1 and 2 gain 24 entries (40 + 24 = 64) and format 3 gains 16 (40 + 16 = 56). In
  // formats 1 and 2 a flag holding 0x10 or 0x100 also gains 0x200, so 0x10 becomes 0x210 and 0x100
  // becomes 0x300. Format 1 has one byte per flag, so 0x100 is already 0 when the upgrade sees it.
  const Case cases[] = {
      {1, 8, 64, {0x210, 0, 0x210, 0x4}},
      {2, 8, 64, {0x210, 0x300, 0x10210, 0x4}},
      {3, 16, 56, {0x10, 0x100, 0x10010, 0x4}},
      {4, 32, 40, {0x10, 0x100, 0x10010, 0x4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    TilesetFileOptions options;
    options.format = c.format;
    options.file.seeds = {7, 0, 9};
    options.file.scrambled = true;
    Write(TilesetFile({FortyTiles(), StoredTileset{}}, options));
    // One entry more than the file holds: the load has to shrink the list to the file's count as
    // well as fill it.
    std::vector<Game_Tileset> list(3);
    ASSERT_EQ(LoadTileSetData(list), 1);
    EXPECT_EQ(TilesetFormatVersion, c.format);
    ASSERT_EQ(list.size(), 2u);
    const Game_Tileset& t = list[0];
    EXPECT_EQ(t.Name, "field");
    for (size_t i = 0; i < 32; ++i) EXPECT_EQ(t.ImageNames[i], i < c.image_names ? "img" + std::to_string(i) : "");

    // Where stored position i ends up; everything else was inserted and is zero.
    auto position = [&](size_t i) -> size_t {
      // Stored position 20 moves to 44 in formats 1 and 2, to 36 in format 3, and stays put in
      // format 4. Position 8 moves to 32 in the first two formats only.
      if (c.format < 3 && i >= 8) return i + 24;
      if (c.format < 4 && i >= 16) return i + 16;
      return i;
    };
    ASSERT_EQ(t.Tags.size(), c.size);
    ASSERT_EQ(t.Flags.size(), c.size);
    std::vector<bool> stored(c.size, false);
    for (size_t i = 0; i < 40; ++i) {
      stored[position(i)] = true;
      EXPECT_EQ(t.Tags[position(i)], i + 1);
    }
    for (size_t p = 0; p < c.size; ++p) {
      // The OR is 0 only when the tag and the flag both are.
      if (!stored[p]) {
        EXPECT_EQ(t.Tags[p] | t.Flags[p], 0) << p;
      }
    }
    const size_t marked[] = {8, 9, 20, 21};
    for (size_t k = 0; k < 4; ++k) EXPECT_EQ(t.Flags[position(marked[k])], c.flags_at_8_9_20_21[k]);
    // The second record was stored empty: it gains only the inserted entries.
    EXPECT_EQ(list[1].Tags.size(), c.format < 3 ? 32u : c.format < 4 ? 32u : 0u);
  }
  EXPECT_TRUE(platform::testing::TakeMessageBoxes().empty());
}

TEST_F(TilesetTest, FormatOneRecordOfTenTiles) {
  StoredTileset t;
  t.tags.assign(10, 1);
  t.flags.assign(10, 0);
  t.flags[8] = 0x10;
  TilesetFileOptions options;
  options.format = 1;
  Write(TilesetFile({t}, options));
  std::vector<Game_Tileset> list = InitTilesetList();
  ASSERT_EQ(LoadTileSetData(list), 1);
  const Game_Tileset& r = list[0];
  // 10 stored entries plus the 24 inserted after the eighth.
  ASSERT_EQ(r.Tags.size(), 34u);
  ASSERT_EQ(r.Flags.size(), 34u);
  for (size_t p = 8; p < 32; ++p) EXPECT_EQ(r.Tags[p] | r.Flags[p], 0) << p;
  // Stored tile 8 is the first base tile and lands at 8 + 24 = 32, its 0x10 upgraded to 0x210.
  // Stored tile 9 follows at 33.
  EXPECT_EQ(r.Flags[32], 0x210);
  EXPECT_EQ(r.Tags[33], 1);
}

// A list that ends before the insertion point is first filled with zeros up to it. Three entries
// grow to 8 and then by 24 in format 1, or to 16 and then by 16 in format 3, so both end at 32.
TEST_F(TilesetTest, ShortListsArePaddedSoBaseTilesStillStartAt32) {
  for (int format : {1, 3}) {
    SCOPED_TRACE(format);
    StoredTileset t;
    t.tags = {5, 6, 7};
    t.flags = {0x10, 0, 1};
    TilesetFileOptions options;
    options.format = format;
    Write(TilesetFile({t}, options));
    std::vector<Game_Tileset> list;
    ASSERT_EQ(LoadTileSetData(list), 1);
    EXPECT_EQ(list[0].Tags, (std::vector<uint8_t>{5, 6, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    ASSERT_EQ(list[0].Flags.size(), 32u);
    EXPECT_EQ(list[0].Flags[0], format == 1 ? 0x210 : 0x10);
  }
}

TEST_F(TilesetTest, DefaultsAndTheInitialList) {
  std::vector<Game_Tileset> list = InitTilesetList();
  ASSERT_EQ(list.size(), 1u);
  ASSERT_EQ(list[0].Tags.size(), 32u);
  // In the initial list each tag is its own index, unlike the zeros that pad a loaded list.
  for (int i = 0; i < 32; ++i) EXPECT_EQ(list[0].Tags[i], i);
  EXPECT_EQ(list[0].Flags, std::vector<int32_t>(32, 0));
  EXPECT_EQ(list[0].ImageNames[31], "");
}

TEST_F(TilesetTest, FailuresKeepWhatWasReadAndTellThePlayerWhenTheFileIsDamaged) {
  StoredTileset good;
  good.name = "first";
  good.tags = {1};
  good.flags = {2};
  // Makes a second record with a false tag or flag count. Its name is "second", yet the cases
  // expect "old" in its place: a record that fails part way must not reach the list.
  auto hostile = [&](std::optional<int32_t> tags, std::optional<int32_t> flags) {
    StoredTileset t = good;
    t.name = "second";
    t.tag_count = tags;
    t.flag_count = flags;
    return t;
  };
  auto with = [](auto change) {
    TilesetFileOptions o;
    change(o);
    return o;
  };
  std::vector<uint8_t> cut = TilesetFile({good, good});
  testsupport::Truncate(cut, cut.size() - 3);
  struct Case {
    const char* name;
    std::optional<std::vector<uint8_t>> file;  // none: no file at all
    // The list's names afterwards; "old" is a tileset the load left alone.
    std::vector<std::string> names;
    bool told;  // the load-failure message box
  };
  // A missing file or an unknown version fails without a message and leaves the list alone. A bad
  // tileset count is told to the player but must be caught before the list is resized. Later
  // damage keeps the records read so far, and a wrong end byte is found only after all of them, so
  // the list then has the file's one entry.
  const Case cases[] = {
      {"missing file", std::nullopt, {"old", "old"}, false},
      {"version 0xCE", TilesetFile({good}, with([](auto& o) { o.version = 0xCE; })), {"old", "old"}, false},
      {"end byte 0xD2", TilesetFile({good}, with([](auto& o) { o.end = 0xD2; })), {"first"}, true},
      {"negative tileset count", TilesetFile({good}, with([](auto& o) { o.count = -1; })), {"old", "old"}, true},
      {"huge tileset count", TilesetFile({good}, with([](auto& o) { o.count = 50000000; })), {"old", "old"}, true},
      {"negative tag count", TilesetFile({good, hostile(-1, std::nullopt)}), {"first", "old"}, true},
      {"huge tag count", TilesetFile({good, hostile(0x7FFFFFFF, std::nullopt)}), {"first", "old"}, true},
      {"negative flag count", TilesetFile({good, hostile(std::nullopt, -5)}), {"first", "old"}, true},
      {"flag count past the end", TilesetFile({good, hostile(std::nullopt, 1000)}), {"first", "old"}, true},
      {"cut inside the second record", cut, {"first", "old"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Removes the previous case's file, so that a case without one really finds none.
    std::filesystem::remove(DataPath(kTileSetFilePath));
    if (c.file) Write(*c.file);
    std::vector<Game_Tileset> list(2);
    for (Game_Tileset& t : list) t.Name = "old";
    EXPECT_EQ(LoadTileSetData(list), 0);
    std::vector<std::string> names;
    for (const Game_Tileset& t : list) names.push_back(t.Name);
    EXPECT_EQ(names, c.names);
    auto boxes = platform::testing::TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), c.told ? 1u : 0u);
    if (c.told) {
      EXPECT_EQ(boxes[0].caption, "ファイル読み込みエラー");
      EXPECT_EQ(boxes[0].text, "タイルセットデータの読み込みに失敗しました");
      EXPECT_EQ(boxes[0].buttons, platform::MessageBoxButtons::kOkCancel);
    }
  }
  // None of these failures ends the program, unlike the checksum failure tested below.
  EXPECT_TRUE(exit_codes.empty());
}

// A wrong check byte is only a warning: the box has just an OK button, the load still returns 1
// and the tags after the byte are kept.
TEST_F(TilesetTest, WrongCheckByteWarnsAndReadsTheRecordOn) {
  StoredTileset t;
  t.check = 0xFE;
  t.tags = {9};
  Write(TilesetFile({t}));
  std::vector<Game_Tileset> list;
  EXPECT_EQ(LoadTileSetData(list), 1);
  EXPECT_EQ(list.at(0).Tags, std::vector<uint8_t>{9});
  auto boxes = platform::testing::TakeMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "");
  EXPECT_EQ(boxes[0].text, "タイルセットのロードに失敗しました、ファイル破損の可能性があります");
  EXPECT_EQ(boxes[0].buttons, platform::MessageBoxButtons::kOk);
}

TEST_F(TilesetTest, WrongChecksumHandlesTheFileAsDamaged) {
  TilesetFileOptions options;
  options.file.seeds = {1, 2, 3};
  options.file.scrambled = true;
  std::vector<uint8_t> file = TilesetFile({StoredTileset{}}, options);
  // Flips one bit of the finished file's stored checksum, so the contents no longer match it.
  file[kTileSetFileHeader.checksum_offset] ^= 0x40;
  Write(file);
  std::vector<Game_Tileset> list;
  EXPECT_EQ(LoadTileSetData(list), 0);
  EXPECT_EQ(exit_codes, std::vector<int>{1});
  EXPECT_TRUE(std::filesystem::exists(DataPath(std::string(kTileSetFilePath) + ".broken")));
}

TEST_F(TilesetTest, ChipNumbersTurnIntoTilePositions) {
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  struct Case {
    int32_t chip;
    int expected;
    bool reported;
  };
  // Chips 0 to 7 stay as they are and chips from 8 up move by 24, so kMax - 24 is the last that
  // fits an int32_t. Chips -11 to -34 turn into -chip - 3, which gives 8 to 31. The values just
  // outside these ranges, and both int32_t limits, give 0 and one report.
  const Case cases[] = {
      {0, 0, false},       {7, 7, false},     {8, 32, false},          {kMax - 24, kMax, false},
      {-11, 8, false},     {-34, 31, false},  {-1, 0, true},           {-10, 0, true},
      {-35, 0, true},      {kMax, 0, true},   {std::numeric_limits<int32_t>::min(), 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chip);
    EXPECT_EQ(ConvertChipNumber(c.chip), c.expected);
    auto reports = TakeReportedErrorsForTest();
    ASSERT_EQ(reports.size(), c.reported ? 1u : 0u);
    if (c.reported) {
      EXPECT_EQ(reports[0].first, "チップ番号変換に失敗しました、開発者に連絡してください");
      EXPECT_EQ(reports[0].second, "変換しようとしたチップ番号 [" + std::to_string(c.chip) + "]");
      EXPECT_EQ(reports[0].third, FormatEventLocation());
    }
  }
}

}  // namespace
