// What scripts read of a picture, and the hit test against the mouse.
#include "base/start_up_values.h"
#include "data/game_settings.h"
#include "map/game_map.h"
#include "picture_command_args.h"
#include "picture_fixture.h"
#include "platform/movies.h"
#include "state/game_input.h"
#include "support/movie_files.h"

namespace picture_test {
namespace {

// Shows pictures through the command helpers, then reads them back as integers through
// GetProperty, whose property 8 is the hit test against the mouse. The results depend on global
// state: the map scroll, the mouse position in Input, the tile size and the data version setting.
// SetUp starts every test from a new map, a new input and version 300, and TearDown puts back the
// saved values before the base fixture closes. Tests that need an older version call Version
// again, and UnderMouse moves the mouse before it asks.
class PicturePropertiesTest : public PictureTest {
 protected:
  void SetUp() override {
    PictureTest::SetUp();
    File("a.png", Png(64, 32));
    Map = Game_Map();
    Input = Game_Input();
    Version(300);
  }
  void TearDown() override {
    Game_Settings::SetValue(kSettingValueDataVersion, version_);
    Map = Game_Map();
    Input = Game_Input();
    TileSize = tile_;
    PictureTest::TearDown();
  }
  static void Version(int v) { Game_Settings::SetValue(kSettingValueDataVersion, static_cast<int16_t>(v)); }
  static int32_t UnderMouse(Game_Picture& p, int x, int y) {
    Input.MouseX = x;
    Input.MouseY = y;
    return p.GetProperty(8);
  }

