// The map's draw order: characters placed into buckets by the screen row of their
// feet, handed out with the pass-1 tile rows slipped in after each map row.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "character_fixture.h"
#include "map/game_event.h"
#include "map/game_map_draw_list.h"

namespace map_test {
namespace {

constexpr int32_t kHero = Game_MapDrawList::kHero;
constexpr int32_t Member(int i) { return Game_MapDrawList::kFirstMember - i; }
constexpr int32_t Row(int r) { return Game_MapDrawList::kFirstRow - r; }
constexpr int32_t kNoRow = -998;

class DrawListTest : public CharacterTest {
 protected:
  void SetUp() override {
    CharacterTest::SetUp();
    Floor(20, 20);
    Map.Events.reserve(16);
    list_.Unit = Game_MapDrawList::UnitFor(TileSize);
  }

  enum Kind { kSolid, kPassThrough, kTop };
  // An event whose feet are at screen row `y` (pixels).
  static Game_Event& Event(int32_t y, Kind kind = kSolid, int32_t cell_height = 32) {
    Game_Event& e = Map.Events.emplace_back(1, Game_MapEventData());
    Stand(e, y);
    e.PassThrough = kind == kPassThrough;
    e.TopPass = kind == kTop;
    e.CellHeight = cell_height;
    return e;
  }
  static void Stand(Game_Character& c, int32_t y) { c.DrawnY = (y - TileSize) * 4; }
  // The hero and its party all at row `y`.
  static void Hero(int32_t y) {
    Stand(Player, y);
    for (Game_Character& m : Player.Party) {
      Stand(m, y);
      m.CellHeight = 32;
    }
  }

  std::vector<int32_t> Sequence(int32_t scroll_y) {
    list_.Build();
    std::vector<int32_t> out;
    for (int32_t k; (k = list_.Next(scroll_y)) != Game_MapDrawList::kEnd;) {
      out.push_back(k);
      if (out.size() > 100000) break;
    }
    return out;
  }
  static long IndexOf(const std::vector<int32_t>& seq, int32_t value) {
    const auto it = std::find(seq.begin(), seq.end(), value);
    return it == seq.end() ? -1 : it - seq.begin();
  }
  static std::vector<int32_t> Rows(const std::vector<int32_t>& seq) {
    std::vector<int32_t> out;
    for (int32_t k : seq) {
      if (k <= Game_MapDrawList::kRowEntriesFrom) out.push_back(k);
    }
    return out;
  }
  // The entries handed out just before and after a row entry.
  static std::vector<int32_t> Around(const std::vector<int32_t>& seq, int32_t value, int before, int after) {
    const long i = IndexOf(seq, value);
    if (i < 0) return {};
    return {seq.begin() + std::max<long>(0, i - before),
            seq.begin() + std::min<long>(static_cast<long>(seq.size()), i + after + 1)};
  }

