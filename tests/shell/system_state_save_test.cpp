/*
 * Checks how Game_SystemState is saved and loaded by comparing it with a second description of the
 * same block: WriteBlock turns named values (Fields) into bytes, Load reads them through the
 * global SaveStream, and Save turns the record back into bytes to compare. Item offsets are also
 * compared with a table counted by hand, so an error shared by both writers shows up. The other
 * tests cover older versions, values changed on the way in or out, and cut or damaged blocks.
 * Saving looks at SystemDatabase and loading can change LanguageIndex, so the fixture sets up or
 * restores these globals around each test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/error_report.h"
#include "catalogue/localize.h"
#include "data/database.h"
#include "data/game_save_stream.h"
#include "platform/system.h"
#include "shell_fixture.h"
#include "state/game_system_state.h"
#include "support/system_state_block_writer.h"

namespace {

using system_state_block::Fields;
using system_state_block::Item;
using system_state_block::Layout;
using system_state_block::ParseBlock;
using system_state_block::WriteBlock;

// The version of the layout that Save writes. Bytes made by Save must be loaded with this number,
// since the version decides which items the reader expects.
constexpr int kLatest = 139;

// Save and Load here wrap the record's own methods with the stream handling they need. Numbered
// supplies a block whose values survive a load followed by a save unchanged.
class SystemStateSaveTest : public shell_test::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    // Loading a record with a saved language changes this global, so the value found here is put
    // back in TearDown.
    language_ = LanguageIndex;
    // With thirty entries, numbers up to 19 are saved as they are. With no lists even small
    // positive numbers would be written as -3.
    GiveSoundLists(30);
  }
  void TearDown() override {
    // The stream still points into data_, which is destroyed with the fixture, so the pointer must
    // not outlive the test.
    SaveStream = Game_SaveStream();
    SystemDatabase = Game_Database();
    LanguageIndex = language_;
    TakeReportedErrorsForTest();
    ShellTest::TearDown();
  }

  // Music and background-sound lists of `items` entries each (0: no lists at all).
  static void GiveSoundLists(int items) {
    // Starting from an empty database lets a test go from thirty entries to none within one loop.
    SystemDatabase = Game_Database();
    if (items == 0) return;
    // Three types are needed so that indexes 1 and 2 exist; type 0 stays empty.
    SystemDatabase.types.resize(3);
    SystemDatabase.types[1].items.resize(items);
    SystemDatabase.types[2].items.resize(items);
  }

  // Sizes the block with a dry run, then writes it, as the save writer does.
  static std::vector<uint8_t> Save(Game_SystemState& state) {
    std::vector<uint8_t> bytes;
    bool wrote = true;
    // The callback runs once for each pass. state.Save() stands on the left of && so that it still
    // runs after an earlier failure, and a failure in either pass stays recorded in wrote. EXPECT
    // is used because ASSERT cannot return from a function that has a result.
    EXPECT_TRUE(WriteSaveStreamTwoPass([&] { wrote = state.Save() && wrote; }, &bytes));
    EXPECT_TRUE(wrote);
    return bytes;
  }

  // Loads a block as if it came from a file of the given version. The bytes are copied into data_
  // first because SaveStream holds a bare pointer and callers often pass a temporary. The stream
  // is left as the load ended, so tests can check its position and overrun flag afterwards.
  bool Load(Game_SystemState& state, const std::vector<uint8_t>& bytes, int version, bool utf8 = true) {
    data_ = bytes;
    // A fresh stream starts at position 0 with the overrun flag clear, so nothing is carried over
    // from an earlier load in the same test.
    SaveStream = Game_SaveStream();
    SaveStream.buffer = data_.data();
    SaveStream.size = static_cast<int32_t>(data_.size());
    SaveStream.format_version = static_cast<int16_t>(version);
    SaveStream.text_is_utf8 = utf8 ? 1 : 0;
    return state.Load();
  }

  // Every item of the block with a value of its own, valid where the reader checks.
  static Fields Numbered(int version) {
    // Numbers count up with the item's place in the layout, and texts carry the item's name and
    // version, such as "SpareText0/139". A value that lands in the wrong field therefore differs
    // from the expected one.
    Fields f;
    int n = 1;
    for (const Item& item : Layout()) {
      switch (item.kind) {
        case Item::kShortText:
        case Item::kLongText:
          f.texts[item.name] = item.name + "/" + std::to_string(version);
          break;
        case Item::kTextList:
          // Six entries are one more than the five a fresh record holds, so the list has to grow.
          // The empty ones in between must keep their places.
          f.text_lists[item.name] = {item.name + "1", "", item.name + "3", "", "", item.name + "6"};
          break;
        case Item::kIntList:
          f.int_lists[item.name] = {n, n + 1, n + 2, n + 3, n + 4, n + 5};
          break;
        default:
          f.numbers[item.name] = n;
          break;
      }
      ++n;
    }
    // What the reader passes over or checks.
    Game_SystemState fresh;
    // The reader moves past these two and the record keeps its own values. With the start values
    // in the block, saving a freshly loaded record can still give back identical bytes.
    f.numbers["DrawRateFactor"] = fresh.DrawRateFactor;
    f.numbers["FrameMode"] = fresh.FrameMode;
    // Key codes are accepted from 100 to 355, so KeySub takes the upper limit. A code outside the
    // range would leave the old binding and the bytes would differ.
    f.numbers["KeyDecide"] = 200;
    f.numbers["KeyCancel"] = 201;
    f.numbers["KeySub"] = 355;
    // Any other non-zero value would be read as 1 and saved differently.
    f.numbers["FilterActive"] = 1;
    // With -1 the load leaves LanguageIndex as it is.
    f.numbers["SavedLanguage"] = -1;
    // 19 is the highest number that thirty entries let through; 20 would be saved as -3.
    f.numbers["CurrentBgm"] = 19;
    f.numbers["CurrentBgs"] = -3;
    return f;
  }

  // Backs SaveStream.buffer from Load until the next Load or TearDown.
  std::vector<uint8_t> data_;
  int language_ = 1;
};

TEST_F(SystemStateSaveTest, FreshRecordWritesTheNewestLayoutInFiveHundredFortyTwoBytes) {
  Game_SystemState fresh;
  std::vector<uint8_t> bytes = Save(fresh);
  EXPECT_EQ(bytes.size(), 542u);
  Fields f;
  // A fresh record holds five overrides of -1 and five empty font names. The block writer has to
  // be told so, because the lists' contents are part of the block's size.
  f.int_lists["PartyOverrides"] = std::vector<int32_t>(5, -1);
  f.text_lists["FontSlotNames"] = std::vector<std::string>(5);
  EXPECT_EQ(bytes.size(), WriteBlock(kLatest, f).size());
  // Five empty font slot names close the block: each a length of 1 and one 0 byte.
  std::vector<uint8_t> tail(bytes.end() - 29, bytes.end());
  // The count takes 4 bytes and each empty name 4 + 1, so the tail is 4 + 5 x 5 = 29 bytes.
  std::vector<uint8_t> expected_tail = {5, 0, 0, 0};
  for (int i = 0; i < 5; ++i) expected_tail.insert(expected_tail.end(), {1, 0, 0, 0, 0});
  EXPECT_EQ(tail, expected_tail);
}

// Where each item lies in the block this program writes, counted by hand from the
// layout rather than taken from either writer, so a misreading both share shows here.
TEST_F(SystemStateSaveTest, ItemsLieAtTheirStoredOffsets) {
  // Most four-byte items get their own number from 1000001 up and most two-byte items one from 301
  // up, so an item read from a shifted place gives a visibly wrong value.
  Game_SystemState s;
  s.SpareByte0 = 0x5A;
  s.SpareByte1 = 0xA5;
  s.PlaySeconds = 1000001;
  s.SpareInt0 = 1000002;
  // Both sound numbers stay below 20, where saving with thirty entries leaves them alone.
  s.CurrentBgm = 7;
  s.CurrentBgs = 8;
  // One half has the bit pattern 0x3F000000, which the table below expects.
  s.DrawRateFactor = 0.5f;
  s.FrameMode = 2;
  s.SystemValue0 = 1000003;
  s.MessageTextX = 1000004;
  s.ChoiceCancelSe = 1000005;
  s.ChoiceInitialIndex = 1000006;
  // Negative values show that the two-byte items keep their sign.
  s.ToneCurrent = {-1, -2, -3};
  s.ToneTarget[0] = -4;
  s.ToneStart[2] = -5;
  s.ToneFramesLeft = 301;
  s.ToneFramesTotal = 302;
  s.FlashColour[0] = 303;
  s.FlashFramesLeft = 304;
  s.FlashFramesTotal = 305;
  s.SystemFontSize = 1000007;
  s.PanoramaNumber = 1000008;
  s.PanoramaSpeedY = 1000009;
  s.FogNumber = 1000010;
  s.FogOpacity = 1000011;
  s.MovesDuringEvents = 1;
  s.SystemValue36 = 306;
  s.KeyRepeatDelay = 1000012;
  s.KeyRepeatInterval = 1000013;
  s.WaitCursorX = 307;
  s.StringInputY = 308;
  s.MessageSpeed = 1000014;
  s.MessageDelay = 1000015;
  s.SystemValue14 = 0x77;
  s.ScrollLimitFlag = 1000016;
  s.TextShadowOffset = 1000017;
  s.MouseForWindows = 1000018;
  s.TransitionNumber = 1000019;
  s.TransitionFrames = 1000020;
  s.TransitionFlag = 0x66;
  s.ChoiceSkinBlend = 1000021;
  s.KeyWaitCancelRepeat = 1000022;
  s.KeyDecide = 150;
  s.PadDecide = 0x100;
  s.KeyCancel = 151;
  s.PadCancel = 0x200;
  s.KeySub = 152;
  s.PadSub = 0x400;
  s.SystemValue37 = 309;
  s.FrameCounter = 1000023;
  s.SeMasterVolume = 1000024;
  s.CurrentBgmExtra = 1000025;
  s.CurrentBgsVolume = 1000026;
  s.MouseCursorVisible = 0;
  s.SystemValue49 = 1000027;
  s.CustomTileImages = 1000028;
  s.FontThickness = 1000029;
  s.SaveWithoutTiles = 1000030;
  s.ScrollMarginY = 1000031;
  s.PadPovAsDirection = 0;
  s.SystemValueMap = 1000032;
  s.MapHueMode = 1000033;
  s.LastHueMode = 1000034;
  s.MapHue = 1000035;
  s.MapBlurFramesLeft = 1000036;
  s.LastHue = 1000037;
  s.LastBlurFramesLeft = 1000038;
  s.MapHueStart = 1000039;
  s.MapBlurFramesTotal = 1000040;
  s.LastHueStart = 1000041;
  s.LastBlurFramesTotal = 1000042;
  s.SystemValueEffect = 1000043;
  s.ChoiceSpacingY = 1000044;
  s.SavedLanguage = 1000045;
  std::vector<uint8_t> bytes = Save(s);
  ASSERT_EQ(bytes.size(), 542u);

  // The width gives the number of bytes to read and how to treat the sign. A suffix such as ".2"
  // names an element of an array: ToneCurrent starts at 62 with two bytes per element, so element
  // 2 lies at 62 + 2 x 2 = 66 and ToneTarget follows at 68.
  struct Row {
    const char* name;
    int32_t offset;
    int width;
    int64_t value;
  } rows[] = {
      {"SpareByte0", 0, 1, 0x5A},
      {"SpareByte1", 1, 1, 0xA5},
      {"PlaySeconds", 2, 4, 1000001},
      {"SpareInt0", 6, 4, 1000002},
      {"CurrentBgm", 10, 4, 7},
      {"CurrentBgs", 14, 4, 8},
      {"DrawRateFactor", 18, 4, 0x3F000000},
      {"FrameMode", 22, 4, 2},
      {"SystemValue0", 26, 4, 1000003},
      {"MessageTextX", 30, 4, 1000004},
      {"ChoiceCancelSe", 54, 4, 1000005},
      {"ChoiceInitialIndex", 58, 4, 1000006},
      {"ToneCurrent.0", 62, 2, -1},
      {"ToneCurrent.2", 66, 2, -3},
      {"ToneTarget.0", 68, 2, -4},
      {"ToneStart.2", 78, 2, -5},
      {"ToneFramesLeft", 80, 2, 301},
      {"ToneFramesTotal", 82, 2, 302},
      {"FlashColour.0", 84, 2, 303},
      {"FlashFramesLeft", 90, 2, 304},
      {"FlashFramesTotal", 92, 2, 305},
      {"SystemFontSize", 94, 4, 1000007},
      {"PanoramaNumber", 98, 4, 1000008},
      {"PanoramaSpeedY", 106, 4, 1000009},
      {"FogNumber", 110, 4, 1000010},
      {"FogOpacity", 126, 4, 1000011},
      {"MovesDuringEvents", 130, 1, 1},
      {"SystemValue36", 131, 2, 306},
      {"KeyRepeatDelay", 133, 4, 1000012},
      {"KeyRepeatInterval", 137, 4, 1000013},
      {"WaitCursorX", 141, 2, 307},
      {"StringInputY", 147, 2, 308},
      {"MessageSpeed", 149, 4, 1000014},
      {"MessageDelay", 157, 4, 1000015},
      {"SystemValue14", 161, 1, 0x77},
      {"ScrollLimitFlag", 162, 4, 1000016},
      {"TextShadowOffset", 166, 4, 1000017},
      {"MouseForWindows", 170, 4, 1000018},
      {"TransitionNumber", 174, 4, 1000019},
      {"TransitionFrames", 178, 4, 1000020},
      {"TransitionFlag", 182, 1, 0x66},
      // From here on the offsets hold for no party graphics, five overrides and
      // empty texts, as a fresh record has them.
      {"PartyGraphics", 183, 4, 0},
      {"PartyOverrides", 187, 4, 5},
      {"ChoiceSkinBlend", 211, 4, 1000021},
      {"KeyWaitCancelRepeat", 227, 4, 1000022},
      {"KeyDecide", 231, 4, 150},
      {"PadDecide", 235, 4, 0x100},
      {"KeyCancel", 239, 4, 151},
      {"PadCancel", 243, 4, 0x200},
      {"KeySub", 247, 4, 152},
      {"PadSub", 251, 4, 0x400},
      {"SystemValue37", 255, 2, 309},
      {"SystemStringA", 257, 2, 1},
      {"FrameCounter", 263, 4, 1000023},
      {"SeMasterVolume", 275, 4, 1000024},
      {"CurrentBgmExtra", 290, 4, 1000025},
      {"CurrentBgsVolume", 297, 4, 1000026},
      {"MouseCursorVisible", 315, 1, 0},
      {"PartyCommandFlag", 316, 1, 1},
      {"SpareText0", 317, 2, 1},
      {"SystemValue49", 326, 4, 1000027},
      {"CustomTileImages", 342, 4, 1000028},
      {"FontThickness", 350, 4, 1000029},
      {"SaveWithoutTiles", 358, 4, 1000030},
      {"ScrollMarginY", 374, 4, 1000031},
      {"PadPovAsDirection", 378, 1, 0},
      {"PadStickAsDirection", 379, 1, 1},
      {"SystemValueMap", 380, 4, 1000032},
      {"MapHueMode", 388, 4, 1000033},
      {"LastHueMode", 392, 4, 1000034},
      {"MapHue", 396, 4, 1000035},
      {"MapBlurFramesLeft", 416, 4, 1000036},
      {"LastHue", 420, 4, 1000037},
      {"LastBlurFramesLeft", 440, 4, 1000038},
      {"MapHueStart", 444, 4, 1000039},
      {"MapBlurFramesTotal", 464, 4, 1000040},
      {"LastHueStart", 468, 4, 1000041},
      {"LastBlurFramesTotal", 488, 4, 1000042},
      {"SystemValueEffect", 492, 4, 1000043},
      {"ChoiceSpacingY", 500, 4, 1000044},
      {"SavedLanguage", 504, 4, 1000045},
      {"SpareText3", 508, 4, 1},
      {"FontSlotNames", 513, 4, 5},
  };
  // Lists move everything stored after them, so OffsetOf needs their contents. PartyOverrides
  // starts at 187 with a 4-byte count and five 4-byte entries, which puts ChoiceSkinBlend at 187 +
  // 4 + 20 = 211.
  Fields fresh_layout;
  fresh_layout.int_lists["PartyOverrides"] = std::vector<int32_t>(5, -1);
  fresh_layout.text_lists["FontSlotNames"] = std::vector<std::string>(5);
  for (const Row& row : rows) {
    uint32_t raw = 0;
    // The lowest byte comes first. For ToneCurrent.0 the bytes FF FF give 0xFFFF, which the signed
    // two-byte conversion below turns into -1.
    for (int i = 0; i < row.width; ++i) raw |= static_cast<uint32_t>(bytes[row.offset + i]) << (8 * i);
    // One byte unsigned, two and four signed; the float is compared by its bits.
    int64_t value = row.width == 1   ? static_cast<int64_t>(raw)
                    : row.width == 2 ? static_cast<int64_t>(static_cast<int16_t>(raw))
                                     : static_cast<int64_t>(static_cast<int32_t>(raw));
    EXPECT_EQ(value, row.value) << row.name;
    // Holds the block writer's layout to the hand count as well, since most other tests take their
    // input from that writer.
    EXPECT_EQ(system_state_block::OffsetOf(row.name, kLatest, fresh_layout), row.offset) << row.name;
  }

  // The three spare texts are stored as 0, 2, 1.
  s.SpareText0 = "0";
  s.SpareText1 = "1";
  s.SpareText2 = "2";
  bytes = Save(s);
  // Each short text is a two-byte length that counts the closing zero, then the text and that
  // zero, so "0" becomes 2, 0, '0', 0.
  const uint8_t order[] = {2, 0, '0', 0, 2, 0, '2', 0, 2, 0, '1', 0};
  EXPECT_NE(std::search(bytes.begin(), bytes.end(), std::begin(order), std::end(order)), bytes.end());
}

// Reading the cursor setting shows or hides the cursor, for a snapshot's record too.
TEST_F(SystemStateSaveTest, ReadingTheCursorSettingAppliesIt) {
  // Going from hidden to shown and back shows that a load changes the cursor in both directions.
  for (int visible : {0, 1, 0}) {
    Fields f = Numbered(kLatest);
    f.numbers["MouseCursorVisible"] = visible;
    Game_SystemState snapshot;
    ASSERT_TRUE(Load(snapshot, WriteBlock(kLatest, f), kLatest));
    EXPECT_EQ(platform::IsMouseVisible(), visible != 0);
  }
  // The cursor's visibility belongs to the platform, not to the record, and the fixture does not
  // put it back.
  platform::SetMouseVisible(true);
}

// Works because Numbered avoids values that a load or save would change. The position check shows
// that the reader used exactly the whole block, and the byte comparison covers every item in it.
TEST_F(SystemStateSaveTest, NewestBlockReadsBackItemForItemAsTheLayoutStandsWritten) {
  Fields f = Numbered(kLatest);
  std::vector<uint8_t> block = WriteBlock(kLatest, f);
  Game_SystemState state;
  ASSERT_TRUE(Load(state, block, kLatest));
  EXPECT_EQ(SaveStream.position, static_cast<int32_t>(block.size()));
  EXPECT_EQ(Save(state), block);
}

// The record loaded into starts with its own frame mode and draw rate, different from the written
// ones, so a reader that stored them instead of moving past them would be noticed.
TEST_F(SystemStateSaveTest, RoundTripLeavesEveryFieldEqualButTheOnesReadPast) {
  Game_SystemState written;
  written.PlaySeconds = 3600;
  written.ToneCurrent = {-5, 6, 7};
  written.PartyGraphics = {"hero.png", "", "ally.png"};
  // Six overrides and six font names exceed the five a fresh record has, so loading must lengthen
  // both lists.
  written.PartyOverrides = {1, -1, 255, 4, -1, 6};
  written.SystemStringA = "文字列";
  written.FontSlotNames = {"Gothic", "", "", "", "", "Extra"};
  written.FrameMode = 2;
  written.DrawRateFactor = 0.25f;
  std::vector<uint8_t> bytes = Save(written);

  Game_SystemState read;
  read.FrameMode = 1;
  read.DrawRateFactor = 0.5f;
  ASSERT_TRUE(Load(read, bytes, kLatest));
  EXPECT_EQ(read.FrameMode, 1);
  EXPECT_FLOAT_EQ(read.DrawRateFactor, 0.5f);
  EXPECT_EQ(read.PlaySeconds, 3600);
  EXPECT_EQ(read.ToneCurrent, written.ToneCurrent);
  EXPECT_EQ(read.PartyGraphics, written.PartyGraphics);
  EXPECT_EQ(read.PartyOverrides, written.PartyOverrides);
  EXPECT_EQ(read.SystemStringA, written.SystemStringA);
  EXPECT_EQ(read.FontSlotNames, written.FontSlotNames);
  // With the two skipped fields made equal by hand, one byte comparison covers all the saved
  // fields not checked by name above.
  read.FrameMode = written.FrameMode;
  read.DrawRateFactor = written.DrawRateFactor;
  EXPECT_EQ(Save(read), bytes);
}

// Runs through versions 90 to 139. Each old block is loaded into a fresh record, which is then
// saved in the newest layout and compared with the start values overlaid by what the old block
// held.
TEST_F(SystemStateSaveTest, EveryOlderVersionSetsTheItemsItHoldsAndKeepsTheRest) {
  Fields fresh_fields;
  {
    Game_SystemState fresh;
    // Parsing a saved fresh record gives its start values by name, ready to be overlaid for each
    // version.
    ASSERT_TRUE(ParseBlock(Save(fresh), kLatest, &fresh_fields));
  }
  for (int version = 90; version <= kLatest; ++version) {
    Fields given = Numbered(version);
    std::vector<uint8_t> block = WriteBlock(version, given);
    Game_SystemState state;
    ASSERT_TRUE(Load(state, block, version)) << version;
    EXPECT_EQ(SaveStream.position, static_cast<int32_t>(block.size())) << version;

    // What the record must hold now, in the newest layout: the block's value for each
    // item the version holds, the start value for the others.
    Fields expected = fresh_fields;
    for (const Item& item : Layout()) {
      // An item belongs to the versions from its first to its last, both included, so items that
      // were later dropped are handled as well as those added later.
      bool held = version >= item.from && version <= item.up_to;
      bool read_past = item.name == "DrawRateFactor" || item.name == "FrameMode";
      if (!held || read_past) continue;
      // An item's value sits in the one map that fits its kind, so each map is asked before
      // copying; indexing without asking would add an empty entry.
      if (given.numbers.count(item.name)) expected.numbers[item.name] = given.numbers[item.name];
      if (given.texts.count(item.name)) expected.texts[item.name] = given.texts[item.name];
      if (given.text_lists.count(item.name)) expected.text_lists[item.name] = given.text_lists[item.name];
      if (given.int_lists.count(item.name)) expected.int_lists[item.name] = given.int_lists[item.name];
    }
    EXPECT_EQ(Save(state), WriteBlock(kLatest, expected)) << version;
  }
}

TEST_F(SystemStateSaveTest, ItemsAVersionLacksKeepTheirPreviousValues) {
  Fields f = Numbered(99);
  Game_SystemState state;
  ASSERT_TRUE(Load(state, WriteBlock(99, f), 99));
  EXPECT_EQ(state.ScrollLimitFlag, f.numbers["ScrollLimitFlag"]);
  EXPECT_EQ(state.TextShadowOffset, f.numbers["TextShadowOffset"]);
  EXPECT_EQ(state.MouseForWindows, f.numbers["MouseForWindows"]);
  // Version 99 ends before these items, so the record's start values must remain.
  EXPECT_EQ(state.TransitionFrames, 20);
  EXPECT_EQ(state.KeyDecide, 144);
  EXPECT_EQ(state.PartyOverrides, std::vector<int32_t>(5, -1));
  EXPECT_EQ(state.FontSlotNames, std::vector<std::string>(5));

  // Version 96 holds four more bytes before the scroll-limit flag.
  Fields old = Numbered(96);
  // A reader that forgot to move past this item would find 12345 in the scroll-limit flag.
  old.numbers["ObsoleteValue"] = 12345;
  Game_SystemState older;
  ASSERT_TRUE(Load(older, WriteBlock(96, old), 96));
  EXPECT_EQ(older.ScrollLimitFlag, old.numbers["ScrollLimitFlag"]);
  EXPECT_EQ(older.TextShadowOffset, 0);

  // Filters arrive with 137, the language with 138.
  Game_SystemState before_filters;
  ASSERT_TRUE(Load(before_filters, WriteBlock(136, Numbered(136)), 136));
  EXPECT_EQ(before_filters.FilterActive, 0);
  // -1 means that no filter screen has been made.
  EXPECT_EQ(before_filters.FilterScreen, -1);
  EXPECT_EQ(before_filters.PadStickAsDirection, Numbered(136).numbers["PadStickAsDirection"]);
}

// Saving replaces the last ten numbers of a list: with thirty entries, 20 to 29 become -3, while
// 19 and -1 stay. Without lists the limit lies at -11, which fits a count of -1 less the same ten,
// so -12 stays and -11, -1 and 5 all become -3.
TEST_F(SystemStateSaveTest, SoundNumbersAmongTheFileNameSlotsAreWrittenAsMinusThree) {
  struct Row {
    int lists;
    int32_t number;
    int32_t written;
  } rows[] = {{30, 19, 19},  {30, 20, -3}, {30, 29, -3}, {30, -1, -1},
              {0, -12, -12}, {0, -11, -3}, {0, -1, -3},  {0, 5, -3}};
  for (const Row& row : rows) {
    // The lists must be in place before Save, which compares the numbers with their size. The
    // replacement is then seen by loading the bytes into a second record.
    GiveSoundLists(row.lists);
    Game_SystemState state;
    state.CurrentBgm = row.number;
    state.CurrentBgs = row.number;
    Game_SystemState read;
    ASSERT_TRUE(Load(read, Save(state), kLatest));
    EXPECT_EQ(read.CurrentBgm, row.written) << row.lists << " " << row.number;
    EXPECT_EQ(read.CurrentBgs, row.written);
  }
}

// Whether texts are converted depends on the stream's UTF-8 flag and not on the version, so 124
// and 125 give the same result. The bytes are read by the code page that ShellTest::SetUp selects.
TEST_F(SystemStateSaveTest, CodePageTextsAreConvertedToUtf8) {
  Fields f = Numbered(124);
  f.texts["PanoramaFile"] = "\x83\x65\x83\x58\x83\x67.png";  // "テスト.png" in code page 932
  f.texts["SystemStringA"] = "\x83\x65";
  Game_SystemState state;
  ASSERT_TRUE(Load(state, WriteBlock(124, f), 124, /*utf8=*/false));
  EXPECT_EQ(state.PanoramaFile, "テスト.png");
  EXPECT_EQ(state.SystemStringA, "テ");
  ASSERT_TRUE(Load(state, WriteBlock(125, f), 125, /*utf8=*/false));
  EXPECT_EQ(state.PanoramaFile, "テスト.png");
}

