// Drawing pictures: geometry by kind, the drawing state and colour passes, shapes,
// windows, map following and the four number classes, read from the draw log.
#include <cmath>
#include <string>
#include <vector>

#include "base/shell_globals.h"
#include "base/start_up_values.h"
#include "data/game_settings.h"
#include "map/game_map.h"
#include "picture_command_args.h"
#include "picture_fixture.h"
#include "state/game_mask_screen.h"

namespace picture_test {
namespace {

using platform::testing::DrawLogEntry;
using Args = std::vector<double>;

constexpr int32_t kFollowsMap = 0x100;
constexpr int32_t kTileEdges = 0x200;
constexpr double kPi = 3.1415926535;

int32_t Percent(int r, int g, int b) { return r * 65536 + g * 256 + b; }

class PictureDrawTest : public PictureTest {
 protected:
  void SetUp() override {
    PictureTest::SetUp();
    File("a.png", Png(64, 32));
    File("w.png", Png(24, 24));
    Map = Game_Map();
    MaskScreen.Created = 0;
    platform::testing::StartDrawLog();
  }
  void TearDown() override {
    Game_Settings::SetValue(kSettingValueDataVersion, version_);
    Map = Game_Map();
    MaskScreen.Created = 0;
    ScreenWidth = width_, ScreenHeight = height_, ScreenScale = scale_, TileSize = tile_;
    SmoothScaling = smooth_;
    PictureTest::TearDown();
  }
  static void Version(int v) { Game_Settings::SetValue(kSettingValueDataVersion, static_cast<int16_t>(v)); }

  // The log of drawing picture `number` once.
  static std::vector<DrawLogEntry> Drawn(int32_t number, bool draw = true) {
    platform::testing::TakeDrawLog();
    At(number).Draw(draw);
    return platform::testing::TakeDrawLog();
  }
  // The calls of one operation, without the handle and flag arguments past `keep`.
  static std::vector<Args> Calls(const std::vector<DrawLogEntry>& log, const std::string& op, size_t keep = 4) {
    std::vector<Args> calls;
    for (const DrawLogEntry& e : log) {
      if (e.operation == op) calls.emplace_back(e.args.begin(), e.args.begin() + std::min(keep, e.args.size()));
    }
    return calls;
  }
  static std::array<double, 4> Box(int32_t n) { return At(n).drawnBox; }
  // Shows a shape on picture `n`, made when missing.
  Game_Picture& Shape(int32_t n, ShowArgs a) {
    a.kind = 4;
    const size_t at = size_t(PictureList.FindIndex(n));
    const bool exists = at < PictureList.records.size() && PictureList.records[at].number == n;
    Game_Picture& p = exists ? PictureList.records[at] : Add(n);
    Show(p, a);
    return p;
  }

