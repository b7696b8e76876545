// The expansion of written message codes, against a live variable store, three small
// databases and the report log. Expected escape sequences are written out as bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/error_report.h"
#include "base/event_location.h"
#include "base/start_up_values.h"
#include "base/test_play_mode.h"
#include "data/database.h"
#include "data/database_builders.h"
#include "data/japanese_messages.h"
#include "interpreter/common_events.h"
#include "interpreter/game_event_interpreter.h"
#include "interpreter/game_variable_store.h"
#include "interpreter/main_interpreter.h"
#include "map/game_map.h"
#include "pictures/game_picture_list.h"
#include "state/game_screen.h"
#include "state/game_system_state.h"
#include "text/message_text_expand.h"
#include "text_bytes.h"

namespace {

using text_test::Bytes;

// Feeds written messages to MessageText_Expand and compares the result byte for byte, then takes
// the reports it left and compares those too. The values that codes look up come from globals (the
// variable store, the databases, the system state and the map), which SetUp rebuilds for each test
// and a test then fills. The options passed along choose the mode, the event whose own variables
// are read, and the treatment of the first line. Taking the reports empties the log, so a check
// covers just what was expanded since the last one.
constexpr int32_t kCurrentMap = 7;

// A game with 100 normal variables, 5 in spare set 9, four common events, the current
// map 7, and in each database a few types of an integer and a text field.
class MessageTextExpandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    database_test::ResetGlobalDatabases();
    for (int t = 0; t < 24; ++t) {
      // Type 14 holds the 100 normal variables, numbers 0 to 99, and type 23 (14 + 9) the 5 of
      // spare set 9. The other system types exist only to bring these two to their numbers.
      const int items = t == 14 ? 100 : t == 23 ? 5 : 0;
      database_test::AddType(SystemDatabase, {1000, 2000}, items);
    }
    // Types are numbered in the order they are added, so "Zero" and "One" put "Weapons" at number
    // 2, where the database tests look for it.
    database_test::AddType(UserDatabase, {1000, 2000}, 1, "Zero");
    database_test::AddType(UserDatabase, {1000, 2000}, 1, "One");
    database_test::AddType(UserDatabase, {1000, 2000}, 6, "Weapons");
    database_test::AddType(ChangeableDatabase, {1000, 2000}, 2, "Party");
    CommonEventTable.assign(4, Game_CommonEvent());
    SystemState = Game_SystemState();
    RenewMainInterpreter(MainInterpreter);
    Screen = Game_Screen();
    Map = Game_Map();
    Map.CurrentMapNumber = kCurrentMap;
    PictureList.Clear(false);
    // The \m cases depend on this width: 640 is the largest value that code keeps.
    ScreenWidth = 640;
    saved_test_play_ = TestPlayMode;
    TestPlayMode = 0;
    VariableStore = Game_VariableStore();
    TakeReportedErrorsForTest();
  }
  void TearDown() override {
    TestPlayMode = saved_test_play_;
    database_test::ResetGlobalDatabases();
    CommonEventTable.assign(1, Game_CommonEvent());
    SystemState = Game_SystemState();
    RenewMainInterpreter(MainInterpreter);
    Map = Game_Map();
    VariableStore = Game_VariableStore();
    TakeReportedErrorsForTest();
  }

  static std::string Expand(const std::string& text, const MessageTextOptions& options = {}) {
    return MessageText_Expand(text, options);
  }
  static MessageTextOptions ValuesOnly() {
    MessageTextOptions options;
    options.valuesOnly = true;
    return options;
  }
  static std::vector<ReportedError> Reports() { return TakeReportedErrorsForTest(); }
  // The ASSERT on the count keeps the loop inside both lists. It leaves only this helper, so the
  // calling test goes on after a failure.
  static void ExpectReports(const std::vector<ReportedError>& want) {
    const std::vector<ReportedError> got = Reports();
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].first, want[i].first);
      EXPECT_EQ(got[i].second, want[i].second);
      EXPECT_EQ(got[i].third, want[i].third);
    }
  }
  // Worked out when the expectation is built, after the expansion, so a test must not change the
  // running event in between.
  static std::string Where() { return FormatEventLocation(); }

  JapaneseMessages japanese_;
  int32_t saved_test_play_ = 0;
};

