// One stored common-event record, section by section, and its start condition.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogue/localize.h"
#include "data/game_data_file_stream.h"
#include "interpreter/common_events.h"
#include "platform/testing.h"
#include "support/common_event_writer.h"

namespace {

using testsupport::Command;
using testsupport::DataFileBody;
using testsupport::StoredCommonEvent;

// The data stream and the list of message boxes are shared by the whole process. Boxes are emptied
// before and after each test so that counts concern that test alone, and the stream is released at
// the end.
class CommonEventRecordTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::testing::TakeMessageBoxes(); }
  void TearDown() override {
    DataFileStream.Release();
    platform::testing::TakeMessageBoxes();
  }

  // Reads the record (followed by a stray byte) and tells how many bytes it took.
  bool Read(const StoredCommonEvent& stored, Game_CommonEvent& record, int32_t* consumed = nullptr) {
    DataFileBody body;
    testsupport::WriteCommonEvent(body, stored);
    // Measured before the stray byte is added, so it is exactly what a correct read takes.
    stored_bytes_ = static_cast<int32_t>(body.size());
    // With a byte left over, reading one too many moves the position past stored_bytes_ and is
    // noticed, instead of just meeting the end of the data.
    body.Byte(0xEE);
    DataFileStream.LoadBytes(body.bytes());
    DataFileStream.SetUtf8Flag(1);
    const bool ok = record.Read();
    // Taken whether or not the read succeeded, so the position is also available for a failed
    // record.
    if (consumed != nullptr) *consumed = DataFileStream.Position();
    return ok;
  }

  // Length of the last record written by Read(), without the stray byte.
  int32_t stored_bytes_ = 0;
};

// Every field away from its default.
StoredCommonEvent FullRecord() {
  StoredCommonEvent r;
  r.number = 77;
  // Two values in one byte: the high four bits hold the comparison, here 1, and the low four bits
  // the kind of start.
  r.start_byte = 0x12;
  r.condition_variable = 2000005;
  r.condition_value = -3;
  r.authoring_bytes = {4, 5};
  r.name = "名前";
  // The second command has code 0 and ends the list.
  r.commands = {Command({101}, 0, {"text"}), Command({0})};
  r.byte_list = {9, 8};
  r.text1 = "one";
  r.texts = {"t0", "t1", "t2"};
  r.codes = {1, 2, 3, 4};
  r.text_lists = {{"a", "b"}, {}};
  r.number_lists = {{1, 2, 3}};
  r.numbers = {6, 7};
  r.authoring_number = 42;
  r.slot_texts[0] = "slot 0";
  r.slot_texts[99] = "slot 99";
  r.text2 = "two";
  r.text3 = "three";
  r.return_slot = 4;
  return r;
}

TEST_F(CommonEventRecordTest, EachSectionEndingKeepsTheLaterFieldsAtTheirDefaults) {
  for (int sections = 1; sections <= 5; ++sections) {
    SCOPED_TRACE(sections);
    StoredCommonEvent stored = FullRecord();
    // The writer stops after this many sections, so the loop covers records from the shortest form
    // to the full one.
    stored.sections = sections;
    Game_CommonEvent record;
    int32_t consumed = 0;
    ASSERT_TRUE(Read(stored, record, &consumed));
    // Catches a reader that tries a section that is not there, or stops before the last one.
    EXPECT_EQ(consumed, stored_bytes_);
    EXPECT_TRUE(platform::testing::TakeMessageBoxes().empty());

    EXPECT_EQ(record.Number, 77);  // the loaders replace it by the index
    EXPECT_EQ(record.StartByte, 0x12);
    EXPECT_EQ(record.ConditionVariable, 2000005);
    EXPECT_EQ(record.ConditionValue, -3);
    EXPECT_EQ(record.AuthoringBytes, (std::array<uint8_t, 2>{4, 5}));
    EXPECT_EQ(record.Name, "名前");
    ASSERT_EQ(record.Commands.size(), 2u);
    EXPECT_EQ(record.Commands[0].Strings, std::vector<std::string>{"text"});
    EXPECT_EQ(record.Commands[1].Ints[0], Game_EventCommand::kEndCode);
    EXPECT_EQ(record.AuthoringByteList, (std::vector<uint8_t>{9, 8}));
    EXPECT_EQ(record.AuthoringText1, "one");

    // A fresh record supplies the expected values for lists whose default is not simply empty.
    const Game_CommonEvent defaults;
    const bool s2 = sections >= 2, s3 = sections >= 3, s4 = sections >= 4, s5 = sections >= 5;
    EXPECT_EQ(record.AuthoringTexts[2], s2 ? "t2" : "");
    using Bytes = std::vector<uint8_t>;
    using Ints = std::vector<int32_t>;
    using Texts = std::vector<std::string>;
    EXPECT_EQ(record.AuthoringCodes, (s2 ? Bytes{1, 2, 3, 4} : defaults.AuthoringCodes));
    EXPECT_EQ(record.AuthoringTextLists[0], (s2 ? Texts{"a", "b"} : Texts{}));
    EXPECT_EQ(record.AuthoringNumberLists[0], (s2 ? Ints{1, 2, 3} : Ints{}));
    // The list never falls below its default size of five, so the two stored numbers 6 and 7 are
    // followed by three zeros.
    EXPECT_EQ(record.AuthoringNumbers, (s2 ? Ints{6, 7, 0, 0, 0} : defaults.AuthoringNumbers));
    EXPECT_EQ(record.AuthoringNumber, s3 ? 42 : 0);
    EXPECT_EQ(record.SlotTexts[0], s3 ? "slot 0" : "");
    EXPECT_EQ(record.SlotTexts[99], s3 ? "slot 99" : "");
    EXPECT_EQ(record.AuthoringText2, s4 ? "two" : "");
    EXPECT_EQ(record.AuthoringText3, s5 ? "three" : "");
    EXPECT_EQ(record.ReturnSlot, s5 ? 4 : -1);
  }
}