TEST_F(SystemStateSaveTest, OldColourCodesAreUpgradedOnlyBelowFormat125) {
  // The older form: 0x01, the old colour code 0x02, three digits and the byte 1.
  const std::string old_colour = "\x01\x02\x0E\x0E\x18\x01";
  // The upgrade inserts the byte 0x06 after the leading 0x01, so six bytes become seven.
  const std::string colour = "\x01\x06\x02\x0E\x0E\x18\x01";
  Fields f = Numbered(124);
  // The letters on both sides show that the text around the code is left as it was.
  f.texts["PanoramaFile"] = "a" + old_colour + "b";
  f.texts["SpareText1"] = old_colour;
  Game_SystemState state;
  ASSERT_TRUE(Load(state, WriteBlock(124, f), 124));
  EXPECT_EQ(state.PanoramaFile, "a" + colour + "b");
  EXPECT_EQ(state.SpareText1, colour);
  // From 125 on the text is current already: a second upgrade would corrupt it.
  f.texts["PanoramaFile"] = colour;
  ASSERT_TRUE(Load(state, WriteBlock(125, f), 125));
  EXPECT_EQ(state.PanoramaFile, colour);
}

TEST_F(SystemStateSaveTest, TextsStopAtTheirFirstZeroByteButTheReaderMovesPastAll) {
  Fields f = Numbered(kLatest);
  // The explicit length of 5 keeps the zero and "cd" in the string; a plain literal would end at
  // "ab".
  f.texts["SystemStringA"] = std::string("ab\0cd", 5);
  Game_SystemState state;
  std::vector<uint8_t> block = WriteBlock(kLatest, f);
  ASSERT_TRUE(Load(state, block, kLatest));
  EXPECT_EQ(state.SystemStringA, "ab");
  // The reader moves on by the stored length and not by the length of the shortened text,
  // otherwise the items after it would be read from the wrong place.
  EXPECT_EQ(SaveStream.position, static_cast<int32_t>(block.size()));
}