// ---- Display codes ---------------------------------------------------------------

struct DisplayCase {
  const char* written;
  std::string bytes;
  const char* report;  // first line of the one report expected, or none
};

// Numbers outside a code's range are mostly drawn to its limit: \m[641] gives the bytes of
// \m[640], \sp[-5] those of \sp[0] and \cE[-7] those of \cE[-1]. \font differs, since 7 is
// reported as out of range and yet written as 7, five above the byte for 2.
TEST_F(MessageTextExpandTest, DisplayCodesBecomeTheirSequencesInRangeAndClamped) {
  const DisplayCase cases[] = {
      {"\\c[300]", Bytes("01 06 02 0E 12 3A 01"), nullptr},
      {"\\c[-4]", Bytes("01 06 02 0E 0E 0E 01"), nullptr},
      {"\\c[12345]", Bytes("01 06 02 10 2A 1D 01"), "エラー：\\cの[]内は9999以下までしか受け付けません"},
      {"\\sp[0]", Bytes("01 06 0C 1D 4D 4D 01"), nullptr},
      {"\\sp[-5]", Bytes("01 06 0C 1D 4D 4D 01"), nullptr},
      {"\\sp[70000]", Bytes("01 06 0C 1C 37 2E 01"), nullptr},
      {"\\f[0]", Bytes("01 05 03 0E 10 01"), nullptr},
      {"\\f[5000]", Bytes("01 05 03 1D 35 01"), nullptr},
      {"\\m[0]", Bytes("01 05 04 0E 0F 01"), nullptr},
      {"\\m[640]", Bytes("01 05 04 18 0E 01"), nullptr},
      {"\\m[641]", Bytes("01 05 04 18 0E 01"), nullptr},
      {"\\space[0]", Bytes("01 04 12 1D 36"), nullptr},
      {"\\space[-5000]", Bytes("01 04 12 0E 0E"), nullptr},
      {"\\-[-100]", Bytes("01 03 07 14"), nullptr},
      {"\\-[150]", Bytes("01 03 07 DC"), nullptr},  // reported in test play only
      {"\\font[2]", Bytes("01 04 11 10 01"), nullptr},
      {"\\font[7]", Bytes("01 04 11 15 01"), "エラー：\\fontの[ ]内の値が0～3の範囲を超えています"},
      {"\\font[-20]", Bytes("01 04 11 0E 01"), "エラー：\\fontの[ ]内の値が0～3の範囲を超えています"},
      {"\\font[300]", Bytes("01 04 11 FF 01"), "エラー：\\fontの[ ]内の値が0～3の範囲を超えています"},
      {"\\i[12000]", Bytes("01 05 16 10 2A 1D"), nullptr},
      {"\\iS[-3]", Bytes("01 05 1F 0E 0E 0E"), nullptr},
      {"\\mx[-20]", Bytes("01 05 18 5B 42 01"), nullptr},
      {"\\my[9000]", Bytes("01 05 19 AA 1E 01"), nullptr},
      {"\\ax[-9000]", Bytes("01 05 1D 0E 0E 01"), nullptr},
      {"\\ay[0]", Bytes("01 05 1E 5C 16 01"), nullptr},
      {"\\bx[1]", Bytes("01 05 26 5C 17 01"), nullptr},
      {"\\f+[-1]", Bytes("01 05 27 5C 15 01"), nullptr},
      {"\\cE[-1]", Bytes("01 05 21 0E 0E 0E"), nullptr},
      {"\\cE[-7]", Bytes("01 05 21 0E 0E 0E"), nullptr},
      {"\\cS[10000]", Bytes("01 05 24 10 2A 1E"), nullptr},
      {"\\wE[9]", Bytes("01 05 23 0E 13 01"), nullptr},
      {"\\isize[1000]", Bytes("01 05 25 0E 1D 35"), nullptr},
      {"\\c[ +12]", Bytes("01 06 02 0E 0E 1A 01"), nullptr},
  };
  for (const DisplayCase& c : cases) {
    SCOPED_TRACE(c.written);
    // The letters on both sides show that the code takes its own characters and nothing next to
    // them.
    EXPECT_EQ(Expand(std::string("a") + c.written + "b"), "a" + c.bytes + "b");
    // Taken in each round, so that a report counts for the case that caused it.
    const std::vector<ReportedError> reports = Reports();
    ASSERT_EQ(reports.size(), c.report ? 1u : 0u);
    if (c.report) {
      EXPECT_EQ(reports[0].first, c.report);
    }
  }
}

