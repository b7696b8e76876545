/*
 * Builds the town's common events as lists of numbered commands, along with the goods type of the
 * changeable database, its names and its CSV text. Helpers pack operands and flags into commands,
 * and each event function puts them in running order with the indent that marks their branch or
 * loop. The events work together through normal variables and one string variable: the chronicle
 * sets the clock's hour and reports through the log event, and the clock runs only while its
 * switch variable equals 1. The goods type starts with zero prices and stocks, which the chronicle
 * loads from the CSV when it runs.
 */
#include "support/demo_story_events.h"

#include <string>

#include "support/demo_town_writer.h"

namespace testsupport {

namespace {

constexpr int32_t Var(int n) { return 2000000 + n; }
// This common event's self variables (numbers 0..4, strings 5..9).
constexpr int32_t Self(int n) { return 1600000 + n; }

// Variable operation flags: literal left and right operands, then the assignment
// (bits 8-11) and the calculation (bits 12-15).
constexpr int32_t kLiterals = 0x0C;
// Leaves the left operand to be read as a variable, so the operation uses that variable's content
// and not its id.
constexpr int32_t kRightLiteral = 0x08;
enum Assign : int32_t { kSet = 0, kAdd = 1, kSub = 2, kMul = 3, kDiv = 4, kMod = 5, kAtLeast = 6, kAtMost = 7,
                        kAbs = 8, kAngle = 9, kSine = 10, kCosine = 11 };
// The calculation joins the two operands first, then the assignment applies the result to the
// target: 17 kModulo 5 gives 2, which kSet stores. With kPlus and a right side of 0 the left
// operand passes unchanged.
enum Calc : int32_t { kPlus = 0, kTimes = 2, kModulo = 4, kAnd = 5, kRandom = 6 };
// Adding a literal, Flags(kAdd, kPlus, kLiterals), gives 0x10C; a literal random range stored with
// kSet gives 0x600C.
constexpr int32_t Flags(int32_t assign, int32_t calc, int32_t literals) { return assign << 8 | calc << 12 | literals; }

StoredCommand Op(int32_t target, int32_t left, int32_t right, int32_t flags, uint8_t indent) {
  return Command({121, target, left, right, flags}, indent);
}
// target (=, += ...) literal
StoredCommand Literal(int32_t target, int32_t assign, int32_t value, uint8_t indent) {
  return Op(target, value, 0, Flags(assign, kPlus, kLiterals), indent);
}

// Comparisons of the number condition, with the right side a literal.
constexpr int32_t kAtLeastLiteral = 0x11;
constexpr int32_t kEqualLiteral = 0x12;
constexpr int32_t kBelowLiteral = 0x14;
// Only opens the condition. The caller must follow it with a 401 branch at the same indent, the
// body one deeper, and a closing 499 at the same indent again.
StoredCommand If(int32_t variable, int32_t comparison, int32_t value, uint8_t indent) {
  return Command({111, 1, variable, value, comparison}, indent);
}

// Database command words: the operation (bits 4-7) on changeable database 0, or a
// read into a variable (bit 12).
constexpr int32_t kDatabaseAdd = 0x10;
constexpr int32_t kDatabaseRead = 0x1000;

// A call of the log common event with one written string argument.
constexpr int32_t kOneWrittenString = 0x10 | 0x1000;

// String operation words: literal source, append (1) and write file (6).
constexpr int32_t kAppendLiteral = 0x100;
constexpr int32_t kWriteFileLiteral = 0x600;

// Picture option words: a string picture shown, anchored at its centre; a delete.
constexpr int32_t kShowString = 0x20;
constexpr int32_t kCentre = 0x1000;
constexpr int32_t kDeleteRange = 0x01000002;

// Each call draws to the same picture number, so a new time takes the place of the old one.
StoredCommand ClockText(const std::string& text, uint8_t indent) {
  return Command({150, kShowString, kDemoClockPicture, 0, 0, 0, 0, 255, kDemoClockX, kDemoClockY, 100, 0}, indent,
                 {text});
}

StoredCommonEvent ClockEvent() {
  StoredCommonEvent e;
  e.number = kDemoClockEvent;
  e.name = "TownClock";
  e.start_byte = 0x22;  // parallel while the variable equals the value
  e.condition_variable = Var(kDemoClockOnVariable);
  e.condition_value = 1;
  const int32_t frames = Var(kDemoClockFramesVariable);
  const int32_t minutes = Var(kDemoClockMinutesVariable);
  const int32_t hours = Var(kDemoClockHoursVariable);
  // The doubled backslashes leave codes in the text, which the game replaces with the variables'
  // values when it shows the picture.
  const std::string time = "\\v[" + std::to_string(kDemoClockHoursVariable) + "]:";
  const std::string minute = "\\v[" + std::to_string(kDemoClockMinutesVariable) + "]";
  // Sixty frames make one minute, and everything after the count sits inside that branch, so the
  // picture is redrawn once a minute and not every frame. The text comes after the carries: at
  // 23:59 the sixtieth frame turns minutes and then hours to 0, and the picture reads "Time 0:00".
  e.commands = {
      Literal(frames, kAdd, 1, 0),
      If(frames, kAtLeastLiteral, 60, 0),
      Command({401, 1}, 0),
      Literal(frames, kSet, 0, 1),
      Literal(minutes, kAdd, 1, 1),
      If(minutes, kAtLeastLiteral, 60, 1),
      Command({401, 1}, 1),
      Literal(minutes, kSet, 0, 2),
      Literal(hours, kAdd, 1, 2),
      If(hours, kAtLeastLiteral, 24, 2),
      Command({401, 1}, 2),
      Literal(hours, kSet, 0, 3),
      Command({499}, 2),
      Command({499}, 1),
      // Minutes below ten get their leading zero.
      If(minutes, kBelowLiteral, 10, 1),
      Command({401, 1}, 1),
      ClockText("Time " + time + "0" + minute, 2),
      Command({420, 0}, 1),
      ClockText("Time " + time + minute, 2),
      Command({499}, 1),
      Command({499}, 0),
      Command({0}),
  };
  return e;
}

StoredCommonEvent NumberInputEvent() {
  constexpr int32_t kWaitDecideCancelFourWays = 0x80 | 0x30 | 1;
  constexpr int32_t kKey = Self(3);
  StoredCommonEvent e;
  e.number = kDemoNumberInputEvent;
  e.name = "NumberInput";
  // Self variable 0 is both the number being changed and the result. Nothing here sets it first,
  // so counting begins from the value it already holds; self variable 1 is the upper bound.
  e.return_slot = 0;
  // The picture is drawn again before each key wait, so it shows the current number. Key 8 adds
  // one and key 2 takes one off, both held within the bounds: at 0, key 2 gives -1, which is
  // raised back to 0. Key 10 leaves the loop with the number, and key 11 leaves it with -1, which
  // a caller can therefore tell from a chosen number. The picture is deleted after the loop, on
  // either way out.
  e.commands = {
      Command({170}, 0),
      Command({150, kShowString | kCentre, kDemoNumberPicture, 0, 0, 0, 0, 255, 320, 200, 100, 0}, 1,
              {"How many? < \\cself[0] >"}),
      Command({123, kKey, kWaitDecideCancelFourWays}, 1),
      Command({111, 4, kKey, 8, kEqualLiteral, kKey, 2, kEqualLiteral, kKey, 10, kEqualLiteral, kKey, 11, kEqualLiteral},
              1),
      Command({401, 1}, 1),
      Literal(Self(0), kAdd, 1, 2),
      Op(Self(0), Self(1), 0, Flags(kAtMost, kPlus, kRightLiteral), 2),
      Command({401, 2}, 1),
      Literal(Self(0), kSub, 1, 2),
      Literal(Self(0), kAtLeast, 0, 2),
      Command({401, 3}, 1),
      Command({171}, 2),
      Command({401, 4}, 1),
      Literal(Self(0), kSet, -1, 2),
      Command({171}, 2),
      Command({499}, 1),
      Command({498}, 0),
      Command({150, 2, kDemoNumberPicture, 0}),
      Command({0}),
  };
  return e;
}

StoredCommonEvent LogEvent() {
  StoredCommonEvent e;
  e.number = kDemoLogEvent;
  e.name = "TownLog";
  // The new line is joined to the log string before the write, so the file gets the whole log so
  // far, the latest line included. The text comes from self variable 5, the first of the string
  // ones.
  e.commands = {
      Command({122, kDemoLogString, kAppendLiteral, 0}, 0, {"\\cself[5]\n"}),
      Command({122, kDemoLogString, kWriteFileLiteral, 0}, 0, {kDemoLogFile}),
      Command({0}),
  };
  return e;
}

StoredCommand LogLine(const std::string& text, uint8_t indent = 0) {
  // Common events are called by 500000 plus their number. The text reaches the log event as its
  // string argument, read there as \cself[5].
  return Command({210, 500000 + kDemoLogEvent, kOneWrittenString, 0}, indent, {"", text});
}

StoredCommonEvent ChronicleEvent() {
  constexpr int32_t kCsvRead = 0x0000;
  // The log texts in this event spell variable numbers out, 141 and 142 among them, so renumbering
  // any of these means changing the texts too.
  const int32_t index = Var(140), prices = Var(141), stock = Var(142), cell = Var(143);
  const int32_t loops = Var(138);
  auto v = [](int n) { return Var(kDemoOperationsVariable + n); };
  StoredCommonEvent e;
  e.number = kDemoChronicleEvent;
  e.name = "Chronicle";
  // The CSV is loaded before the fresh bread is added, as the load would overwrite an earlier
  // addition; the totals then include it. The counted loop reads price (field 0) and stock (field
  // 1) of each entry through the one cell variable, so each sum must follow its own read. The
  // endless loop adds before it tests and leaves with loops at 5.
  e.commands = {
      Command({251, kDemoGoodsType, 0, 0, kCsvRead, kDemoGoodsCount}, 0,
              {std::string("Data/") + kDemoGoodsCsvFile}),
      Command({250, kDemoGoodsType, 2, 1, kDatabaseAdd, kDemoFreshBread}),
      Literal(index, kSet, 0, 0),
      Literal(prices, kSet, 0, 0),
      Literal(stock, kSet, 0, 0),
      Command({179, kDemoGoodsCount}, 0),
      Command({250, kDemoGoodsType, index, 0, kDatabaseRead, cell}, 1),
      Op(prices, cell, 0, Flags(kAdd, kPlus, kRightLiteral), 1),
      Command({250, kDemoGoodsType, index, 1, kDatabaseRead, cell}, 1),
      Op(stock, cell, 0, Flags(kAdd, kPlus, kRightLiteral), 1),
      Literal(index, kAdd, 1, 1),
      Command({498}, 0),
      Command({250, kDemoGoodsType, 0, 0, kDatabaseRead, Var(kDemoApplePriceVariable)}),
      Command({250, kDemoGoodsType, 0, 1, kDatabaseRead, Var(kDemoAppleStockVariable)}),
      // Each assignment on one target: 7 + 5 - 2, * 3, / 4, mod 4 gives 3.
      Literal(v(0), kSet, 7, 0),
      Literal(v(0), kAdd, 5, 0),
      Literal(v(0), kSub, 2, 0),
      Literal(v(0), kMul, 3, 0),
      Literal(v(0), kDiv, 4, 0),
      Literal(v(0), kMod, 4, 0),
      // The bounds: 100 raised to at least 150, then lowered to at most 120.
      Literal(v(1), kSet, 100, 0),
      Literal(v(1), kAtLeast, 150, 0),
      Literal(v(1), kAtMost, 120, 0),
      Literal(v(2), kAbs, -45, 0),
      Op(v(3), 0, 1, Flags(kAngle, kPlus, kLiterals), 0),
      Literal(v(4), kSine, 900, 0),
      Literal(v(5), kCosine, 1800, 0),
      Op(v(6), 6, 3, Flags(kSet, kAnd, kLiterals), 0),
      Op(v(7), 17, 5, Flags(kSet, kModulo, kLiterals), 0),
      Op(Var(kDemoDiceVariable), 1, 6, Flags(kSet, kRandom, kLiterals), 0),
      // An endless loop that a condition leaves.
      Literal(loops, kSet, 0, 0),
      Command({170}, 0),
      Literal(loops, kAdd, 1, 1),
      If(loops, kAtLeastLiteral, 5, 1),
      Command({401, 1}, 1),
      Command({171}, 2),
      Command({499}, 1),
      Command({498}, 0),
      Literal(Var(kDemoClockHoursVariable), kSet, kDemoClockStartHour, 0),
      LogLine("Stalls: 3, prices \\v[141], stock \\v[142]."),
      LogLine("Operations: \\v[130] \\v[131] \\v[132] \\v[133] \\v[134] \\v[135] \\v[136] \\v[137] \\v[138]."),
      Command({0}),
  };
  return e;
}

StoredCommonEvent LeaveTownEvent() {
  constexpr int32_t kStopMusic = 0xFFFF << 8;
  // Differs from the music's stop word only in 0x10, which selects the background sound.
  constexpr int32_t kStopBackgroundSound = 0xFFFF << 8 | 0x10;
  constexpr int32_t kFadeFrames = 30;
  StoredCommonEvent e;
  e.number = kDemoLeaveTownEvent;
  e.name = "LeaveTown";
  // The clock variable changes before the picture goes, since a clock still running could draw it
  // again. The closing wait lasts as long as both sound fades.
  e.commands = {
      // Not 0: that would start the town's arrival again before the hero has left.
      Literal(Var(kDemoClockOnVariable), kSet, kDemoClockLeaving, 0),
      Command({150, kDeleteRange, kDemoClockPicture, 0, 0, 0, 29}),
      Command({140, kStopMusic, kFadeFrames}),
      Command({140, kStopBackgroundSound, kFadeFrames}),
      Command({180, kFadeFrames}),
      Command({0}),
  };
  return e;
}

}  // namespace

std::vector<StoredCommonEvent> DemoStoryCommonEvents() {
  return {ClockEvent(), NumberInputEvent(), LogEvent(), ChronicleEvent(), LeaveTownEvent()};
}

database_writer::StoredType DemoGoodsType() {
  database_writer::StoredType goods;
  goods.field_codes = {1000, 1001, 2000};
  // Each entry needs two numbers and one text, in step with the field codes: 1000 and 1001 are
  // numbers, 2000 a text.
  for (int i = 0; i < kDemoGoodsCount; ++i) goods.items.push_back({{0, 0}, {""}});
  return goods;
}

database_writer::StoredDefinition DemoGoodsDefinition() {
  database_writer::StoredDefinition names;
  names.type_name = "Goods";
  // Same order as the field codes in DemoGoodsType and the CSV columns; the chronicle reads price
  // as field 0 and stock as field 1.
  names.field_names = {"price", "stock", "name"};
  for (const char* name : kDemoGoodsNames) names.data_names.push_back(name);
  return names;
}

std::vector<uint8_t> DemoGoodsCsv() {
  std::string text = "\"price\",\"stock\",\"name\",\r\n";
  for (int i = 0; i < kDemoGoodsCount; ++i) {
    // A price of 12 and a stock of 3 give 12,3,"name", with a comma after the last column as in
    // the heading row. Names go in unescaped, so they must not contain a double quote.
    text += std::to_string(kDemoGoodsPrice[i]) + "," + std::to_string(kDemoGoodsStock[i]) + ",\"" +
            kDemoGoodsNames[i] + "\",\r\n";
  }
  return std::vector<uint8_t>(text.begin(), text.end());
}

}  // namespace testsupport