// The saved number is limited to 0 or 1 before it becomes the language: 5 gives 1 and -3 gives 0.
// The exception is -1, which leaves the current language, whichever it is.
TEST_F(SystemStateSaveTest, SavedLanguageSetsTheMessageLanguage) {
  struct Row {
    int32_t saved;
    int before;
    int after;
  } rows[] = {{5, 0, 1}, {1, 0, 1}, {0, 1, 0}, {-3, 1, 0}, {-1, 1, 1}, {-1, 0, 0}};
  for (const Row& row : rows) {
    Fields f = Numbered(kLatest);
    f.numbers["SavedLanguage"] = row.saved;
    LanguageIndex = row.before;
    Game_SystemState state;
    ASSERT_TRUE(Load(state, WriteBlock(kLatest, f), kLatest));
    EXPECT_EQ(LanguageIndex, row.after) << row.saved;
    // The limit applies to LanguageIndex; the record keeps the number as stored.
    EXPECT_EQ(state.SavedLanguage, row.saved);
  }
}

// Any non-zero value switches the filters on and is kept as 1, so 7 and -1 both read as 1. The
// screen must exist exactly when the filters are active.
TEST_F(SystemStateSaveTest, FiltersSwitchedOnByALoadGetTheirScreen) {
  struct Row {
    int32_t stored;
    int32_t active;
    bool screen;
  } rows[] = {{1, 1, true}, {0, 0, false}, {7, 1, true}, {-1, 1, true}};
  for (const Row& row : rows) {
    Fields f = Numbered(kLatest);
    f.numbers["FilterActive"] = row.stored;
    Game_SystemState state;
    ASSERT_TRUE(Load(state, WriteBlock(kLatest, f), kLatest));
    EXPECT_EQ(state.FilterActive, row.active) << row.stored;
    EXPECT_EQ(state.FilterScreen != -1, row.screen) << row.stored;
  }
}