TEST_F(MessageTextExpandTest, RangeReportsCarryTheirValueAndLocation) {
  Expand("\\c[12345]");
  ExpectReports({{"エラー：\\cの[]内は9999以下までしか受け付けません", "指定色 > 12345", Where()}});
  Expand("\\font[7]");
  // Unlike the colour report, this one carries neither value nor location.
  ExpectReports({{"エラー：\\fontの[ ]内の値が0～3の範囲を超えています", "", ""}});

  // The \- range is reported only in test play; the bytes are the same as without it. The limit
  // -100 itself is in range and gives no report.
  TestPlayMode = 1;
  EXPECT_EQ(Expand("\\-[150]"), Bytes("01 03 07 DC"));
  ExpectReports({{"エラー：\\-の数値が-100～100の範囲を超えています", "150", Where()}});
  Expand("\\-[-100]");
  EXPECT_TRUE(Reports().empty());
}

TEST_F(MessageTextExpandTest, CodesWithoutANumberReplaceOnlyTheirOwnCharacters) {
  const std::pair<const char*, std::string> cases[] = {
      {"\\E", Bytes("01 02 05")},     {"\\N", Bytes("01 02 06")},     {"\\<", Bytes("01 02 0B")},
      {"\\>", Bytes("01 02 20")},     {"\\.", Bytes("01 02 0E")},     {"\\!", Bytes("01 02 0F")},
      {"\\^", Bytes("01 02 10")},     {"\\A+", Bytes("01 02 1A")},    {"\\A-", Bytes("01 02 1B")},
      {"\\sh+", Bytes("01 02 28")},   {"\\sh-", Bytes("01 02 29")},   {"<L>", Bytes("01 02 13")},
      {"<C>", Bytes("01 02 14")},     {"<R>", Bytes("01 02 15")},     {"\\\\", Bytes("01 02 01")},
      // The renderer reads the argument of these three as text, "]" included.
      {"\\r[漢,かん]", Bytes("01 02 09") + "漢,かん]"},
      {"\\img[a.png]", Bytes("01 02 17") + "a.png]"},
      {"\\imgS[b.png]", Bytes("01 02 22") + "b.png]"},
      // A backslash before a character that begins no code stands for itself.
      {"\\z", Bytes("01 02 01") + "z"},
      {"\\漢", Bytes("01 02 01") + "漢"},
      // One that begins codes but completes none stays as written.
      {"\\cx", "\\cx"},
      {"\\v0[1]", "\\v0[1]"},
      {"\\Ax", "\\Ax"},
      {"<X>", "<X>"},
      // Carriage returns go.
      {"\r\n", "\n"},
  };
  for (const auto& [written, bytes] : cases) {
    SCOPED_TRACE(written);
    // The outer brackets belong to no code and must come through unchanged, even next to a code
    // that takes brackets itself.
    EXPECT_EQ(Expand(std::string("[") + written + "]"), "[" + bytes + "]");
  }
  // A backslash at the very end is treated like one before a character that begins no code.
  EXPECT_EQ(Expand("end\\"), "end" + Bytes("01 02 01"));
  // With nothing after the "[" the code stays as written and unreported, whereas "\v[3 hi" below
  // is replaced and reported.
  EXPECT_EQ(Expand("\\v["), "\\v[");
  EXPECT_TRUE(Reports().empty());
}