  Game_MapDrawList list_;
};

TEST_F(DrawListTest, EachListTakesItsCharactersAroundTheRows) {
  Event(100, kPassThrough);  // 0
  Event(28);                 // 1: bucket 7
  Event(50, kTop);           // 2
  Event(28);                 // 3: the same bucket
  Event(60, kTop);           // 4
  Hero(28);
  // yS = 100: rows end after buckets 7, 15, ...; the first is row 3, the one that spans
  // the screen from -4 to 27.
  const std::vector<int32_t> seq = Sequence(100);
  EXPECT_EQ(IndexOf(seq, 0), 0);
  EXPECT_EQ(Around(seq, Row(3), 8, 1),
            (std::vector<int32_t>{1, 3, Member(4), Member(3), Member(2), Member(1), Member(0), kHero, Row(3),
                                  Row(4)}));
  // Top-pass events come after every row, in event order.
  const std::vector<int32_t> tail(seq.end() - 2, seq.end());
  EXPECT_EQ(tail, (std::vector<int32_t>{2, 4}));
  EXPECT_LT(IndexOf(seq, Rows(seq).back()), IndexOf(seq, 2));
  // Rebuilding empties the buckets instead of adding to them.
  EXPECT_EQ(Sequence(100), seq);
}

TEST_F(DrawListTest, TheHerosFlagsChooseItsList) {
  Hero(28);
  Player.PassThrough = true;
  std::vector<int32_t> seq = Sequence(100);
  EXPECT_EQ(std::vector<int32_t>(seq.begin(), seq.begin() + 6),
            (std::vector<int32_t>{Member(4), Member(3), Member(2), Member(1), Member(0), kHero}));
  Player.TopPass = true;
  seq = Sequence(100);
  EXPECT_EQ(seq.back(), kHero);
  EXPECT_GT(IndexOf(seq, kHero), IndexOf(seq, Rows(seq).back()));
}

TEST_F(DrawListTest, PlacementLimitsAboveAndBelowTheScreen) {
  // 20 rows: 8 x 21 buckets; the lowest row an event of one tile may stand in is
  // (32 / 32 + 15 + 2) x 8 = 144 buckets down, whose screen rows start at 576.
  Event(-10);                  // 0: above the screen
  Event(4 * 144);              // 1: just in
  Event(4 * 144 + 4);          // 2: just out
  Event(4 * 144 + 4, kSolid, 64);  // 3: a taller cell reaches further
  Hero(-10);
  Stand(Player, 4 * 150);
  list_.Build();
  const auto& solid = list_.Lists[1];
  EXPECT_EQ(solid[0], (std::vector<int32_t>{Member(4), Member(3), Member(2), Member(1), Member(0)}));
  EXPECT_EQ(solid[144], (std::vector<int32_t>{1}));
  EXPECT_EQ(solid[145], (std::vector<int32_t>{3}));
  EXPECT_EQ(solid[150], (std::vector<int32_t>{kHero}));
  for (const auto& bucket : solid) {
    EXPECT_EQ(std::count(bucket.begin(), bucket.end(), 0), 0);
    EXPECT_EQ(std::count(bucket.begin(), bucket.end(), 2), 0);
  }
}

TEST_F(DrawListTest, SmallMapsGetTwoRowsMoreBuckets) {
  // 10 rows on a 15-row screen: 8 x 11 + 2 x 8 = 104 buckets before the feet wrap.
  Map = Game_Map();
  Floor(20, 10);
  Event(4 * 104);
  Event(4 * 88);
  list_.Build();
  EXPECT_EQ(list_.Lists[1][0], (std::vector<int32_t>{0}));
  EXPECT_EQ(list_.Lists[1][88], (std::vector<int32_t>{1}));
}

TEST_F(DrawListTest, ATallMapVisitsOnlyTheBucketsNearTheScreen) {
  Map = Game_Map();
  Floor(20, 500);
  const std::vector<int32_t> seq = Sequence(0);
  // (480 / 32 + 30) x 8 = 360 buckets: one row per 8.
  EXPECT_EQ(Rows(seq).size(), 45u);
  EXPECT_EQ(list_.Lists[0].size(), 360u);
}

TEST_F(DrawListTest, RowEntriesFollowTheScroll) {
  struct Case {
    const char* name;
    int32_t tile, scroll_y;
    bool loops, per_position;
    std::vector<int32_t> first_rows;
  };
  const Case cases[] = {
      // Within the first bucket the row above the map comes first.
      {"yS 2", 32, 2, false, false, {kNoRow, Row(0), Row(1)}},
      {"yS 100", 32, 100, false, false, {Row(3), Row(4)}},
      {"looping map wraps to its last row", 32, 2, true, false, {Row(19), Row(0), Row(1)}},
      // First row -3: 24 buckets above the map, counted from the scroll's row.
      {"per-position offset", 32, 64, false, true, {kNoRow, kNoRow, Row(0), Row(1), Row(2)}},
      {"48-pixel tiles", 48, 0, false, false, {kNoRow, Row(0), Row(1)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TileSize = c.tile;
    list_.Unit = Game_MapDrawList::UnitFor(c.tile);
    Map.LoopVertical = c.loops;
    SystemState.CustomTileImages = c.per_position ? 1 : 0;
    Screen.MapDrawCache[Game_ScreenRecord::kFirstRowOfRange] = -3;
    const std::vector<int32_t> rows = Rows(Sequence(c.scroll_y));
    ASSERT_GE(rows.size(), c.first_rows.size());
    EXPECT_EQ(std::vector<int32_t>(rows.begin(), rows.begin() + c.first_rows.size()), c.first_rows);
  }
}

TEST_F(DrawListTest, FortyEightPixelTilesSpanTwelveBuckets) {
  TileSize = 48;
  list_.Unit = Game_MapDrawList::UnitFor(48);
  // Feet one past the bottom of row 0 (y = 48, bucket 12) stand in row 0 and are
  // covered by it; a pixel lower (bucket 13) they stand in row 1.
  Event(48);
  Event(52);
  const std::vector<int32_t> seq = Sequence(0);
  EXPECT_LT(IndexOf(seq, 0), IndexOf(seq, Row(0)));
  EXPECT_GT(IndexOf(seq, 1), IndexOf(seq, Row(0)));
  EXPECT_LT(IndexOf(seq, 1), IndexOf(seq, Row(1)));
}

TEST_F(DrawListTest, PerPositionModeLiftsTheFirstRowAndKeepsFeetAboveTheMap) {
  SystemState.CustomTileImages = 1;
  Screen.MapDrawCache[Game_ScreenRecord::kFirstRowOfRange] = 0;
  Event(-40);
  list_.Build();
  EXPECT_EQ(Screen.MapDrawCache[Game_ScreenRecord::kFirstRowOfRange], -1);
  EXPECT_EQ(list_.BucketOffset, 8);
  // Feet 40 pixels above the screen: bucket -10 + 8 lies before the first.
  for (const auto& bucket : list_.Lists[1]) EXPECT_EQ(std::count(bucket.begin(), bucket.end(), 0), 0);
  Map.Events.clear();
  Event(-28);
  list_.Build();
  EXPECT_EQ(list_.Lists[1][1], (std::vector<int32_t>{0}));
  // A zoom of 0 leaves the unzoomed rows for the limit instead of dividing by it.
  Map.ZoomCurrentPercent = 0;
  list_.Build();
  EXPECT_EQ(list_.Lists[1][1], (std::vector<int32_t>{0}));
}

TEST_F(DrawListTest, AMapWithoutRowsStillEnds) {
  Map = Game_Map();
  Event(28);
  Hero(28);
  const std::vector<int32_t> seq = Sequence(0);
  EXPECT_NE(IndexOf(seq, 0), -1);
  EXPECT_NE(IndexOf(seq, kHero), -1);
}

}  // namespace
}  // namespace map_test