  int16_t version_ = Game_Settings::GetValue(kSettingValueDataVersion);
  int32_t width_ = ScreenWidth, height_ = ScreenHeight, scale_ = ScreenScale, tile_ = TileSize;
  uint8_t smooth_ = SmoothScaling;
};

TEST_F(PictureDrawTest, PlainGeometryByAnchorZoomAndPosition) {
  struct Case {
    int anchor, x, y, zoomX, zoomY;
    Args expected;
  };
  // A 64 x 32 cell; codes above 6 act as top-centre.
  const std::vector<Case> cases = {
      {0, 100, 100, 100, 100, {100, 100, 164, 132}}, {1, 100, 100, 100, 100, {68, 84, 132, 116}},
      {2, 100, 100, 100, 100, {100, 68, 164, 100}},  {3, 100, 100, 100, 100, {36, 100, 100, 132}},
      {4, 100, 100, 100, 100, {36, 68, 100, 100}},   {5, 100, 100, 100, 100, {68, 100, 132, 132}},
      {6, 100, 100, 100, 100, {68, 68, 132, 100}},   {9, 100, 100, 100, 100, {68, 100, 132, 132}},
      {0, 10, 20, 150, 50, {10, 20, 106, 36}},       {1, 0, 0, 150, 150, {-48, -24, 48, 24}},
      // Negative edges round down: -31.32 becomes -32.
      {5, -3, -5, 100, 100, {-35, -5, 29, 27}},      {1, 1, 0, 101, 101, {-32, -17, 32, 15}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "anchor " << c.anchor << " at " << c.x << "," << c.y);
    PictureList.Clear(false);
    Game_Picture& p = Add(1);
    Show(p, {.source = "a.png", .x = c.x, .y = c.y, .zoomX = c.zoomX, .zoomY = c.zoomY, .anchor = c.anchor});
    EXPECT_EQ(Calls(Drawn(1), "DrawImageStretched"), std::vector<Args>{c.expected});
    EXPECT_EQ(Box(1), (std::array<double, 4>{c.expected[0], c.expected[2], c.expected[1], c.expected[3]}));
  }
}

TEST_F(PictureDrawTest, HiddenErasedAndTimedErase) {
  Game_Picture& hidden = Add(1);
  EXPECT_TRUE(Drawn(1).empty());
  EXPECT_EQ(hidden.drawnBox[0], Game_Picture::kUndrawnEdge);

  Game_Picture& p = Add(2);
  Show(p, {.source = "a.png", .x = 10, .y = 10, .opacity = 200});
  EXPECT_EQ(p.durationFrames, 0);
  Drawn(2);
  EXPECT_EQ(p.durationFrames, 1);
  const auto box = p.drawnBox;
  p.erased = 1;
  p.xTarget = 50;
  EXPECT_TRUE(Drawn(2).empty());
  EXPECT_EQ(p.drawnBox, box);
  p.erased = 0;
  p.xTarget = 10;

  // A move under way, then a timed erase: the picture stops where it stands and fades.
  Move(p, {.x = 110, .y = 10, .duration = 30});
  p.remainingFrames = 15;
  p.Erase(30, 0, Game_Picture::kKeepColour);
  p.remainingFrames = 12;
  const auto log = Drawn(2);
  EXPECT_EQ(Calls(log, "DrawImageStretched"), (std::vector<Args>{{110, 10, 174, 42}}));
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log[0].context.blend_param, 200 * 12 / 30);
  EXPECT_EQ(p.drawnOpacity, 80);
  EXPECT_EQ(p.xStart, 110);
}

TEST_F(PictureDrawTest, TurnedImagesByDataVersionAndAnchor) {
  struct Case {
    int version, anchor;
    std::string op;
    Args expected;  // x, y, then the rates
  };
  // 64 x 32 cell at (100, 100), zoom 200 x 100, turned 90 degrees.
  const float rx = 2.0f, ry = 1.0f;
  const std::vector<Case> cases = {
      {230, 0, "DrawImageRotatedAbout", {164, 116, 32, 16, rx, ry}},
      {230, 1, "DrawImageRotatedAbout", {100, 100, 32, 16, rx, ry}},
      // Anchor 5: the reference is the top edge's right end, corrected back to the centre.
      {230, 5, "DrawImageRotatedAbout", {164 - 64, 100 + 16, 32, 16, rx, ry}},
      {229, 0, "DrawImageRotated", {164, 116, 2}},
      {229, 1, "DrawImageRotated", {100, 100, 2}},
      // Below 230 no correction: it turns about the right end of its top edge.
      {229, 5, "DrawImageRotated", {164, 100, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "version " << c.version << " anchor " << c.anchor);
    Version(c.version);
    PictureList.Clear(false);
    Game_Picture& p = Add(1);
    Show(p, {.source = "a.png", .x = 100, .y = 100, .zoomX = 200, .angle = 900, .anchor = c.anchor});
    const auto log = Drawn(1);
    const auto calls = Calls(log, c.op, c.expected.size());
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], c.expected);
    const auto& entry = *std::find_if(log.begin(), log.end(), [&](auto& e) { return e.operation == c.op; });
    EXPECT_NEAR(entry.args[c.expected.size()], 900 * kPi / 1800, 1e-6);
    // The stored rectangle is the unturned one.
    EXPECT_EQ(p.drawnBox[1] - p.drawnBox[0], 128);
  }
}

TEST_F(PictureDrawTest, FourCornerOrderAndTurn) {
  Game_Picture& p = Add(1);
  ShowFourCorner(p, {.source = "a.png"}, {10, 20, 110, 20, 10, 70, 110, 70});
  EXPECT_EQ(Calls(Drawn(1), "DrawImageCorners", 8), (std::vector<Args>{{10, 20, 110, 20, 110, 70, 10, 70}}));
  EXPECT_EQ(p.drawnCornerX, (std::array<double, 4>{10, 110, 10, 110}));
  // A half turn about the corners' mean (60, 45), then x halved about it. The turn's
  // pi is a little short, so truncation takes some corners a pixel inwards.
  p.angleTarget = p.angleStart = 1800;
  p.zoomXTarget = p.zoomXStart = 50;
  EXPECT_EQ(Calls(Drawn(1), "DrawImageCorners", 8), (std::vector<Args>{{85, 69, 35, 70, 34, 20, 84, 19}}));
  EXPECT_EQ(p.drawnCornerY, (std::array<double, 4>{69, 70, 19, 20}));
}

