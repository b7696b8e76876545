// The game's random numbers: the exact sequence, the skip above two billion, the
// seed from the tick count and its zero rule.
#include "data/random.h"

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/testing.h"

namespace {

// A tick count that is not 0, so the zero rule has something to give.
uint32_t FixTickCount() {
  platform::testing::SetClockMicroseconds(123456789000);
  return platform::GetTickCount();
}

}  // namespace

TEST(Random, DrawsTheMinimalStandardSequence) {
  Random(kRandomSeed, 1);
  for (uint32_t expected : {16807u, 282475249u, 1622650073u, 984943658u, 1144108930u}) {
    EXPECT_EQ(Random(kRandomDraw), expected);
  }
  // 119641 leads to 2,010,806,287, which is passed over.
  Random(kRandomSeed, 119641);
  EXPECT_EQ(Random(kRandomDraw), 671112770u);
}

TEST(Random, SameSeedSameNumbers) {
  Random(kRandomSeed, 987654321);
  uint32_t a = Random(kRandomDraw), b = Random(kRandomDraw);
  Random(kRandomSeed, 987654321);
  EXPECT_EQ(Random(kRandomDraw), a);
  EXPECT_EQ(Random(kRandomDraw), b);
  // Reading the state changes nothing, whatever the mode number.
  uint32_t state = Random(kRandomState);
  EXPECT_EQ(Random(7), state);
  EXPECT_EQ(Random(-1), state);
}

TEST(Random, DrawsStayWithinOneToTwoBillion) {
  for (uint32_t seed : {1u, 2u, 119641u, 2000000000u, 2147483646u}) {
    Random(kRandomSeed, seed);
    for (int i = 0; i < 20000; ++i) {
      uint32_t r = Random(kRandomDraw);
      ASSERT_GE(r, 1u);
      ASSERT_LE(r, 2000000000u);
    }
  }
}

TEST(Random, ZeroIsReplacedByTheTickCount) {
  const uint32_t ticks = FixTickCount();
  EXPECT_EQ(Random(kRandomSeed, 0), ticks);
  EXPECT_EQ(Random(kRandomState), ticks);
  // The modulus itself (and its multiples) would draw 0 for ever.
  for (uint32_t stuck : {2147483647u, 4294967294u}) {
    Random(kRandomSeed, stuck);
    EXPECT_EQ(Random(kRandomDraw), ticks) << stuck;
    EXPECT_EQ(Random(kRandomState), ticks);
  }
}

TEST(RandomDeathTest, FirstCallSeedsFromTheTickCount) {
  // A fresh process: the first call is made while the global objects are built (the
  // live replay reads the state), so the state is already the tick count of that moment.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        FixTickCount();
        std::exit(Random(kRandomState) != 0 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(RandomDeathTest, ATickCountOfZeroStillGivesADrawingGenerator) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        platform::testing::SetClockMicroseconds(0);
        const uint32_t first = Random(kRandomDraw);
        const uint32_t second = Random(kRandomDraw);
        const bool drawing = first != 0 && second != 0 && first != second;
        std::exit(drawing && Random(kRandomSeed, 0) == 1 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}