TEST_F(MessageTextExpandTest, SequencesAlreadyInTheTextAreLeftWhole) {
  // A stored colour code whose digit bytes read like "\c[": the scan steps over it.
  const std::string stored = Bytes("01 06 02") + "\\c[" + Bytes("01");
  // The carriage return after the sequence is still removed, so the scan goes on behind it. The
  // text has no "]", so taking the inner "\c[" for a code would also change the bytes.
  EXPECT_EQ(Expand(stored + "\r"), stored);
}

// "\<C>" is both "\<" and "<C>": both take effect and the centring sequence stays
// whole, where replacing two characters for "\<" would cut it.
TEST_F(MessageTextExpandTest, AnOverlappingAlignmentCodeKeepsItsSequenceWhole) {
  EXPECT_EQ(Expand("\\<C>x"), Bytes("01 02 0B 01 02 14") + "x");
}

// ---- Missing "]" -----------------------------------------------------------------

TEST_F(MessageTextExpandTest, WithoutItsBracketACodeReplacesOnlyBackslashAndFirstLetter) {
  // Normal variable n is number 2000000 + n in the store, so this is what \v[3] reads.
  VariableStore.SetInt(2000003, 9);
  struct Case {
    const char* written;
    std::string expanded;
    const char* report;
  };
  const Case cases[] = {
      {"\\c[5 hi", Bytes("01 06 02 0E 0E 13 01") + "[5 hi", "エラー：\\cの「]」が見つかりません"},
      {"\\v[3 hi", "9[3 hi", "エラー：\\v[の「]」が見つかりません"},
      {"\\v9[3", "09[3", "エラー：\\v?の「]」が見つかりません"},
      {"\\sys[8", std::to_string(SystemState.SystemFontSize) + "ys[8", "エラー：\\sysの「]」が見つかりません"},
      {"\\pic[2", "<<NotFound>>ic[2", "エラー：\\pic[の「]」が見つかりません"},
      {"\\sp[5", Bytes("01 06 0C 0E 0E 13 01") + "p[5", "エラー：\\spの「]」が見つかりません"},
      {"\\isize[5", Bytes("01 05 25 0E 0E 13") + "size[5", "エラー：\\isize[の「]」が見つかりません"},
      {"\\iS[5", Bytes("01 05 1F 0E 0E 13") + "S[5", "エラー：\\iの「]」が見つかりません"},
      {"\\udb[2:1", "\\udb[2:1", "エラー：\\?dbの「]」が見つかりません"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written);
    EXPECT_EQ(Expand(c.written), c.expanded);
    // In these reports the location is the second line, not the third as in the range reports.
    ExpectReports({{c.report, Where(), ""}});
  }
}

// ---- Value codes -----------------------------------------------------------------

TEST_F(MessageTextExpandTest, InnerCodesAreReplacedBeforeTheCodeAroundThemReadsItsNumber) {
  VariableStore.SetInt(2000005, 7);
  VariableStore.SetInt(2000007, 42);
  VariableStore.SetInt(2000001, 3);
  // The inner \v[5] gives 7, and \v[7] then gives 42.
  EXPECT_EQ(Expand("\\v[\\v[5]]"), "42");
  EXPECT_EQ(Expand("\\c[\\v[1]]"), Bytes("01 06 02 0E 0E 11 01"));
  // An escaped backslash ends before "v[1]", which stays text.
  EXPECT_EQ(Expand("\\\\v[1]"), Bytes("01 02 01") + "v[1]");
  // In this mode the pair of backslashes stays as two characters, but it still keeps "v[1]" from
  // being read as a code.
  EXPECT_EQ(Expand("\\\\v[1]", ValuesOnly()), "\\\\v[1]");
}

TEST_F(MessageTextExpandTest, ValueCodesReadTheirVariables) {
  VariableStore.SetInt(2000002, -8);
  VariableStore.SetInt(2900002, 33);
  VariableStore.SetString(3000004, "four");
  SystemState.SystemFontSize = 30;
  // Spare set 9 starts at 2900000 and the string variables at 3000000. String 9 was never set and
  // expands to nothing.
  EXPECT_EQ(Expand("\\v[2]/\\v9[2]/\\s[4]/\\s[9]"), "-8/33/four/");
  EXPECT_EQ(Expand("\\sys[8]"), "30");
  // The expected text is read from the store, so the test does not depend on what that system
  // string holds. The angle brackets make an empty value visible.
  EXPECT_EQ(Expand("<\\sysS[3]>"), "<" + VariableStore.GetString(9900003) + ">");
  // SetUp cleared the picture list, so there is no picture 3; the placeholder text appears without
  // a report.
  EXPECT_EQ(Expand("\\pic[3]"), "<<NotFound>>");
  EXPECT_TRUE(Reports().empty());
}