TEST_F(PictureDrawTest, ColourPassesAndBase) {
  Game_Picture& p = Add(1);
  Show(p, {.source = "a.png", .colour = Percent(150, 100, 50)});
  auto log = Drawn(1);
  ASSERT_EQ(log.size(), 2u);
  auto bright = [](const DrawLogEntry& e) {
    return std::array<int, 3>{e.context.bright_red, e.context.bright_green, e.context.bright_blue};
  };
  EXPECT_EQ(bright(log[0]), (std::array<int, 3>{255, 255, 128}));
  EXPECT_EQ(log[0].context.blend_mode, platform::kBlendAlpha);
  EXPECT_EQ(bright(log[1]), (std::array<int, 3>{127, 0, 0}));
  EXPECT_EQ(log[1].context.blend_mode, platform::kBlendAdd);
  const auto after = platform::GetDrawContext();
  EXPECT_EQ(after.blend_mode, platform::kBlendNone);
  EXPECT_EQ(after.bright_blue, 255);

  // A negative number under a darkening tone: the base dims from data version 306.
  SystemState.ToneCurrent = {-100, 20, 0};
  Game_Picture& below = Add(-1);
  Show(below, {.source = "a.png"});
  struct Case {
    int32_t number;
    int version;
    std::array<int, 3> expected;
  };
  for (const Case& c : std::vector<Case>{{-1, 305, {255, 255, 255}}, {-1, 306, {155, 255, 255}}, {1, 306, {255, 255, 128}}}) {
    Version(c.version);
    log = Drawn(c.number);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(bright(log[0]), c.expected) << c.number << " " << c.version;
  }
}

TEST_F(PictureDrawTest, BlendTableMaskAndNearestSampling) {
  Game_Picture& p = Add(1);
  Show(p, {.source = "a.png", .opacity = 128});
  const std::vector<std::pair<int, int>> blends = {{0, platform::kBlendAlpha},          {1, platform::kBlendAdd},
                                                    {2, platform::kBlendSubtract},       {3, platform::kBlendMultiplyAlpha},
                                                    {4, platform::kBlendInvertedSource}, {5, platform::kBlendAlpha},
                                                    {14, platform::kBlendAlpha}};
  for (auto [mode, kit] : blends) {
    p.blendMode = mode;
    const auto log = Drawn(1);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].context.blend_mode, kit) << mode;
    EXPECT_EQ(log[0].context.blend_param, 128);
  }
  p.blendMode = 0;

  // Without the mask screen the flag is never touched.
  platform::SetUseMask(true);
  p.maskMode = 0;
  EXPECT_TRUE(Drawn(1)[0].context.use_mask);
  MaskScreen.Created = 1;
  struct Case {
    int mode;
    bool before, drawn;
  };
  for (const Case& c : std::vector<Case>{{-1, true, false}, {0, true, false}, {1, false, true}, {2, true, true}, {2, false, false}}) {
    platform::SetUseMask(c.before);
    p.maskMode = c.mode;
    EXPECT_EQ(Drawn(1)[0].context.use_mask, c.drawn) << c.mode << " " << c.before;
  }

  SmoothScaling = 1;
  platform::SetDrawMode(platform::kDrawBilinear);
  p.nearestFilter = 1;
  EXPECT_EQ(Drawn(1)[0].context.draw_mode, platform::kDrawNearest);
  EXPECT_EQ(platform::GetDrawContext().draw_mode, platform::kDrawBilinear);
}

