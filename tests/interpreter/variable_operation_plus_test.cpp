// The variable operation plus: its target, its operators and limits, and the values it
// reads of characters, map positions, the game and pictures, on a map loaded from its
// files.
#include <climits>
#include <string>
#include <vector>

#include "interpreter/game_event_interpreter.h"
#include "interpreter/main_interpreter.h"
#include "live_map_fixture.h"
#include "map/game_player.h"
#include "map/game_tilemap.h"
#include "pictures/game_picture_list.h"
#include "sound/game_sound.h"
#include "sound/midi_binding.h"
#include "state/game_input.h"
#include "support/script_builder.h"

namespace {

using test_support::NormalVariable;
using testsupport::StoredEvent;
using testsupport::StoredMap;
using testsupport::StoredPage;

// Drives command 124 through a real map-event run: a flags word selects the kind of value and the
// operator, and the stored result is read back from normal variable 1. The fixtures stack up, the
// base one packing flags and running commands while those derived from it load a small map whose
// events, tiles and tags the expected numbers refer to. Much of the state is global (input,
// screen, settings, variables, picture list), so a case has to set or reset what it depends on
// before it runs the command.
constexpr int32_t kCommand = 124;
enum Kind { kCharacter = 1, kPosition = 2, kGame = 3, kPicture = 4 };
constexpr int32_t kNarrow = 1;
constexpr int32_t kIndirect = 1 << 4;
constexpr int32_t kHalfTiles = 1 << 5;
constexpr int32_t kWheel = 10;

// Packs the operator into bits 8 to 11 and the kind into bits 12 to 15, with the option bits below
// them. Flags(kGame, 4) is 0x400 | 0x3000 = 0x3400.
int32_t Flags(int kind, int op = 0, int32_t extra = 0) { return op << 8 | kind << 12 | extra; }
// A position query keeps its value code from bit 16 up, because both operands are taken by X and
// Y. Code 5 with kHalfTiles gives 0x50000 | 0x2000 | 0x20 = 0x52020.
int32_t PositionFlags(int32_t code, int32_t extra = 0) { return Flags(kPosition, 0, code << 16 | extra); }

class VariableOperationPlusTest : public test_support::LiveMapTest {
 protected:
  // The picture list and the input are globals that these tests write directly, so they are
  // emptied here before the base fixture takes down the map.
  void TearDown() override {
    PictureList.Clear(false);
    Input = Game_Input();
    LiveMapTest::TearDown();
  }
  // Runs one 124 command as map event 0 and gives normal variable 1 afterwards.
  int32_t Run(int32_t flags, int32_t a, int32_t b, int32_t target = NormalVariable(1)) {
    // The argument order is target, flags, then the two operands. The return value is normal
    // variable 1 whatever the target was, so a caller that passes another target has to read that
    // variable itself.
    RunAsMapEvent({Command({kCommand, target, flags, a, b})});
    return Var(1);
  }
  // Operator 0 assigns, so the three helpers return the queried value itself and whatever an
  // earlier call left in variable 1 has no influence.
  int32_t Character(int32_t who, int32_t code) { return Run(Flags(kCharacter), who, code); }
  int32_t Position(int32_t code, int32_t x, int32_t y, int32_t extra = 0) {
    return Run(PositionFlags(code, extra), x, y);
  }
  int32_t Game(int32_t code) { return Run(Flags(kGame), code, 0); }
};

TEST_F(VariableOperationPlusTest, OperatorsLimitsAndTheNarrowClamp) {
  struct Case {
    int32_t present, v, op, extra, stored;
  };
  // Sums, differences and products are held to ±2,000,000,000: 1.5e9 + 1.5e9 = 3e9 is stored as
  // 2e9. Quotients are not held to that limit, since INT_MAX / 1 stays INT_MAX; only INT_MIN / -1,
  // which does not fit in 32 bits, becomes 2e9. Division truncates toward zero, so -7 / 2 is -3
  // with remainder -1. Operators 6, 7 and 8 take the larger, the smaller and the absolute value,
  // and 9 and 15 leave the target as it is. kNarrow bounds the outcome to ±999,999 even where the
  // plain operator would change nothing, as in INT_MAX divided by 0.
  const Case cases[] = {
      {7, -5, 0, 0, -5},
      {1'500'000'000, 1'500'000'000, 1, 0, 2'000'000'000},
      {1'500'000'000, 1'500'000'000, 1, kNarrow, 999'999},
      {-1'500'000'000, 1'500'000'000, 2, 0, -2'000'000'000},
      {100'000, -100'000, 3, 0, -2'000'000'000},
      {7, 0, 4, 0, 7},
      {7, 0, 5, 0, 0},
      {-7, 2, 4, 0, -3},
      {-7, 2, 5, 0, -1},
      {INT_MIN, -1, 4, 0, 2'000'000'000},  // the one quotient beyond 32 bits
      {INT_MAX, 0, 4, 0, INT_MAX},         // a zero divisor leaves any value unchanged
      {INT_MIN, 0, 4, 0, INT_MIN},
      {INT_MAX, 1, 4, 0, INT_MAX},
      {INT_MIN, 1, 4, 0, INT_MIN},
      {INT_MAX, -1, 4, 0, -INT_MAX},
      {INT_MIN, 2, 4, 0, INT_MIN / 2},
      {INT_MAX, 0, 4, kNarrow, 999'999},
      {INT_MIN, -1, 5, 0, 0},
      {3, 9, 6, 0, 9},
      {3, 9, 7, 0, 3},
      {0, -12, 8, 0, 12},
      {0, INT_MIN, 8, 0, INT_MIN},
      {0, INT_MIN, 8, kNarrow, -999'999},
      {0, -5'000'000, 0, kNarrow, -999'999},
      {42, 9, 9, 0, 42},
      {42, 9, 15, 0, 42},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.present << " op " << c.op << " " << c.v);
    VariableStore.NumberSets[0][1] = c.present;
    // The wheel delta is handed on unchanged by its code, which makes it a handy way to feed any
    // 32-bit operand into the operator.
    Input.WheelDelta = c.v;
    // Cleared for each case so that the 1 expected below comes from this command. Operators 9 and
    // 15 raise the flag too, although they leave the value alone.
    Map.RefreshFlag = 0;
    EXPECT_EQ(Run(Flags(kGame, c.op, c.extra), kWheel, 0), c.stored);
    EXPECT_EQ(Map.RefreshFlag, 1);
  }
}

TEST_F(VariableOperationPlusTest, OnlyTheFourKindsFlagTheMap) {
  // Kinds outside 1 to 4 must neither store a value nor raise the refresh flag. The variable
  // starts at 5 because a stored 0 could otherwise pass for an untouched variable.
  for (int kind : {0, 5, 15}) {
    SCOPED_TRACE(kind);
    VariableStore.NumberSets[0][1] = 5;
    Map.RefreshFlag = 0;
    EXPECT_EQ(Run(Flags(kind), 0, 0), 5);
    EXPECT_EQ(Map.RefreshFlag, 0);
  }
}

// With the indirect bit the target variable holds the place to write. A small number such as 5
// means normal variable 5, while a full id such as NormalVariable(6) is used as it stands. The
// result of Run is ignored here because the write does not go to variable 1.
TEST_F(VariableOperationPlusTest, AnIndirectTargetBelowTheIdsNamesANormalVariable) {
  Input.WheelDelta = 77;
  VariableStore.NumberSets[0][2] = 5;
  Run(Flags(kGame, 0, kIndirect), kWheel, 0, NormalVariable(2));
  EXPECT_EQ(Var(5), 77);
  VariableStore.NumberSets[0][2] = NormalVariable(6);
  Run(Flags(kGame, 0, kIndirect), kWheel, 0, NormalVariable(2));
  EXPECT_EQ(Var(6), 77);
}

TEST_F(VariableOperationPlusTest, PictureValues) {
  // Integer 3 names the picture through a variable: 5 there.
  VariableStore.NumberSets[0][3] = 5;
  // Value 9 tells whether the picture exists, so a missing picture gives 0, while the other values
  // asked of a missing picture give -1.
  EXPECT_EQ(Run(Flags(kPicture), NormalVariable(3), 9), 0);
  EXPECT_EQ(Run(Flags(kPicture), NormalVariable(3), 0), -1);
  Game_Picture& picture = PictureList.records.emplace_back();
  picture.number = 5;
  picture.pattern = 7;
  // The record was appended to the list directly, so the index has to be rebuilt before a lookup
  // by number 5 can be relied on.
  PictureList.RebuildIndex();
  EXPECT_EQ(Run(Flags(kPicture), 5, 9), 1);
  EXPECT_EQ(Run(Flags(kPicture), 5, 4), 7);
  EXPECT_EQ(Run(Flags(kPicture), 4, 4), -1);
}

// A 20 x 15 map: event 0 at tile (4, 5) with an active page, event 1 at (6, 5) whose
// only page's condition fails; the hero at half tile (-1, 3).
class CharacterValueTest : public VariableOperationPlusTest {
 protected:
  // The hero's place is set after LoadMap, on coordinates outside the map, so that the wrap shows.
  // The map is 40 half tiles wide, which turns X = -1 into 39.
  void SetUp() override {
    VariableOperationPlusTest::SetUp();
    StoredMap map;
    StoredEvent with_page;
    with_page.id = 0;
    with_page.x = 4;
    with_page.y = 5;
    with_page.pages[0].start_type = 3;
    with_page.pages[0].range_bytes = {0, 2, 3};
    with_page.pages[0].commands = {testsupport::Command({0})};
    StoredEvent pageless;
    pageless.id = 1;
    pageless.x = 6;
    pageless.y = 5;
    pageless.pages[0].condition_bytes[0] = 0x01;  // normal variable 0 > 5
    pageless.pages[0].condition_variables[0] = NormalVariable(0);
    pageless.pages[0].condition_values[0] = 5;
    map.events = {with_page, pageless};
    LoadMap(map, PlainTileset());
    Player.X = -1;
    Player.Y = 3;
  }
};

TEST_F(CharacterValueTest, PositionsIdsPagesAndStartTypes) {
  ASSERT_EQ(Map.Events.size(), 2u);
  // The rows for character 1 rest on this event having no active page, so the test stops here if
  // the failing condition did not take effect.
  ASSERT_EQ(Map.Events[1].ActivePageIndex, -1);
  struct Case {
    int32_t who, code, old_data, new_data;
  };
  // Characters are -2 for the hero, -1 for the running event (here event 0) and 0 or more for
  // event ids; -8 and 7 name nobody and give -1. The tile comes from halving the raw half tile
  // toward zero: the hero's X of -1 gives tile 0, not 39 / 2 = 19. Codes 13 to 15 return the
  // stored start type 3 and range bytes 2 and 3. Only the start type of the event without a page
  // depends on the data version, 0 before 230 and -1 from there on.
  const Case cases[] = {
      {-2, 0, 0, 0},  {-2, 1, 1, 1},  {-2, 2, 39, 39},  {-2, 3, 3, 3},   {-2, 10, -2, -2},
      {-2, 12, 0, 0}, {-2, 13, 0, 0}, {-3, 10, -3, -3}, {-3, 12, 0, 0},  {0, 0, 4, 4},
      {0, 1, 5, 5},   {0, 2, 8, 8},   {0, 10, 0, 0},    {0, 12, 1, 1},   {0, 13, 3, 3},
      {0, 14, 2, 2},  {0, 15, 3, 3},  {1, 10, 1, 1},    {1, 12, 0, 0},   {1, 13, 0, -1},
      {1, 14, 0, 0},  {-1, 10, 0, 0}, {-8, 0, -1, -1},  {7, 10, -1, -1}, {0, 23, 0, 0},
  };
  for (int16_t version : {229, 230}) {
    DataVersion(version);
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message()
                   << "version " << version << " character " << c.who << " code " << c.code);
      EXPECT_EQ(Character(c.who, c.code), version == 229 ? c.old_data : c.new_data);
    }
  }
}

// The end of the graphic's file name decides how pattern 2 is reported. A plain name gives 2 and
// "$" gives 0. "T" gives 3 while walking and 0 while standing, and "TX" gives 2 while standing and
// 7 while walking, which is 2 plus the 5 set in byte 7.
TEST_F(CharacterValueTest, ShownPatternByGraphicKind) {
  Game_Settings::SetByte(7, 5);
  struct Case {
    const char* graphic;
    bool walking;
    int32_t shown;
  };
  const Case cases[] = {
      {"a$.png", true, 0}, {"a$.png", false, 0}, {"a.png", true, 2},   {"a.png", false, 2},
      {"aT.png", true, 3}, {"aT.png", false, 0}, {"aTX.png", true, 7}, {"aTX.png", false, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.graphic << (c.walking ? " walking" : " standing"));
    Player.SetGraphic(c.graphic);
    Player.Pattern = 2;
    // Moved two frames ago still counts.
    Player.Moving = Player.MovingLastFrame = false;
    Player.MovingTwoFramesAgo = c.walking;
    EXPECT_EQ(Character(-2, 16), c.shown);
  }
  // An event without an active page reports pattern 0 even when its field holds something else.
  Map.Events[1].Pattern = 2;
  EXPECT_EQ(Character(1, 16), 0);
}

TEST_F(CharacterValueTest, MovingDiffersForTheHeroAndOthers) {
  // The hero counts pixel moves of the two frames before; the others only the last.
  Player.EarlierFramePixelMoveX = 3;
  EXPECT_EQ(Character(-2, 17), 1);
  Game_Event& event = Map.Events[0];
  event.EarlierFramePixelMoveX = 3;
  EXPECT_EQ(Character(0, 17), 0);
  event.LastFramePixelMoveY = -1;
  EXPECT_EQ(Character(0, 17), 1);
  // Cleared so that the next 1 can only come from the drawn position lying off the tile grid.
  event.LastFramePixelMoveY = 0;
  event.DrawnX += 8;  // between tiles
  EXPECT_EQ(Character(0, 17), 1);
  // The same offset on the event without an active page does not count as moving.
  Map.Events[1].DrawnX += 8;
  EXPECT_EQ(Character(1, 17), 0);
}

TEST_F(CharacterValueTest, OnScreenBounds) {
  // 640 x 480 at tile size 32: on screen from -31 to 671 across and -31 to 543 down,
  // after the screen position is taken modulo the map's size in pixels.
  ASSERT_EQ(TileSize, 32);
  Game_Event& event = Map.Events[0];
  struct Case {
    int32_t width, drawn_x, drawn_y, on;
  };
  // Screen X is the cell's centre (+16), screen Y its bottom (+32); drawn positions in
  // pixels here.
  const Case cases[] = {{40, 0, 0, 1},   {40, -47, 0, 1}, {40, -48, 0, 0}, {40, 655, 0, 1}, {40, 656, 0, 0},
                        {40, 0, 511, 1}, {40, 0, 512, 0}, {40, 0, -63, 1}, {40, 0, -64, 0}, {20, 656, 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " wide at " << c.drawn_x << ", " << c.drawn_y);
    Map.Data.Header.Width = c.width;
    Map.Data.Header.Height = 30;
    // Drawn positions are kept in quarter pixels, hence the factor 4.
    event.DrawnX = c.drawn_x * 4;
    event.DrawnY = c.drawn_y * 4;
    EXPECT_EQ(Character(0, 11), c.on);
  }
}

}  // namespace

namespace {

// A 20 x 15 map. Layer 0: base tile 8 (position 40, tag 7, flags 0x210) everywhere,
// a wall (position 41) at tile (10, 10), and position 70 (past the 64 flags) at
// (12, 12). Layer 1: autotile position 20 (tag 3) at tile (3, 4). Event 2 with a look
// at tile (8, 8); event 3, being erased, at tile (9, 8).
class PositionValueTest : public VariableOperationPlusTest {
 protected:
  // Layers are indexed by layer, then x, then y. Ordinary tiles are stored 32 below their
  // position, so 8, 9 and 38 stand for 40, 41 and 70. An autotile is stored as (position + 1) *
  // kEmptyTile plus four shape digits, so position 20 with shape 4321 uses the factor 21.
  void SetUp() override {
    VariableOperationPlusTest::SetUp();
    std::vector<std::vector<std::vector<int32_t>>> layers(
        3, std::vector<std::vector<int32_t>>(20, std::vector<int32_t>(15, kEmptyTile)));
    for (auto& column : layers[0]) column.assign(15, 8);
    layers[0][10][10] = 9;
    layers[0][12][12] = 38;
    layers[1][3][4] = 21 * kEmptyTile + 4321;
    StoredMap map;
    map.tiles = testsupport::TileBlock(layers);
    StoredEvent shown;
    shown.id = 2;
    shown.x = shown.y = 8;
    shown.pages[0].graphic_file = "e.png";
    StoredEvent erased = shown;
    erased.id = 3;
    erased.x = 9;
    map.events = {shown, erased};
    testsupport::StoredTileset tileset = PlainTileset();
    tileset.tags[40] = 7;
    tileset.tags[20] = 3;
    tileset.flags[40] = 0x210;
    tileset.flags[41] = 0xF;
    LoadMap(map, tileset);
    // Set after LoadMap because loading creates the live events. Events[1] is the one with id 3,
    // and Events[0], id 2, is made solid so that it can block.
    Map.Events[1].EraseDuration = 20;
    Map.Events[0].PassThrough = false;
  }
};

TEST_F(PositionValueTest, ChipsTagsEventsAndFlags) {
  struct Case {
    int32_t code, x, y, extra, old_data, new_data;
  };
  // Codes 5 to 7 read the chips of layers 0 to 2, and 8 to 10 their tags. Older data numbers chips
  // past the gap 16 lower, so 40 reads as 24, and the autotile at 20 has no number there and reads
  // -1. With half tiles, (7, 8) falls in tile (3, 4). For code 0 at (6, 7), older data reads tile
  // (3, 3) with tag 7, while newer data looks one half row lower, at 8 / 2 = 4, and finds tag 3.
  // Event 2 at tile (8, 8) answers at half tile (16, 16) but not at (16, 17).
  const Case cases[] = {
      // Chips in the data's numbering: older data has no positions 16..31.
      {5, 0, 0, 0, 24, 40},
      {4, 3, 4, 0, -1, 20},
      {6, 3, 4, 0, -1, 20},
      {7, 3, 4, 0, 0, 0},
      {4, 7, 8, kHalfTiles, -1, 20},
      // Tiles read the tag under a character's feet; half tiles of older data the
      // tag at the position itself.
      {0, 3, 4, 0, 3, 3},
      {0, 3, 4, kHalfTiles, 7, 7},
      {0, 6, 7, kHalfTiles, 7, 3},
      {8, 3, 4, 0, 7, 7},
      {9, 3, 4, 0, 3, 3},
      {9, 5, 8, kHalfTiles, 0, 0},
      {10, 3, 4, 0, 0, 0},
      // Erased events are not found.
      {1, 8, 8, 0, 2, 2},
      {1, 16, 17, kHalfTiles, -1, -1},
      {1, 16, 16, kHalfTiles, 2, 2},
      {1, 9, 8, 0, -1, -1},
      // Flags 0x10 and 0x200 give 1 + 4; a chip past the flag list -1.
      {17, 0, 0, 0, 5, 5},
      {18, 0, 0, 0, 0, 0},
      {17, 12, 12, 0, -1, -1},
      // Without the scene's tilemap there is no autotile information.
      {11, 3, 4, 0, -1, -1},
      {20, 3, 4, 0, 0, 0},
  };
  // The chips change at data version 230 with UTF-8, the other values at 203.
  for (const auto& [version, utf8] : {std::pair{202, 1}, std::pair{230, 0}, std::pair{230, 1}}) {
    DataVersion(static_cast<int16_t>(version), utf8);
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "version " << version << " utf8 " << utf8 << " code " << c.code
                                      << " at " << c.x << ", " << c.y << (c.extra ? " half" : ""));
      const bool chip_code = c.code >= 4 && c.code <= 7;
      // The pair of version 230 without UTF-8 tells the two rules apart: the chips still use the
      // old column while the other values already use the new one.
      const bool newer = chip_code ? version == 230 && utf8 == 1 : version == 230;
      const int32_t expected = newer ? c.new_data : c.old_data;
      EXPECT_EQ(Position(c.code, c.x, c.y, c.extra), expected);
    }
  }
}

TEST_F(PositionValueTest, AutotileInformationFromTheSceneTilemap) {
  Game_Tilemap tilemap;
  // Screen holds only a pointer to this local tilemap, so it has to be set back to null before the
  // function ends, or it would point at a destroyed object.
  Screen.SceneTilemap = &tilemap;
  DataVersion(229);
  // Each of the four shape digits is reported one higher, so 4321 becomes 5432.
  EXPECT_EQ(Position(11, 3, 4), 4321 + 1111);
  // Half tile (7, 9) is the lower right quarter of tile (3, 4), so only the last shape digit, 1,
  // is reported, again plus one.
  EXPECT_EQ(Position(11, 7, 9, kHalfTiles), 1 + 1);
  EXPECT_EQ(Position(16, 3, 4), -1);
  // Tile (4, 4) holds just the base tile, so there is no shape to report.
  EXPECT_EQ(Position(11, 4, 4), -1);
  DataVersion(230);
  EXPECT_EQ(Position(16, 3, 4), 20);
  Screen.SceneTilemap = nullptr;
}

TEST_F(PositionValueTest, BlockedByTilesByCharacterHeightAndByEvents) {
  struct Case {
    int8_t two_rows;
    int32_t code, x, y, extra, blocked;
  };
  // The wall at tile (10, 10) blocks its own tile for each value of byte 9. With byte 9 at 2 the
  // tile below it, (10, 11), is blocked too, because the character then needs the row above its
  // feet. Code 2 ignores event 2 at (8, 8), while code 3 reports it as blocking.
  const Case cases[] = {
      {0, 2, 10, 10, 0, 1},          {0, 2, 10, 11, 0, 0}, {1, 2, 10, 10, 0, 1},
      {1, 2, 10, 11, 0, 0},          {2, 2, 10, 11, 0, 1}, {0, 2, 20, 20, kHalfTiles, 1},
      {0, 2, 20, 22, kHalfTiles, 0}, {0, 2, 8, 8, 0, 0},   {0, 3, 8, 8, 0, 1},
      {0, 3, 10, 11, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "byte 9 = " << int{c.two_rows} << " code " << c.code << " at " << c.x
                                    << ", " << c.y);
    Game_Settings::SetByte(9, c.two_rows);
    EXPECT_EQ(Position(c.code, c.x, c.y, c.extra), c.blocked);
  }
}

TEST_F(PositionValueTest, APositionOutsideTheMapIsReportedOncePerRunInTestPlay) {
  TestPlayMode = 1;
  DataVersion(230);
  EXPECT_EQ(Position(1, 8, 8), 2);
  // Half tile (39, 29) is the last one of a 20 x 15 map, so it is still inside and must not use up
  // the single report.
  EXPECT_EQ(Position(1, 39, 29, kHalfTiles), -1);
  EXPECT_TRUE(TakeReportedErrorsForTest().empty());
  // The value is read through the map's wrap all the same.
  EXPECT_EQ(Position(5, 28, 8), 40);
  const auto reports = TakeReportedErrorsForTest();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NE(reports[0].second.find("X 28 Y 8"), std::string::npos);
  EXPECT_NE(reports[0].second.find("X 20  Y 15"), std::string::npos);
  // Also outside, but silent, because the first report has switched the check off.
  Position(1, -1, 0);
  EXPECT_TRUE(TakeReportedErrorsForTest().empty());

  // Older data disarms the report without making it.
  PositionCheckOff = 0;
  DataVersion(229);
  Position(1, 40, 0, kHalfTiles);
  DataVersion(230);
  Position(1, 40, 0, kHalfTiles);
  EXPECT_TRUE(TakeReportedErrorsForTest().empty());

  // The stop file, and play outside test play, never report.
  PositionCheckOff = 1;
  Position(1, 40, 0);
  PositionCheckOff = 0;
  TestPlayMode = 0;
  Position(1, 40, 0);
  EXPECT_TRUE(TakeReportedErrorsForTest().empty());
}

}  // namespace

namespace {

using GameValueTest = CharacterValueTest;

TEST_F(GameValueTest, MapMusicMouseAndSettings) {
  // The two MIDI rows expect 0 because there is no player to ask, so the test stops if one exists.
  ASSERT_EQ(MidiPlayer, nullptr);
  struct Case {
    const char* what;
    void (*set)();
    int32_t code, value;
  };
  // A sound slot below the base of 4 is a list entry and is returned as it is, 3, while slot 4
  // belongs to a file name and gives -1. A mouse button gives 2 when newly pressed, 1 while held
  // and 0 when up. During a transfer the target map 4 is reported in place of the current map 1.
  const Case cases[] = {
      {"map", [] {}, 0, 1},
      {"map during a transfer", [] { Screen.MapChangeRequested = 1, Screen.MapChangeTarget = 4; }, 0, 4},
      {"width", [] {}, 15, 20},
      {"height", [] {}, 16, 15},
      {"tileset", [] {}, 25, 0},
      {"events", [] {}, 26, 2},
      {"listed music", [] { SystemState.CurrentBgm = 3, Screen.SoundFileSlotBase[0] = 4; }, 1, 3},
      {"music by file name", [] { SystemState.CurrentBgm = 4, Screen.SoundFileSlotBase[0] = 4; }, 1, -1},
      {"no background sound", [] {}, 2, -1},
      {"no music position", [] {}, 3, 0},
      {"MIDI position without the player", [] { SystemState.CurrentBgm = 0, Sound.midiPlaying = true; }, 3, 0},
      {"MIDI length without the player", [] { SystemState.CurrentBgm = 0, Sound.midiPlaying = true; }, 5, 0},
      {"left pressed", [] { Input.MouseButtons[0] = Input.MouseButtonsPressed[0] = 1; }, 7, 2},
      {"right held", [] { Input.MouseButtons[1] = 1; }, 8, 1},
      {"middle up", [] {}, 9, 0},
      {"mouse x", [] { Input.MouseX = 123; }, 20, 123},
      {"language 0", [] { Game_Settings::SetByte(17, 0); }, 24, 1},
      {"language 2", [] { Game_Settings::SetByte(17, 2); }, 24, 6},
      {"language 10", [] { Game_Settings::SetByte(17, 10); }, 24, 5},
      {"language 110", [] { Game_Settings::SetByte(17, 110); }, 24, 5},
      {"language 11", [] { Game_Settings::SetByte(17, 11); }, 24, 0},
      {"language -3", [] { Game_Settings::SetByte(17, -3); }, 24, 0},
      {"running map event", [] {}, 14, 0},
      {"running common event", [] {}, 17, -1},
      {"main interpreter idle", [] {}, 18, -1},
      {"main interpreter idle line", [] {}, 19, -1},
      {"past the codes", [] {}, 27, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // These globals would carry over from one row to the next; a pending transfer, for instance,
    // would change the map number. The slot base and the language byte are not reset, so rows that
    // read them set them first.
    Screen.MapChangeRequested = 0;
    SystemState.CurrentBgm = SystemState.CurrentBgs = -1;
    Sound.midiPlaying = false;
    Input = Game_Input();
    c.set();
    EXPECT_EQ(Game(c.code), c.value);
  }
}

TEST_F(GameValueTest, AMapWithoutSizeGivesUnwrappedValues) {
  // With a size of 0 there is nothing to wrap by, so raw values come back and no division by the
  // size may take place. Half tiles 41 and -3 give tiles 20 and -1, rounded toward zero.
  Map.Data.Header.Width = Map.Data.Header.Height = 0;
  Player.X = 41;
  Player.Y = -3;
  // 716 pixels across: off the screen, unless taken modulo some map size.
  Player.DrawnX = 700 * 4;
  EXPECT_EQ(Character(-2, 0), 20);
  EXPECT_EQ(Character(-2, 1), -1);
  EXPECT_EQ(Character(-2, 2), 41);
  EXPECT_EQ(Character(-2, 3), -3);
  EXPECT_EQ(Character(-2, 11), 0);
  Input.MouseX = 128 + 2;
  Input.MouseY = 160 + 20;
  // The mouse at (130, 180) is over event 0, drawn from (128, 160), so the 0 here is that event's
  // id; finding nobody would give -1.
  EXPECT_EQ(Game(13), 0);
}

// With the 64 pixel scroll both events start at screen X 64, so 95 is the last column that hits
// and 63 and 96 miss. On the shared cell, Y 180 gives event 0 and Y 170 the two-row event 1, which
// is found although it has no active page; 159 and 192 miss both. An X 640 pixels further left
// hits as well, because the map is 640 pixels wide and wraps.
TEST_F(GameValueTest, TheEventUnderTheMouse) {
  ASSERT_EQ(TileSize, 32);
  // Event 0 stands at half tile (8, 10): drawn at pixel (128, 160); event 1 on the
  // same cell, two rows tall. The view is scrolled 64 pixels right.
  Game_Event& tall = Map.Events[1];
  tall.DrawnX = Map.Events[0].DrawnX;
  tall.DrawnY = Map.Events[0].DrawnY;
  tall.TwoRowsTall = true;
  // The scroll is in quarter pixels like the drawn positions, so this is 64 pixels.
  Map.ScrollX = 64 * 4;
  struct Case {
    int32_t x, y, id;
  };
  const Case cases[] = {{66, 180, 0}, {66, 170, 1},  {66, 159, -1}, {63, 180, -1},
                        {95, 191, 0}, {96, 180, -1}, {66, 192, -1}, {66 - 640, 180, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
    Input.MouseX = c.x;
    Input.MouseY = c.y;
    EXPECT_EQ(Game(13), c.id);
  }
}

// The main list calls common event 3, whose own commands ask for the running event and line. The
// answers describe the called list, not its caller: 500003 is common event 3, and 1 is the
// zero-based line of the second query.
TEST_F(GameValueTest, TheMainInterpretersDeepestEventAndLine) {
  CommonEventTable.assign(4, Game_CommonEvent());
  CommonEventTable[3].Number = 3;
  CommonEventTable[3].Commands = {Command({kCommand, NormalVariable(1), Flags(kGame), 18, 0}),
                                  Command({kCommand, NormalVariable(2), Flags(kGame), 19, 0}), Command({-1})};
  Game_EventInterpreter& main = MainInterpreter;
  main = Game_EventInterpreter();
  main.OwnCommands = {Command({210, 500003}), Command({-1})};
  main.StartList(Game_CommandListRef::Own(), 0, -1);
  main.Update();
  main.Update();
  EXPECT_EQ(Var(1), 500003);
  EXPECT_EQ(Var(2), 1);
  // Leaves the global interpreter idle again, since other tests expect -1 from it.
  main = Game_EventInterpreter();
}

}  // namespace