  // Read when GoogleTest constructs the fixture, before SetUp sets version 300, so TearDown
  // restores the value from outside the test.
  int16_t version_ = Game_Settings::GetValue(kSettingValueDataVersion);
  int32_t tile_ = TileSize;
};

TEST_F(PicturePropertiesTest, PropertiesOfEachKindOfPicture) {
  enum { kImage = 1, kShape, kText, kCorners, kFollows };
  // Every record is added before a reference is taken: the records sit in a vector, and a later
  // Add may move them.
  for (int32_t n = kImage; n <= kFollows; ++n) Add(n);
  // An image reports its size unzoomed, 64 wide even at zoom 150. The shape below reports 40 * 150
  // / 100 = 60.
  Show(At(kImage), {.source = "a.png", .x = 10, .y = 20, .pattern = 1, .opacity = 200, .zoomX = 150, .zoomY = 200,
                    .angle = 300});
  Show(At(kShape), {.source = "<SQUARE>", .dx = 40, .dy = 30, .x = -5, .y = 7, .zoomX = 150, .zoomY = 100, .kind = 4});
  At(kText).ShowText(30, 40, 1, 255, 0, 0, 100, 200, 0, 0, kNeutralColour, 0, false, "Hello");
  // The y values 2, 3, 21 and 22 add up to 48, so property 1 reads 12. The x sum stays at 0, 0, 0
  // and then becomes 3, and 3 / 4 gives 0, where an untruncated sum of 5 would give 1.
  ShowFourCorner(At(kCorners), {.source = "a.png"}, {1, 2, 11, 3, 4, 21, 13, 22});
  // The shown corner x values 0.5, 0.5, 0.5 and 3.5: the running sum truncates each.
  At(kCorners).cornerXTarget = {0.5, 0.5, 0.5, 3.5};
  Map.ScrollX = 256;  // quarter pixels: 64 pixels
  Show(At(kFollows), {.source = "a.png", .x = 100, .y = 50});
  At(kFollows).followsMap = 1;
  struct Row {
    int32_t number, kind, expected;
  } rows[] = {
      {kImage, 0, 10},    {kImage, 1, 20},    {kImage, 2, 64},     {kImage, 3, 32},     {kImage, 4, 1},
      {kImage, 5, 200},   {kImage, 6, 300},   {kImage, 7, 150},    {kImage, 9, 1},      {kImage, 10, -1},
      {kImage, 11, 150},  {kImage, 12, 200},  {kImage, 13, -1},    {kImage, 20, -1},    {kImage, 23, -1},
      {kImage, -1, -1},   {kImage, 21, 0},    {kImage, 22, 0},     {kShape, 0, -5},     {kShape, 2, 60},
      {kShape, 3, 30},    {kText, 7, 200},    {kText, 10, 0},      {kCorners, 0, 0},    {kCorners, 1, 12},
      {kCorners, 13, 0},  {kCorners, 14, 2},  {kCorners, 15, 0},   {kCorners, 16, 3},   {kCorners, 17, 0},
      {kCorners, 18, 21}, {kCorners, 19, 3},  {kCorners, 20, 22},  {kFollows, 0, 36},   {kFollows, 1, 50},
  };
  for (const Row& row : rows) EXPECT_EQ(At(row.number).GetProperty(row.kind), row.expected) << row.number << " " << row.kind;
  // A wrapped picture gains its wrap; a following picture's corners lose the scroll too.
  At(kFollows).mapWrapX = 320;
  EXPECT_EQ(At(kFollows).GetProperty(0), 356);
  At(kCorners).followsMap = 1;
  // 0.5 - 64 is -63.5, truncated towards zero.
  EXPECT_EQ(At(kCorners).GetProperty(15), -63);
}

TEST_F(PicturePropertiesTest, ShownStateAndRevealAndZoom) {
  Add(1);
  Add(2);
  Game_Picture& p = At(1);
  Show(p, {.source = "a.png", .zoomX = 100, .zoomY = 200});
  EXPECT_EQ(p.GetProperty(7), 200);
  p.Erase(3, 0, 0);
  for (int left = 3; left > 0; --left) {
    // The frames are counted down by hand, as no update runs here. Property 9 drops to 0 with the
    // last frame, before erased is set.
    ASSERT_EQ(p.remainingFrames, left);
    EXPECT_EQ(p.GetProperty(9), 1);
    --p.remainingFrames;
  }
  EXPECT_EQ(p.GetProperty(9), 0);
  p.erased = 1;
  EXPECT_EQ(p.GetProperty(9), 0);

  Game_Picture& text = At(2);
  text.ShowText(0, 0, 1, 255, 0, 0, 100, 100, 0, 0, kNeutralColour, 0, false, "Hello");
  text.textContext.workText = "Hello";
  text.textContext.revealSpeed = 30;
  text.textContext.revealed = 2;
  EXPECT_EQ(text.GetProperty(10), 0);
  // Five characters plus the frame factor less one is a count at which the text reads as fully
  // revealed; 2 is not.
  text.textContext.revealed = 5 + FrameFactor - 1;
  EXPECT_EQ(text.GetProperty(10), 1);
}

TEST_F(PicturePropertiesTest, MoviePositionAndLength) {
  test_support::MovieSpec spec;
  spec.fps = 10;
  // 20 frames at 10 per second last 2000 ms.
  spec.frames.assign(20, 0x4080C0);
  File("m.ogv", test_support::MakeTheoraMovie(spec));
  Game_Picture& movie = Add(1);
  Show(movie, {.source = "m.ogv"});
  ASSERT_EQ(movie.isMovie, 1);
  EXPECT_EQ(movie.GetProperty(22), 2000);
  platform::SeekMovie(movie.imageHandle, 1990);
  // A seek need not land on the exact millisecond, so the position reached is read back instead of
  // assuming 1990.
  const int32_t position = platform::TellMovie(movie.imageHandle);
  movie.moviePlaying = 1;
  EXPECT_EQ(movie.GetProperty(21), position);
  // Stopped within 24 ms of its end, a movie reports its whole length.
  movie.moviePlaying = 0;
  EXPECT_EQ(movie.GetProperty(21), 2000 - position <= 24 ? 2000 : position);
  platform::SeekMovie(movie.imageHandle, 500);
  EXPECT_EQ(movie.GetProperty(21), platform::TellMovie(movie.imageHandle));
}

// A 64 x 32 picture centred on (100, 100): drawn from (68, 84) to (132, 116).
TEST_F(PicturePropertiesTest, HitTestOfBoxesAndTurnedPictures) {
  Add(1);
  Add(2);
  Game_Picture& p = At(1);
  Show(p, {.source = "a.png", .x = 100, .y = 100, .anchor = 1});
  // Angles are in tenths of a degree. A quarter turn about (100, 100) gives a box from (84, 68) to
  // (116, 132), so (100, 70) comes in and (70, 100) falls out. Version 229 ignores the turn, 230
  // honours it. The far edge still hits: 132 is in, 133 is out.
  struct Row {
    int version, angle, offset;
    int x, y, expected;
  } rows[] = {
      {300, 0, 0, 68, 84, 1},    {300, 0, 0, 132, 116, 1}, {300, 0, 0, 133, 100, 0}, {300, 0, 0, 100, 83, 0},
      {300, 900, 0, 100, 70, 1}, {300, 900, 0, 70, 100, 0}, {229, 900, 0, 100, 70, 0}, {229, 900, 0, 70, 100, 1},
      {230, 900, 0, 100, 70, 1},
      // The angle offset counts, running or not.
      {300, 0, 900, 100, 70, 1}, {300, 0, 900, 70, 100, 0},
  };
  for (const Row& row : rows) {
    Version(row.version);
    // Start and target are equal, so no half-finished move can alter the angle.
    p.angleTarget = p.angleStart = row.angle;
    p.angleOffsetTarget = p.angleOffsetStart = row.offset;
    EXPECT_EQ(UnderMouse(p, row.x, row.y), row.expected)
        << row.version << " " << row.angle << " " << row.offset << " at " << row.x << "," << row.y;
  }
  p.angleTarget = p.angleStart = p.angleOffsetTarget = p.angleOffsetStart = 0;
  platform::testing::StartDrawLog();
  EXPECT_EQ(UnderMouse(p, 100, 100), 1);
  EXPECT_TRUE(platform::testing::TakeDrawLog().empty());
  platform::testing::StopDrawLog();
  p.erased = 1;
  EXPECT_EQ(UnderMouse(p, 100, 100), 0);

  // A turned shape is tested by its box.
  Game_Picture& shape = At(2);
  // This is the same box as the picture's, at version 300 left by the last row, yet the turn does
  // not count.
  Show(shape, {.source = "<SQUARE>", .dx = 64, .dy = 32, .x = 68, .y = 84, .angle = 900, .kind = 4});
  EXPECT_EQ(UnderMouse(shape, 70, 100), 1);
  EXPECT_EQ(UnderMouse(shape, 100, 70), 0);
}

TEST_F(PicturePropertiesTest, AnEmptyTextHasNoSizeAndIsNeverHit) {
  Game_Picture& p = Add(1);
  p.ShowText(10, 10, 1, 255, 0, 0, 100, 100, 0, 0, kNeutralColour, 0, false, "Hello");
  // The point (12, 12) is two pixels in from the corner, so the text must be larger than that for
  // the hit below.
  ASSERT_GT(p.GetProperty(2), 2);
  ASSERT_GT(p.GetProperty(3), 2);
  EXPECT_EQ(UnderMouse(p, 12, 12), 1);
  p.ShowText(10, 10, 1, 255, 0, 0, 100, 100, 0, 0, kNeutralColour, 0, false, "");
  EXPECT_EQ(p.GetProperty(2), 0);
  EXPECT_EQ(p.GetProperty(3), 0);
  EXPECT_EQ(UnderMouse(p, 12, 12), 0);
}

TEST_F(PicturePropertiesTest, HitTestOfFourCorners) {
  Game_Picture& p = Add(1);
  // A quadrilateral: top-left, top-right, bottom-left, bottom-right.
  ShowFourCorner(p, {.source = "a.png"}, {10, 10, 50, 10, 10, 40, 60, 50});
  // At y 20 the right edge is at x 52.5, which leaves 60 outside. At version 229 the point (55,
  // 12) hits by the box from (10, 10) to (60, 50), although the slanted edge is at x 50.5 there.
  struct Row {
    int version, x, y, expected;
  } rows[] = {
      {300, 15, 35, 1}, {300, 45, 15, 1}, {300, 50, 40, 1}, {300, 20, 12, 1},
      {300, 60, 20, 0}, {300, 10, 45, 0}, {300, 10, 10, 0},  // on a corner: no angle, outside
      {229, 55, 12, 1}, {229, 61, 20, 0},                    // the corners' bounding box
  };
  for (const Row& row : rows) {
    Version(row.version);
    EXPECT_EQ(UnderMouse(p, row.x, row.y), row.expected) << row.version << " at " << row.x << "," << row.y;
  }
}

}  // namespace
}  // namespace picture_test