TEST_F(PictureDrawTest, NothingDrawnButGeometryKept) {
  Game_Picture& p = Add(1);
  Show(p, {.source = "a.png", .x = 5, .y = 6, .pattern = 2});
  // A cell beyond the one handle draws nothing, as one of 0 does; the box is stored.
  EXPECT_TRUE(Drawn(1).empty());
  EXPECT_EQ(p.drawnBox, (std::array<double, 4>{5, 69, 6, 38}));
  p.pattern = 0;
  EXPECT_TRUE(Drawn(1).empty());
  p.pattern = 1;
  p.opacityTarget = 0;
  EXPECT_TRUE(Drawn(1).empty());
  p.opacityTarget = 255;
  // Off screen: right of it, and above the 10-pixel margin.
  p.xTarget = 641;
  EXPECT_TRUE(Drawn(1).empty());
  p.xTarget = 0;
  p.yTarget = -43;
  EXPECT_TRUE(Drawn(1).empty());
  p.yTarget = -42;
  EXPECT_EQ(Drawn(1).size(), 1u);
  EXPECT_TRUE(Drawn(1, false).empty());
  // A cut-out beyond the image derives nothing and draws nothing; a good one is drawn
  // from its own handle, deleted right after.
  const int images = platform::ImageCount();
  p.cutOut = 1;
  p.cutX = 100, p.cutY = 0, p.cutWidth = 10, p.cutHeight = 10;
  EXPECT_TRUE(Drawn(1).empty());
  p.cutX = 4;
  const auto log = Drawn(1);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(log[0].args[4], p.divisionHandles[0]);
  EXPECT_EQ(platform::ImageCount(), images);
}

TEST_F(PictureDrawTest, Shapes) {
  const uint32_t white = platform::ColorOf(255, 255, 255);
  // A square 5 pixels wide at zoom 150.
  for (auto [anchor, x, from, to] : std::vector<std::array<int, 4>>{{0, 0, 0, 8}, {3, 8, 0, 8}, {1, 10, 6, 13}}) {
    PictureList.Clear(false);
    Shape(1, {.source = "<SQUARE>", .dx = 5, .dy = 5, .x = x, .zoomX = 150, .anchor = anchor});
    const auto calls = Calls(Drawn(1), "DrawBox", 6);
    ASSERT_EQ(calls.size(), 1u) << anchor;
    EXPECT_EQ(calls[0][0], from) << anchor;
    EXPECT_EQ(calls[0][2], to) << anchor;
    EXPECT_EQ(calls[0][4], white);
  }
  // A mirroring zoom leaves a square's edges as they come.
  PictureList.Clear(false);
  Shape(1, {.source = "<SQUARE>", .dx = 10, .dy = 10, .x = 50, .y = 50, .zoomX = -100});
  EXPECT_EQ(Calls(Drawn(1), "DrawBox"), (std::vector<Args>{{50, 50, 40, 60}}));

  Shape(2, {.source = "<LINE>", .dx = 30, .dy = 10, .x = 5, .y = 5});
  EXPECT_EQ(Calls(Drawn(2), "DrawLine", 6), (std::vector<Args>{{5, 5, 35, 15, double(white), 1}}));
  Shape(3, {.source = "<CIRCLE>", .dx = 30, .dy = 11, .x = 5, .y = 5});
  EXPECT_EQ(Calls(Drawn(3), "DrawEllipse", 6), (std::vector<Args>{{20, 10, 15, 5, double(white), 1}}));

  const std::vector<std::pair<std::string, Args>> triangles = {
      {"<TRI-DOWN>", {0, 0, 20, 0, 10, 10}},
      {"<TRI-LEFT>", {20, 0, 20, 10, 0, 5}},
      {"<TRI-RIGHT>", {0, 0, 0, 10, 20, 5}},
      {"<TRI-UP>", {0, 10, 20, 10, 10, 0}},
  };
  for (const auto& [source, expected] : triangles) {
    Shape(4, {.source = source, .dx = 20, .dy = 10});
    EXPECT_EQ(Calls(Drawn(4), "DrawTriangle", 6), std::vector<Args>{expected}) << source;
  }
  At(4).shapeParam = 5;
  EXPECT_TRUE(Drawn(4).empty());
}

TEST_F(PictureDrawTest, GradientBands) {
  Shape(1, {.source = "<GRADX-999-000>", .dx = 100, .dy = 20, .x = 10, .y = 5});
  auto boxes = Calls(Drawn(1), "DrawBox", 5);
  ASSERT_EQ(boxes.size(), 101u);
  EXPECT_EQ(boxes[0], (Args{10, 5, 11, 25, double(platform::ColorOf(255, 255, 255))}));
  EXPECT_EQ(boxes[50], (Args{60, 5, 61, 25, double(platform::ColorOf(128, 128, 128))}));
  // The last box, in the second colour, has no width left.
  EXPECT_EQ(boxes[100], (Args{110, 5, 110, 25, double(platform::ColorOf(0, 0, 0))}));

  // Rows downwards at screen scale 2: bands of two pixels, colour digits capped at 255.
  ScreenScale = 2;
  Shape(2, {.source = "<GRADY-000-911>", .dx = 10, .dy = 3});
  boxes = Calls(Drawn(2), "DrawBox", 5);
  EXPECT_EQ(boxes, (std::vector<Args>{{0, 0, 20, 2, double(platform::ColorOf(0, 0, 0))},
                                      {0, 2, 20, 4, double(platform::ColorOf(85, 9, 9))},
                                      {0, 4, 20, 6, double(platform::ColorOf(170, 19, 19))},
                                      {0, 6, 20, 6, double(platform::ColorOf(255, 29, 29))}}));
  ScreenScale = 1;
  // A huge zoom draws only the bands on screen, then the far box.
  Shape(3, {.source = "<GRADX-900-009>", .dx = 100, .dy = 10, .x = -500000, .zoomX = 1000000});
  EXPECT_LE(Calls(Drawn(3), "DrawBox").size(), 700u);
}

