#pragma once
// The common events of the demo's story (numbers 10 to 19) and the changeable-database
// type they work on. The town's events call them.

#include <cstdint>
#include <vector>

#include "support/common_event_writer.h"
#include "support/database_writer.h"

namespace testsupport {

inline constexpr int32_t kDemoFirstStoryEvent = 10;
// Runs every frame while normal variable 100 is 1: counts frames into minutes and
// hours and shows the time as string picture 10 whenever a minute passes.
inline constexpr int32_t kDemoClockEvent = 10;
// Asks for a number with the direction keys (up adds one, down takes one, decide
// ends, cancel gives -1) between 0 and its second argument, starting at its first,
// and hands the number back.
inline constexpr int32_t kDemoNumberInputEvent = 11;
inline constexpr int32_t kDemoNumberPicture = 11;
// Appends its string argument and a line end to the log (string variable 100) and
// writes the whole log to the log file in the game folder.
inline constexpr int32_t kDemoLogEvent = 12;
// The story of the first visit: reads the goods list into the changeable database,
// sums it in a counted loop, works through every kind of variable operation, an
// endless loop left by a break, and logs what it found.
inline constexpr int32_t kDemoChronicleEvent = 13;
// Leaves the town: stops the clock (normal variable 100 becomes 2; the ways into the
// town set it to 0, which starts the arrival), takes the town's pictures away and
// fades the town's music and background sound out.
inline constexpr int32_t kDemoLeaveTownEvent = 14;
inline constexpr int kDemoStoryEventCount = 5;
inline constexpr int32_t kDemoClockLeaving = 2;

inline constexpr int32_t kDemoLogString = 3000100;
inline constexpr const char* kDemoLogFile = "town_log.txt";

// The goods list: changeable-database type 1, one item per stall, fields price,
// stock and name; the town reads the CSV file over it on the first visit.
inline constexpr int32_t kDemoGoodsType = 1;
inline constexpr const char* kDemoGoodsCsvFile = "Text/goods.csv";
inline constexpr int kDemoGoodsCount = 3;
inline constexpr int32_t kDemoGoodsPrice[kDemoGoodsCount] = {12, 30, 7};
inline constexpr int32_t kDemoGoodsStock[kDemoGoodsCount] = {5, 2, 9};
inline constexpr const char* kDemoGoodsNames[kDemoGoodsCount] = {"Apple", "Cheese", "Bread"};
// The first visit brings the baker this many loaves (a database write) before it sums
// the list.
inline constexpr int32_t kDemoFreshBread = 3;
inline constexpr int32_t kDemoGoodsPriceSum = 49;
inline constexpr int32_t kDemoGoodsStockSum = 19;

// Normal variables 130 to 138 that the first visit's operations leave, in order:
// = += -= *= /= mod= (one target), the two bounds (one target), abs, angle, sine,
// cosine, the calculations AND and mod, and the endless loop's count.
inline constexpr int kDemoOperationsVariable = 130;
inline constexpr int32_t kDemoOperationResults[] = {3, 120, 45, 900, 1000, -1000, 2, 2, 5};
// Normal variable 139: a random number between 1 and 6.
inline constexpr int kDemoDiceVariable = 139;

// The log after the first arrival, as written (line ends as CR LF).
inline constexpr const char* kDemoFirstVisitLog =
    "Arrived in town, visit 1.\r\n"
    "Stalls: 3, prices 49, stock 19.\r\n"
    "Operations: 3 120 45 900 1000 -1000 2 2 5.\r\n";

// Records 10 to 14 of "BasicData/CommonEvent.dat".
std::vector<StoredCommonEvent> DemoStoryCommonEvents();

// The changeable-database type of the goods and its definition (names of the type,
// fields and items) before the CSV file is read.
database_writer::StoredType DemoGoodsType();
database_writer::StoredDefinition DemoGoodsDefinition();

// The CSV file inside the data folder.
std::vector<uint8_t> DemoGoodsCsv();

}  // namespace testsupport