TEST_F(CommonEventRecordTest, UnexpectedSectionBytesShowTheVersionMessageOnce) {
  struct Case {
    const char* what;
    int sections;     // stored
    int section;      // whose closing byte is unexpected (0 based)
    uint8_t byte;
    // An unexpected byte after section 1 does not end the record: section 2 is still read, and so
    // on to section 5, which is why ReturnSlot can be checked as 4.
    bool reads_on;    // section 2 follows
  };
  const Case cases[] = {
      {"section 1, then section 2", 5, 0, 0x85, true},
      {"section 2 ends", 2, 1, 0x85, false},
      {"section 3 ends", 3, 2, 0x8E, false},
      {"section 4 ends", 4, 3, 0xFF, false},
      {"section 5 ends on 0", 5, 4, 0x00, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StoredCommonEvent stored = FullRecord();
    stored.sections = c.sections;
    stored.section_bytes[static_cast<size_t>(c.section)] = c.byte;
    Game_CommonEvent record;
    int32_t consumed = 0;
    // An unexpected byte is reported but is not a failure. Closing section 5 on 0 counts as such a
    // byte, whereas 0 after one of the first four sections makes the read fail, as the next test
    // shows.
    ASSERT_TRUE(Read(stored, record, &consumed));
    EXPECT_EQ(consumed, stored_bytes_);
    const auto boxes = platform::testing::TakeMessageBoxes();
    // Must stop the test if no box was shown, since boxes[0] is read next.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, Localize("読み込み失敗"));
    EXPECT_EQ(boxes[0].text, Localize("コモンイベントファイルの読み込みに失敗しました。\r\n"
                                      "データのバージョンが違う可能性があります、最新ツールでロードしてください。"));
    if (c.reads_on) {
      EXPECT_EQ(record.ReturnSlot, 4);
    }
  }
}

TEST_F(CommonEventRecordTest, DamagedRecordsFailWithAnEndingCommandList) {
  struct Case {
    const char* what;
    StoredCommonEvent record;
  };
  std::vector<Case> cases;
  // Every case starts from a new full record and changes one thing, so a failure can be put down
  // to that change. The parameter is auto because each lambda has its own type.
  auto add = [&](const char* what, auto change) {
    StoredCommonEvent r = FullRecord();
    change(r);
    cases.push_back({what, r});
  };
  add("record start 0", [](StoredCommonEvent& r) { r.record_start = 0; });
  add("no commands", [](StoredCommonEvent& r) { r.commands.clear(); });
  for (int s = 0; s < 4; ++s) {
    add("section byte 0", [s](StoredCommonEvent& r) { r.section_bytes[static_cast<size_t>(s)] = 0; });
  }
  add("negative byte count", [](StoredCommonEvent& r) { r.byte_count = -1; });
  add("negative text count", [](StoredCommonEvent& r) { r.text_count = -5; });
  // The counts are written independently of the lists, so they can promise far more entries than
  // the bytes that follow; the read has to return false for these as for negative counts.
  add("huge code count", [](StoredCommonEvent& r) { r.code_count = 0x7FFFFFFF; });
  add("huge text list count", [](StoredCommonEvent& r) { r.text_list_count = 100000000; });
  add("negative number list count", [](StoredCommonEvent& r) { r.number_list_count = -1; });
  add("huge number count", [](StoredCommonEvent& r) { r.number_count = 1 << 30; });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Game_CommonEvent record;
    EXPECT_FALSE(Read(c.record, record));
    // back() on an empty vector is undefined, hence the assert. The end command has to be there
    // even when reading broke off early or no commands were stored, so that the list still has an
    // end to run to.
    ASSERT_FALSE(record.Commands.empty());
    EXPECT_EQ(record.Commands.back().Ints[0], Game_EventCommand::kEndCode);
  }

  // A file cut short fails too, wherever it ends.
  DataFileBody body;
  testsupport::WriteCommonEvent(body, FullRecord());
  // Steps of 7 sample cuts across all sections without trying each length. No stray byte is added
  // here, so the data really ends at the cut.
  for (size_t cut = 1; cut < body.size(); cut += 7) {
    SCOPED_TRACE(cut);
    DataFileStream.LoadBytes(std::vector<uint8_t>(body.bytes().begin(), body.bytes().begin() + cut));
    Game_CommonEvent record;
    EXPECT_FALSE(record.Read());
  }
  platform::testing::TakeMessageBoxes();
}