TEST_F(PictureDrawTest, WindowPictures) {
  // A 24 x 24 image: cells of 8 x 8.
  Game_Picture& w = Window(1, "w.png", 24, 40, 30);
  Show(w, {.source = "w.png", .dx = 40, .dy = 30, .x = 100, .y = 50, .kind = 4});
  auto log = Drawn(1);
  ASSERT_EQ(log.size(), 9u);
  // Corners first, then the left and right edges, the top, the centre and the bottom.
  const std::array<int, 9> cells{0, 2, 6, 8, 3, 5, 1, 4, 7};
  std::vector<Args> rects;
  for (size_t i = 0; i < log.size(); ++i) {
    EXPECT_EQ(log[i].operation, "DrawImageStretchedF");
    EXPECT_EQ(log[i].args[4], w.divisionHandles[size_t(cells[i])]);
    rects.emplace_back(log[i].args.begin(), log[i].args.begin() + 4);
  }
  EXPECT_EQ(rects, (std::vector<Args>{{100, 50, 108, 58},
                                      {132, 50, 140, 58},
                                      {100, 72, 108, 80},
                                      {132, 72, 140, 80},
                                      {100, 58, 108, 72},
                                      {132, 58, 140, 72},
                                      {108, 50, 132, 58},
                                      {108, 58, 132, 72},
                                      {108, 72, 132, 80}}));
  // A mirroring zoom: the rectangle is ordered.
  w.zoomXTarget = w.zoomXStart = -100;
  EXPECT_EQ(Calls(Drawn(1), "DrawImageStretchedF")[0], (Args{60, 50, 68, 58}));
  w.zoomXTarget = w.zoomXStart = 100;

  // Tiled edges: offsets centre the pattern; the centre turns with the picture.
  Show(w, {.source = "w.png", .dx = 40, .dy = 30, .x = 100, .y = 50, .flags = kTileEdges, .angle = 900, .kind = 4});
  log = Drawn(1);
  const auto tiles = Calls(log, "DrawImageTiled", 8);
  // Tx = ((140 - 8 - 100) mod 16) / 2 = 0, Ty = ((80 - 8 - 50) mod 16) / 2 = 3.
  EXPECT_EQ(tiles, (std::vector<Args>{{100, 58, 108, 72, 0, 3, 1, 0},
                                      {132, 58, 140, 72, 0, 3, 1, 0},
                                      {108, 50, 132, 58, 0, 0, 1, 0},
                                      {108, 58, 132, 72, 0, 3, 1, 900 * kPi / 1800},
                                      {108, 72, 132, 80, 0, 0, 1, 0}}));

  // Empty cells (a record with a cell size of 0) are not tiled; the corners still draw.
  w.cellWidth = w.cellHeight = 0;
  log = Drawn(1);
  EXPECT_TRUE(Calls(log, "DrawImageTiled").empty());
  EXPECT_EQ(Calls(log, "DrawImageStretchedF").size(), 4u);
  // A 2 x 2 image cannot be cut 3 x 3: the window draws nothing.
  Game_Picture& small = Window(2, "s.png", 2, 10, 10);
  Show(small, {.source = "s.png", .dx = 10, .dy = 10, .flags = kTileEdges, .kind = 4});
  EXPECT_TRUE(Drawn(2).empty());
}