TEST_F(MessageTextExpandTest, SelfCodesReadTheRunningEventsOwnVariables) {
  VariableStore.MapContext = 3;
  // Slot s of event e is 1000000 + 10 * e + s, here 1000000 + 50 + 2. MapContext chooses the map,
  // so the same number holds 11 on map 3 and 22 on the current map.
  VariableStore.SetInt(1000052, 11);  // map 3, event 5, slot 2
  VariableStore.MapContext = kCurrentMap;
  VariableStore.SetInt(1000052, 22);
  MessageTextOptions on_map_3;
  on_map_3.mapEventId = 5;
  on_map_3.mapNumber = 3;
  EXPECT_EQ(Expand("\\self[2]", on_map_3), "11");
  // mapNumber is left at its default, which stands for the current map.
  MessageTextOptions on_current_map;
  on_current_map.mapEventId = 5;
  EXPECT_EQ(Expand("\\self[2]", on_current_map), "22");

  // A common event reads what its own script reads for the same self variable.
  Game_EventInterpreter common;
  common.MapEventId = -1;
  common.CommonEventId = 2;
  common.MapNumber = kCurrentMap;
  // The expected value comes from the interpreter's own read, so the message and the script cannot
  // drift apart unnoticed.
  EXPECT_EQ(Expand("\\self[2]", common.TextOptions()), std::to_string(common.GetInt(1100002)));
  // The same common event with map event 5 set reads that event's slot 2 instead.
  Game_EventInterpreter called_from_event_5 = common;
  called_from_event_5.MapEventId = 5;
  EXPECT_EQ(Expand("\\self[2]", called_from_event_5.TextOptions()), "22");

  // Slot s of common event c is 15000000 + 100 * c + s, so event 2 has slot 3 at 15000203. Slot 7
  // holds a string, while 3 and 20 hold numbers.
  VariableStore.SetInt(15000203, 5);
  VariableStore.SetString(15000207, "seven");
  VariableStore.SetInt(15000220, 20);
  EXPECT_EQ(Expand("\\cself[3] \\cself[7] \\cself[20]", common.TextOptions()), "5 seven 20");
  EXPECT_TRUE(Reports().empty());
}

TEST_F(MessageTextExpandTest, ValuesOnlyModeReplacesOnlyTheValueCodes) {
  VariableStore.SetInt(2000003, 12);
  const std::string text = "a\r\n<C>\\c[2]\\v[3]\\E\\z\\pic[1]";
  // Only \v[3] changes. The carriage return, the display codes and even \pic, which looks
  // something up, stay as written.
  EXPECT_EQ(Expand(text, ValuesOnly()), "a\r\n<C>\\c[2]12\\E\\z\\pic[1]");
  EXPECT_TRUE(Reports().empty());
}

// ---- Database codes --------------------------------------------------------------

TEST_F(MessageTextExpandTest, DatabaseCodesTakeOneTwoOrThreeNumbers) {
  UserDatabase.SetInt(2, 5, 0, 77);
  UserDatabase.SetString(2, 5, 1, "Sword");
  ChangeableDatabase.SetString(0, 1, 1, "Ann");
  SystemDatabase.SetInt(14, 0, 0, 6);
  // One number gives the type's name, two the name of a data entry, and three the value of a
  // field: field 0 is the integer and field 1 the text.
  EXPECT_EQ(Expand("\\udb[2]|\\udb[2:5]|\\udb[2:5:1]|\\udb[2:5:0]"), "Weapons|d5|Sword|77");
  EXPECT_EQ(Expand("\\cdb[0:1:1] \\sdb[14:0:0]"), "Ann 6");
  // Colons after the code's "]" are text.
  EXPECT_EQ(Expand("\\udb[2] costs: 5"), "Weapons costs: 5");
  EXPECT_TRUE(Reports().empty());
}