// 99 and 356 lie just outside the accepted range and leave the start bindings 144 and 145, while
// 100 is the first code accepted. Pad bindings are not held to that range, so 1024 passes.
TEST_F(SystemStateSaveTest, KeyBindingsOutsideTheKeyArrayKeepTheOldBinding) {
  Fields f = Numbered(kLatest);
  f.numbers["KeyDecide"] = 99;
  f.numbers["KeyCancel"] = 356;
  f.numbers["KeySub"] = 100;
  f.numbers["PadDecide"] = 1024;
  Game_SystemState state;
  ASSERT_TRUE(Load(state, WriteBlock(kLatest, f), kLatest));
  EXPECT_EQ(state.KeyDecide, 144);
  EXPECT_EQ(state.KeyCancel, 145);
  EXPECT_EQ(state.KeySub, 100);
  EXPECT_EQ(state.PadDecide, 1024);
}

TEST_F(SystemStateSaveTest, EveryCutBlockFailsWithTheOverrunFlag) {
  std::vector<uint8_t> block = WriteBlock(kLatest, Numbered(kLatest));
  // Tries every shorter length from 0 up, so the block ends once at each possible place, between
  // items as well as inside counts, numbers and texts.
  for (size_t size = 0; size < block.size(); ++size) {
    Game_SystemState state;
    std::vector<uint8_t> cut(block.begin(), block.begin() + static_cast<ptrdiff_t>(size));
    EXPECT_FALSE(Load(state, cut, kLatest)) << size;
    EXPECT_EQ(SaveStream.overrun, 1) << size;
  }
}

