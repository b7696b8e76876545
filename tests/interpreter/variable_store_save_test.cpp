// The variable store's save block: round trips, how a block fits a store of other
// sizes, the older text forms and damaged blocks.
#include <map>
#include <string>

#include "base/text_encoding.h"
#include "data/game_save_stream.h"
#include "data/random.h"
#include "support/variable_store_block_writer.h"
#include "variable_store_fixture.h"

namespace variable_store_test {
namespace {

using variable_store_block::Block;
using variable_store_block::WriteBlock;
using namespace std::string_literals;

// Loads go through the global SaveStream, which tests read afterwards for the position, the bytes
// remaining and the overrun flag.
class VariableStoreSaveTest : public VariableStoreTest {
 protected:
  // The stream still points into bytes_, which dies with the fixture, so it is emptied before the
  // next test can meet the stale pointer.
  void TearDown() override {
    SaveStream = Game_SaveStream();
    VariableStoreTest::TearDown();
  }

  // Loads `bytes` into `target` as a save of the given version.
  bool LoadBlock(Game_VariableStore& target, std::vector<uint8_t> bytes, int version = 139, bool utf8 = true,
                 bool live = false) {
    // The stream holds only a raw pointer; the member keeps the bytes alive after this call
    // returns, so that tests can still inspect the stream.
    bytes_ = std::move(bytes);
    // A fresh stream for each load, so that the position and overrun flag of an earlier one cannot
    // leak into the next result.
    SaveStream = Game_SaveStream();
    SaveStream.buffer = bytes_.data();
    SaveStream.size = static_cast<int32_t>(bytes_.size());
    SaveStream.format_version = static_cast<int16_t>(version);
    SaveStream.text_is_utf8 = utf8 ? 1 : 0;
    return target.Load(live);
  }

  static std::vector<uint8_t> Saved(Game_VariableStore& source) {
    std::vector<uint8_t> bytes;
    // Both results count: Save's own, checked inside the callback, and that of the stream writer
    // around it.
    EXPECT_TRUE(WriteSaveStreamTwoPass([&] { EXPECT_TRUE(source.Save()); }, &bytes));
    return bytes;
  }

  // Compares the five saved lists. MapContext is left out, being a setting for the next access
  // rather than a variable.
  static void ExpectSameVariables(const Game_VariableStore& a, const Game_VariableStore& b) {
    EXPECT_EQ(a.MapEventSelf, b.MapEventSelf);
    EXPECT_EQ(a.NumberSets, b.NumberSets);
    EXPECT_EQ(a.Strings, b.Strings);
    EXPECT_EQ(a.CommonSelfNumbers, b.CommonSelfNumbers);
    EXPECT_EQ(a.CommonSelfStrings, b.CommonSelfStrings);
  }

  // Fills every list, and on purpose unevenly: map self variables on maps 7 and 2, and a text for
  // common event 6, which makes the string list longer than the number list of four entries.
  void Populate(Game_VariableStore& s) {
    s.SetInt(1000123, 5);
    // Redirects only the next access, so the -9 lands on map 2, event 1, variable 9.
    s.MapContext = 2;
    s.SetInt(1000019, -9);
    s.SetInt(2000042, 42);
    s.SetInt(2100002, 12);
    // The literal is split because \x takes as many hex digits as follow; joined, \x02A would be
    // read as one escape.
    s.SetString(3000002, "two\x01\x04\x02" "A");
    // 40000 bytes is more than a signed 16-bit length could hold (32767).
    s.SetString(3000004, std::string(40000, 'w'));
    s.SetInt(15000204, 24);
    s.SetString(15000309, "nine");
    s.SetString(15000605, "beyond the table");
  }