TEST_F(MessageTextExpandTest, DatabaseTextsGetOneMorePassAndNoMore) {
  VariableStore.SetInt(2000001, 4);
  VariableStore.SetString(3000001, "\\v[1]");
  UserDatabase.SetString(2, 1, 1, "\\v[1]");
  UserDatabase.SetString(2, 2, 1, "\\udb[2:1:1]");
  // A string variable's codes stay as written...
  EXPECT_EQ(Expand("\\s[1]"), "\\v[1]");
  // ...unless a database text of the same message asked for a second pass.
  EXPECT_EQ(Expand("\\udb[2:1:1] \\s[1]"), "4 4");
  EXPECT_EQ(Expand("\\udb[2:2:1]"), "\\v[1]");
  // A data name asks for it too; a type name does not.
  UserDatabase.definitions[2].data_names[3] = "\\v[1]";
  UserDatabase.definitions[2].type_name = "\\v[1]";
  EXPECT_EQ(Expand("\\udb[2:3]"), "4");
  EXPECT_EQ(Expand("\\udb[2]"), "\\v[1]");
  EXPECT_TRUE(Reports().empty());
}

// ---- First line ------------------------------------------------------------------

TEST_F(MessageTextExpandTest, AFirstLineOfANumberIsTakenOff) {
  MessageTextOptions message;
  message.firstLine = true;
  EXPECT_EQ(Expand("@5\nHi", message), "Hi");
  EXPECT_EQ(Expand("@-5\r\nHi", message), "Hi");
  // Kanji digits count as a number too. Nine of them pass silently, while the ten further down are
  // reported.
  EXPECT_EQ(Expand("@一二三四五六七八九\nHi", message), "Hi");
  EXPECT_TRUE(Reports().empty());
  // Without the firstLine option the same line is ordinary text.
  EXPECT_EQ(Expand("@5\nHi"), "@5\nHi");

  // A line that is too long is reported but still taken off.
  EXPECT_EQ(Expand("@12345678901\nHi", message), "Hi");
  ExpectReports({{"＠後に数字だけでなく、文字が入っている可能性があります", "", ""}});
  EXPECT_EQ(Expand("@一二三四五六七八九十\nHi", message), "Hi");
  EXPECT_EQ(Reports().size(), 1u);

  // Without a line feed nothing is left of the text, but it is still wrapped.
  message.wrap = true;
  // The prefix is expanded along with the text, so its colour code becomes a sequence. It goes in
  // after the first line is removed, as "@5" is still recognised at the start.
  message.prefix = "\\c[1]<";
  message.suffix = ">";
  EXPECT_EQ(Expand("@5", message), Bytes("01 06 02 0E 0E 0F 01") + "<>");
  EXPECT_EQ(Expand("@5\nHi\r", message), Bytes("01 06 02 0E 0E 0F 01") + "<Hi>");
}

// ---- Numbers past int32 ----------------------------------------------------------

TEST_F(MessageTextExpandTest, HugeNumbersSaturateAndNeverReachAnotherVariable) {
  // Variable 99 is the last one that exists. Were a huge number cut down to the last valid one,
  // the next line would give 5 instead of 0.
  VariableStore.SetInt(2000000 + 99, 5);
  EXPECT_EQ(Expand("\\v[99999999999]"), "0");
  // The number is cut to the code's own limit, so these are the same value bytes as for \my[9000]
  // above.
  EXPECT_EQ(Expand("\\mx[2147483647]"), Bytes("01 05 18 AA 1E 01"));
  EXPECT_EQ(Expand("\\mx[-99999999999]"), Bytes("01 05 18 0E 0E 01"));
  EXPECT_EQ(Expand("\\udb[2147483647:1:1]"), "0");
  EXPECT_EQ(Expand("\\cself[99999999999]"), "0");
  EXPECT_TRUE(Reports().empty());
}

}  // namespace