TEST_F(CommonEventRecordTest, KeptListsHoldAtLeastTheirDefaultSizes) {
  StoredCommonEvent stored = FullRecord();
  stored.sections = 2;
  stored.texts.assign(12, "x");
  stored.text_lists.assign(11, {"y"});
  stored.number_lists = {{5}};
  stored.numbers.assign(7, 3);
  stored.byte_list = {1, 2, 3};
  Game_CommonEvent record;
  // The five lists go back to their defaults first; the byte list only grows.
  record.AuthoringTexts.assign(30, "old");
  record.AuthoringNumberLists.assign(20, {9});
  record.AuthoringByteList = {7, 7, 7, 7, 7};
  ASSERT_TRUE(Read(stored, record));
  EXPECT_EQ(record.AuthoringTexts, std::vector<std::string>(12, "x"));
  EXPECT_EQ(record.AuthoringTextLists.size(), 11u);
  ASSERT_EQ(record.AuthoringNumberLists.size(), 10u);
  EXPECT_EQ(record.AuthoringNumberLists[0], std::vector<int32_t>{5});
  EXPECT_TRUE(record.AuthoringNumberLists[1].empty());
  EXPECT_EQ(record.AuthoringNumbers, std::vector<int32_t>(7, 3));
  EXPECT_EQ(record.AuthoringCodes, (std::vector<uint8_t>{1, 2, 3, 4}));
  // The three stored bytes overwrite the first three, and the old 7, 7 behind them stay.
  EXPECT_EQ(record.AuthoringByteList, (std::vector<uint8_t>{1, 2, 3, 7, 7}));

  // Three stored texts keep eleven; no stored byte means no text 1.
  stored.texts = {"a", "b", "c"};
  stored.byte_list.clear();
  Game_CommonEvent fresh;
  ASSERT_TRUE(Read(stored, fresh));
  // Eleven is the default size, so three stored texts are followed by eight empty ones.
  EXPECT_EQ(fresh.AuthoringTexts, (std::vector<std::string>{"a", "b", "c", "", "", "", "", "", "", "", ""}));
  EXPECT_EQ(fresh.AuthoringByteList, std::vector<uint8_t>{0});
  EXPECT_EQ(fresh.AuthoringText1, "");
}

TEST_F(CommonEventRecordTest, StartConditionComparesByTheHighNibble) {
  // Variables read 0 in these tests; the condition value varies instead.
  struct Case {
    // The comparison number, equal to the row's index, so the table can be indexed by it directly.
    int comparison;
    bool below, equal, above;  // v = 0 against c = -1, 0, 1
  };
  const Case cases[] = {
      {0, true, false, false}, {1, true, true, false}, {2, false, true, false}, {3, false, true, true},
      {4, false, false, true}, {5, true, false, true}, {6, false, true, false},
  };
  Game_CommonEvent record;
  for (int comparison = 0; comparison < 16; ++comparison) {
    SCOPED_TRACE(comparison);
    // The comparison goes into the high four bits and the kind of start into the low four, so
    // comparison 3 adds 0x30 to the start value.
    record.StartByte = static_cast<uint8_t>(comparison << 4 | Game_CommonEvent::kStartAuto);
    // The table has rows for 0 to 6. The other nine values that fit in four bits hold for no
    // condition value, and the check also keeps the index inside the array.
    const Case expected = comparison < 7 ? cases[comparison] : Case{comparison, false, false, false};
    record.ConditionValue = -1;
    EXPECT_EQ(record.StartConditionHolds(), expected.below);
    record.ConditionValue = 0;
    EXPECT_EQ(record.StartConditionHolds(), expected.equal);
    record.ConditionValue = 1;
    EXPECT_EQ(record.StartConditionHolds(), expected.above);
  }
}

TEST_F(CommonEventRecordTest, OwnSelfVariablesNameThisCommonEventsSlots) {
  Game_CommonEvent record;
  record.Number = 12;
  // 1600005 is slot 5 of the event's own variables; with number 12 it becomes 15000000 + 12 * 100
  // + 5 = 15001205. For 1699999 only the last two digits count as the slot, 99. The ids just
  // outside 1600000 to 1699999 come back unchanged.
  const std::pair<int32_t, int32_t> cases[] = {
      {1600005, 15001205}, {1699999, 15001299}, {1599999, 1599999}, {1700000, 1700000}, {2000000, 2000000}};
  for (const auto& [id, resolved] : cases) {
    record.ConditionVariable = id;
    EXPECT_EQ(record.ConditionVariableId(), resolved) << id;
  }
}

}  // namespace