TEST_F(SystemStateSaveTest, BlockCutInsideTheFontNamesKeepsEverythingReadBefore) {
  Fields f = Numbered(kLatest);
  std::vector<uint8_t> block = WriteBlock(kLatest, f);
  // Takes away the end of the sixth font name, "s6" and its zero, so the read fails inside the
  // very last text.
  block.erase(block.end() - 3, block.end());
  Game_SystemState state;
  EXPECT_FALSE(Load(state, block, kLatest));
  EXPECT_EQ(SaveStream.overrun, 1);
  EXPECT_EQ(state.SpareText3, f.texts["SpareText3"]);
  EXPECT_EQ(state.ChoiceSpacingY, f.numbers["ChoiceSpacingY"]);
  // List entries are stored as they are read, so the first name is already in the record when the
  // sixth fails.
  EXPECT_EQ(state.FontSlotNames[0], "FontSlotNames1");
}

// The block's contents stay as Numbered made them and one stored count or length is replaced. Each
// list may end with at most the six entries that are really there. A count of 0x40000000 times 4
// bytes would wrap to 0 in 32 bits, and a length of 0x7FFFFFF0 added to the position would
// overflow.
TEST_F(SystemStateSaveTest, DamagedCountsAndLengthsNeverSizeAnythingFromTheFile) {
  struct Row {
    const char* what;
    bool count;
    const char* name;
    int32_t stored;
  } rows[] = {
      {"huge party", true, "PartyGraphics", 0x7FFFFFFF},
      {"huge overrides", true, "PartyOverrides", 0x40000000},
      {"huge font list", true, "FontSlotNames", 1000},
      {"negative long text", false, "SpareText3", -2},
      {"long text past the end", false, "SpareText3", 0x7FFFFFF0},
  };
  for (const Row& row : rows) {
    Fields f = Numbered(kLatest);
    (row.count ? f.stored_counts : f.stored_lengths)[row.name] = row.stored;
    Game_SystemState state;
    EXPECT_FALSE(Load(state, WriteBlock(kLatest, f), kLatest)) << row.what;
    EXPECT_EQ(SaveStream.overrun, 1) << row.what;
    EXPECT_LE(state.PartyGraphics.size(), 6u) << row.what;
    EXPECT_LE(state.PartyOverrides.size(), 6u) << row.what;
    EXPECT_LE(state.FontSlotNames.size(), 6u) << row.what;
  }
}