TEST_F(PictureDrawTest, MapFollowingAndWrapping) {
  Map.Data.Header.Width = 20;
  Map.Data.Header.Height = 15;
  TileSize = 16;  // a 320 x 240 map on a 640 x 480 screen: margins -160 and -120
  Game_Picture& p = Add(1);
  Show(p, {.source = "a.png", .x = 100, .y = 100, .flags = kFollowsMap});
  p.followsMap = 1;
  Map.ScrollX = 41;  // quarter pixels: 10 pixels
  Map.ScrollY = -6;
  EXPECT_EQ(Calls(Drawn(1), "DrawImageStretched"), (std::vector<Args>{{90, 101, 154, 133}}));

  Map.LoopHorizontal = Map.LoopVertical = 1;
  struct Case {
    int x, y;
    Args expected;
    int wrapX, wrapY;
  };
  const std::vector<Case> cases = {
      {-161, 0, {159, 0, 223, 32}, 320, 0},       {-160, 0, {-160, 0, -96, 32}, 0, 0},
      {641, 0, {321, 0, 385, 32}, -320, 0},       {1300, 0, {660, 0, 724, 32}, -640, 0},
      {0, -121, {0, 119, 64, 151}, 0, 240},       {0, 481, {0, 241, 64, 273}, 0, -240},
  };
  Map.ScrollX = Map.ScrollY = 0;
  for (const Case& c : cases) {
    p.xTarget = c.x, p.yTarget = c.y;
    Drawn(1, false);
    EXPECT_EQ(p.drawnBox, (std::array<double, 4>{c.expected[0], c.expected[2], c.expected[1], c.expected[3]}))
        << c.x << "," << c.y;
    EXPECT_EQ(p.mapWrapX, c.wrapX);
    EXPECT_EQ(p.mapWrapY, c.wrapY);
  }

  // A four-corner picture already moves down at the margin itself.
  Game_Picture& q = Add(2);
  ShowFourCorner(q, {.source = "a.png"}, {0, -120, 10, -120, 0, -120, 10, -120});
  q.followsMap = 1;
  Drawn(2, false);
  EXPECT_EQ(q.drawnCornerY[0], 120);
  EXPECT_EQ(q.mapWrapY, 240);
}

TEST_F(PictureDrawTest, TurnedStringPictureOrigin) {
  Game_Picture& p = Add(1);
  p.ShowText(100, 50, 1, 255, 0, 0, 100, 100, 900, 0, kNeutralColour, 0, false, "Hi");
  ASSERT_GT(p.cellWidth, 0);
  const double w = p.cellWidth, h = p.cellHeight;
  Drawn(1);
  // Turned a quarter about its centre, the rectangle's top-left lands at the bottom-left.
  EXPECT_NEAR(p.textContext.originX, 100 + w / 2 + h / 2, 1e-3);
  EXPECT_NEAR(p.textContext.originY, 50 + h / 2 - w / 2, 1e-3);
  EXPECT_EQ(p.drawnBox, (std::array<double, 4>{100, 100 + w, 50, 50 + h}));
  // Following the map shifts the origin by the scroll.
  p.followsMap = 1;
  Map.ScrollX = 40;
  Drawn(1);
  EXPECT_NEAR(p.textContext.originX, 90 + w / 2 + h / 2, 1e-3);
}

TEST_F(PictureDrawTest, LayersByNumberClass) {
  const std::vector<int32_t> numbers = {-100001, -100000, -99999, -1, 0, 99999, 100000};
  // Each picture stands at x = its place in the list, so the log names it.
  for (size_t i = 0; i < numbers.size(); ++i) Show(Add(numbers[i]), {.source = "a.png", .x = int32_t(i)});
  auto drawn_in = [&](int layer) {
    platform::testing::TakeDrawLog();
    PictureList.DrawLayer(layer);
    std::vector<int32_t> drawn;
    for (const auto& e : platform::testing::TakeDrawLog()) drawn.push_back(numbers[size_t(e.args[0])]);
    return drawn;
  };
  using N = std::vector<int32_t>;
  EXPECT_EQ(drawn_in(-2), (N{-100001, -100000}));
  EXPECT_EQ(drawn_in(-1), (N{-99999, -1}));
  EXPECT_EQ(drawn_in(0), (N{0, 99999}));
  EXPECT_EQ(drawn_in(1), (N{100000}));
  EXPECT_EQ(drawn_in(2), N{});
  EXPECT_EQ(drawn_in(-3), N{});

  MaskScreen.Created = 1;
  At(0).maskMode = 1;
  platform::testing::TakeDrawLog();
  PictureList.DrawLayer(0);
  EXPECT_TRUE(platform::testing::TakeDrawLog()[0].context.use_mask);
  EXPECT_FALSE(platform::GetDrawContext().use_mask);
}

}  // namespace
}  // namespace picture_test