  std::vector<uint8_t> bytes_;
};

TEST_F(VariableStoreSaveTest, APopulatedStoreComesBackWhole) {
  Populate(store);
  ASSERT_TRUE(Reports().empty());
  // The generator's state travels in the block: seeded with 777 before saving, then with 5 before
  // loading, so that the two states can be told apart.
  Random(kRandomSeed, 777);
  const std::vector<uint8_t> bytes = Saved(store);

  Random(kRandomSeed, 5);
  Game_VariableStore loaded;
  ASSERT_TRUE(LoadBlock(loaded, bytes));
  EXPECT_EQ(Random(kRandomState), 5u);  // a snapshot's load leaves the generator
  ExpectSameVariables(loaded, store);
  EXPECT_EQ(loaded.Strings[4].size(), 40000u);  // long texts are kept whole

  // The last argument makes this a live load, which does restore the generator. Ending exactly at
  // the block's size shows that nothing was left unread.
  ASSERT_TRUE(LoadBlock(loaded, bytes, 139, true, true));
  EXPECT_EQ(Random(kRandomState), 777u);
  EXPECT_EQ(SaveStream.position, static_cast<int32_t>(bytes.size()));
}

TEST_F(VariableStoreSaveTest, AnEmptyStoreSavesItsTenSets) {
  CommonEventTable.assign(1, Game_CommonEvent());
  // Without system types every number set is empty, yet all ten must still be written and come
  // back.
  SystemDatabase.types.clear();
  Game_VariableStore empty;
  Game_VariableStore loaded;
  ASSERT_TRUE(LoadBlock(loaded, Saved(empty)));
  ExpectSameVariables(loaded, empty);
  EXPECT_EQ(loaded.NumberSets.size(), 10u);
}

TEST_F(VariableStoreSaveTest, BlocksFitTheStoreTheyAreLoadedInto) {
  Block block;
  block.sets = {{1, 2, 3, 4, 5}, std::vector<int32_t>(120, 8)};
  block.strings = {"a"};
  block.common_numbers = {std::vector<int32_t>(100, 1), {}, std::vector<int32_t>(100, 3)};
  block.common_strings = {{"x", "", "", "", ""}, {}, {"z"}};
  CommonEventTable.assign(5, Game_CommonEvent());
  // Built again because the store sizes its self variables from the common event table when it is
  // constructed.
  store = Game_VariableStore();
  // Old values that the block does not cover must not survive the load; the 7s and the old strings
  // would show it if they did.
  std::fill(store.NumberSets[0].begin(), store.NumberSets[0].end(), 7);
  store.Strings = {"old", "older", "oldest"};

  // The block decides how many sets there are, so ten become two, but a set or the string list
  // never gets shorter than it was: missing entries are cleared instead.
  ASSERT_TRUE(LoadBlock(store, WriteBlock(block)));
  // Set 0 keeps its 100 entries: 0..4 stored, the rest cleared.
  ASSERT_EQ(store.NumberSets.size(), 2u);
  EXPECT_EQ(store.NumberSets[0].size(), 100u);
  EXPECT_EQ(std::vector<int32_t>(store.NumberSets[0].begin(), store.NumberSets[0].begin() + 6),
            (std::vector<int32_t>{1, 2, 3, 4, 5, 0}));
  EXPECT_EQ(store.NumberSets[0][99], 0);
  EXPECT_EQ(store.NumberSets[1], std::vector<int32_t>(120, 8));  // grows past its size
  EXPECT_EQ(store.Strings, (std::vector<std::string>{"a", "", ""}));
  // Five common events now, three in the save: every entry holds 100 numbers and 5 strings.
  ASSERT_EQ(store.CommonSelfNumbers.size(), 5u);
  ASSERT_EQ(store.CommonSelfStrings.size(), 5u);
  for (size_t c = 0; c < 5; ++c) {
    SCOPED_TRACE(c);
    EXPECT_EQ(store.CommonSelfNumbers[c].size(), 100u);
    EXPECT_EQ(store.CommonSelfStrings[c].size(), 5u);
  }
  EXPECT_EQ(store.CommonSelfNumbers[2][99], 3);
  // Saved as an empty list, so it is filled up with zeros.
  EXPECT_EQ(store.CommonSelfNumbers[1][0], 0);
  EXPECT_EQ(store.GetString(15000205), "z");
  EXPECT_EQ(store.GetString(15000006 - 1), "x");

  // A save with more common events than the game has now keeps them all.
  CommonEventTable.assign(1, Game_CommonEvent());
  // The store still holds five entries from the first load and ends with three: the larger of the
  // saved count and the table's size counts, not the store's former length.
  ASSERT_TRUE(LoadBlock(store, WriteBlock(block)));
  EXPECT_EQ(store.CommonSelfNumbers.size(), 3u);
}

TEST_F(VariableStoreSaveTest, OlderFormsAndCodePageTexts) {
  Block block;
  // The s suffix keeps the bytes behind the NUL, which a plain literal would lose. The text is
  // stored with all of them and loads as "cut".
  block.strings = {"plain", "cut\0after"s};
  block.common_strings = {{"self"}};
  for (int version : {110, 124, 139}) {
    SCOPED_TRACE(version);
    Game_VariableStore loaded;
    ASSERT_TRUE(LoadBlock(loaded, WriteBlock(block, version), version));
    EXPECT_EQ(loaded.Strings, (std::vector<std::string>{"plain", "cut"}));
    EXPECT_EQ(loaded.CommonSelfStrings[0][0], "self");
    // The bytes behind the NUL have to be consumed too, or whatever follows the text would be read
    // from the wrong place.
    EXPECT_EQ(SaveStream.Remaining(), 0);
  }

  // Old empty texts take two bytes each.
  Block empties;
  empties.strings.assign(10, "");
  Game_VariableStore ten;
  ASSERT_TRUE(LoadBlock(ten, WriteBlock(empties, 110), 110));
  EXPECT_EQ(ten.Strings.size(), 10u);

  // Code-page texts become UTF-8, the control sequences carried over as they are.
  block.strings = {"\x82\xa0\x01\x04\x02\x8e"};  // あ, then a sequence whose argument is not text
  block.common_strings = {{"\x82\xa2"}};
  Game_VariableStore loaded;
  ASSERT_TRUE(LoadBlock(loaded, WriteBlock(block, 110), 110, false));
  // Only the first two bytes are converted, into three; the sequence with its trailing 8e stays
  // byte for byte. That byte would start a two-byte character if it were taken for text.
  EXPECT_EQ(loaded.Strings[0], "\xe3\x81\x82\x01\x04\x02\x8e");
  EXPECT_EQ(loaded.CommonSelfStrings[0][0], "\xe3\x81\x84");
}

TEST_F(VariableStoreSaveTest, LoadedSelfListsAreBroughtBackToFullSize) {
  Block block;
  // Two numbers are stored where an entry needs 100: 15000001 finds the stored 5, and 15000099
  // must be there and read as 0.
  block.common_numbers = {{4, 5}};
  block.common_strings = {{}};
  CommonEventTable.assign(1, Game_CommonEvent());
  Game_VariableStore loaded;
  ASSERT_TRUE(LoadBlock(loaded, WriteBlock(block)));
  EXPECT_EQ(loaded.CommonSelfNumbers[0].size(), 100u);
  EXPECT_EQ(loaded.GetInt(15000001), 5);
  EXPECT_EQ(loaded.GetInt(15000099), 0);
  EXPECT_EQ(loaded.CommonSelfStrings[0].size(), 5u);
}

TEST_F(VariableStoreSaveTest, RefusedCountsFailWithoutDamage) {
  struct Case {
    const char* name;
    std::map<std::string, int32_t> counts;
    bool overrun;
  };
  // Without an overrun, the count is refused for its value alone. With one, the value is allowed
  // but asks for more than the block holds: K fails as a value at 10000 and for want of bytes at
  // 9999, C and D at 10001 and 10000.
  const Case cases[] = {
      {"negative M", {{"M", -1}}, false},
      {"negative E", {{"E0", -2}}, false},
      {"negative K", {{"K", -1}}, false},
      {"K above 9,999", {{"K", 10000}}, false},
      {"negative N", {{"N0", INT32_MIN}}, false},
      {"negative T", {{"T", -1}}, false},
      {"C above 10,000", {{"C", 10001}}, false},
      {"negative D", {{"D", -1}}, false},
      {"D above 10,000", {{"D", 10001}}, false},
      {"M beyond the bytes", {{"M", 1000000}}, true},
      {"E beyond the bytes", {{"E0", 100000000}}, true},
      {"K beyond the bytes", {{"K", 9999}}, true},
      {"N beyond the bytes", {{"N1", 1000000000}}, true},
      {"T beyond the bytes", {{"T", 1000}}, true},
      {"C beyond the bytes", {{"C", 10000}}, true},
      {"D beyond the bytes", {{"D", 10000}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Block block;
    block.map_self = {{{1, 2}}};
    block.sets = {{1}, {2}};
    block.common_numbers = {{1}};
    block.common_strings = {{"a"}};
    // The block itself is small and sound; only the count named by the case is replaced when it is
    // written.
    block.stored_counts = c.counts;
    Game_VariableStore loaded;
    EXPECT_FALSE(LoadBlock(loaded, WriteBlock(block)));
    EXPECT_EQ(SaveStream.overrun, c.overrun ? 1 : 0);
    // Nothing was sized by the refused count.
    EXPECT_LE(loaded.MapEventSelf.size(), 1u);
    EXPECT_LE(loaded.NumberSets.size(), 10u);
    for (const auto& set : loaded.NumberSets) EXPECT_LE(set.size(), 100u);
    EXPECT_LE(loaded.CommonSelfNumbers.size(), 4u);
  }
}

TEST_F(VariableStoreSaveTest, CutOrMislengthenedBlocksAreDamage) {
  Populate(store);
  const std::vector<uint8_t> whole = Saved(store);
  // Cuts inside and just after the first four bytes, further in, halfway, and one byte short of
  // the end, so that the last read is checked as well.
  for (size_t cut : {size_t{0}, size_t{3}, size_t{4}, size_t{9}, size_t{30}, whole.size() / 2, whole.size() - 1}) {
    SCOPED_TRACE(cut);
    Game_VariableStore loaded;
    EXPECT_FALSE(LoadBlock(loaded, std::vector<uint8_t>(whole.begin(), whole.begin() + cut)));
    EXPECT_EQ(SaveStream.overrun, 1);
  }

  Block block;
  block.strings = {"abc"};
  for (int32_t length : {-1, -32768, 5000}) {
    for (int version : {110, 139}) {
      SCOPED_TRACE(testing::Message() << length << " in " << version);
      // Replaces the stored length of text 0 while its bytes stay the same. Negative lengths and
      // one longer than the rest of the block must both end as an overrun, in the old and the new
      // text form.
      block.stored_lengths = {{0, length}};
      Game_VariableStore loaded;
      EXPECT_FALSE(LoadBlock(loaded, WriteBlock(block, version), version));
      EXPECT_EQ(SaveStream.overrun, 1);
    }
  }
}

}  // namespace
}  // namespace variable_store_test