TEST_F(SystemStateSaveTest, NegativeCountReadsNoEntriesAndLeavesTheListAlone) {
  Fields f = Numbered(kLatest);
  // With no entries written, the bytes right after the count belong to ChoiceSkinBlend, so its
  // value below shows that the reader took none for the list.
  f.int_lists["PartyOverrides"] = {};
  f.stored_counts["PartyOverrides"] = -4;
  Game_SystemState state;
  ASSERT_TRUE(Load(state, WriteBlock(kLatest, f), kLatest));
  EXPECT_EQ(state.PartyOverrides, std::vector<int32_t>(5, -1));
  EXPECT_EQ(state.ChoiceSkinBlend, f.numbers["ChoiceSkinBlend"]);

  // A shorter list than the record holds overwrites only its own entries.
  f.stored_counts.clear();
  // With the false count cleared, the writer stores the real count of 2.
  f.int_lists["PartyOverrides"] = {7, 8};
  ASSERT_TRUE(Load(state, WriteBlock(kLatest, f), kLatest));
  EXPECT_EQ(state.PartyOverrides, (std::vector<int32_t>{7, 8, -1, -1, -1}));
}

TEST_F(SystemStateSaveTest, OverlongShortTextIsCutAtACharacterBoundary) {
  Game_SystemState state;
  // The single leading byte shifts the three-byte characters, so that a cut at the plain byte
  // limit would fall inside one of them.
  state.SystemStringB = "a";
  for (int i = 0; i < 13334; ++i) state.SystemStringB += "あ";  // 40,003 bytes
  std::vector<uint8_t> bytes = Save(state);
  Game_SystemState read;
  ASSERT_TRUE(Load(read, bytes, kLatest));
  // The stored two-byte length counts the closing zero and can reach 32767. 1 + 3 x 10921 = 32764
  // bytes fit; one more character would make 32767, or 32768 with its zero.
  EXPECT_EQ(read.SystemStringB.size(), 32764u);
  EXPECT_EQ(read.SystemStringB, state.SystemStringB.substr(0, 32764));
  // The font names come after the shortened text, so they show that the stored length and the
  // bytes written agree.
  EXPECT_EQ(read.FontSlotNames, state.FontSlotNames);
}

}  // namespace
