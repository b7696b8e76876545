// The demo game, started in this process up to its first frames: a drawn frame draws
// its steps in order, with the kit's drawing calls where the steps make them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/data_folder.h"
#include "base/error_report.h"
#include "base/shell_globals.h"
#include "base/start_up_values.h"
#include "data/database_files.h"
#include "data/game_data_file_stream.h"
#include "data/game_save_stream.h"
#include "data/game_settings.h"
#include "demo_game_fixture.h"
#include "interpreter/common_events.h"
#include "interpreter/game_variable_store.h"
#include "map/game_map.h"
#include "map/game_player.h"
#include "pictures/game_picture_list.h"
#include "platform/files.h"
#include "platform/graphics_testing.h"
#include "platform/testing.h"
#include "shell/game_scene.h"
#include "shell/scene_frame_services.h"
#include "shell/title_start.h"
#include "state/game_screen.h"
#include "state/game_system_state.h"
#include "support/demo_game_writer.h"
#include "support/temp_folder.h"
#include "text/game_font_cache.h"

namespace {

using Log = std::vector<std::string>;

// The real frame, with the draw steps noted as they start.
class NotingFrameServices : public SceneFrameServices {
 public:
  Log log;
  void Note(const std::string& step) {
    // The map's tiles are images drawn one by one; the tile tests look at them.
    for (const auto& entry : platform::testing::TakeDrawLog()) {
      if (entry.operation != "DrawImage") log.push_back("kit " + entry.operation);
    }
    log.push_back(step);
  }
  void ChangeMap(Game_Scene& scene) override {
    Note("change map");
    SceneFrameServices::ChangeMap(scene);
  }
  void FlushPendingSaves() override {
    Note("flush saves");
    SceneFrameServices::FlushPendingSaves();
  }
  void DrawFilters(int pass) override {
    Note("filters " + std::to_string(pass));
    SceneFrameServices::DrawFilters(pass);
  }
  void DrawMap(Game_Scene& scene) override {
    Note("map");
    SceneFrameServices::DrawMap(scene);
  }
  void DrawPositiveTone() override {
    Note("positive tone");
    SceneFrameServices::DrawPositiveTone();
  }
  int CaptureMapLayer() override {
    Note("capture");
    return SceneFrameServices::CaptureMapLayer();
  }
  void DrawPictureLayer(int32_t number_class) override {
    Note("pictures " + std::to_string(number_class));
    SceneFrameServices::DrawPictureLayer(number_class);
  }
  void DrawMessageWindow(Game_Scene& scene) override {
    Note("message window");
    SceneFrameServices::DrawMessageWindow(scene);
  }
  void DrawChoiceWindow(Game_Scene& scene) override {
    Note("choice window");
    SceneFrameServices::DrawChoiceWindow(scene);
  }
  void DrawTransition() override {
    Note("transition");
    SceneFrameServices::DrawTransition();
  }
  void DrawDebugOverlay() override {
    Note("overlay");
    SceneFrameServices::DrawDebugOverlay();
  }
  Log Finished() {
    Note("end");
    return log;
  }
};

using DemoGameFrameTest = shell_test::DemoGameTest;

// The real title start, except that ending the program is only noted.
class NotingExitServices : public TitleStartServices {
 public:
  int exits = 0;
  void ExitGame() override { ++exits; }
};

TEST_F(DemoGameFrameTest, DrawnFramesFollowTheDrawOrder) {
  Game_Scene scene;
  StartDemo(scene);

  platform::testing::StartDrawLog();
  // The first frame takes the start position's map change; the second shows a tone
  // and a flash.
  for (int frame = 0; frame < 2; ++frame) {
    SCOPED_TRACE(frame);
    if (frame == 1) {
      SystemState.ToneCurrent = {-20, 30, 10};
      SystemState.FlashFramesLeft = 10;
      SystemState.FlashFramesTotal = 20;
    }
    NotingFrameServices services;
    scene.DrawThisFrame = 1;
    scene.UpdateFrame(services);
    Log expected = {"flush saves",   "filters 0",     "kit ClearDrawTarget",
                    "map",           "positive tone", "filters 1",
                    "capture",       "pictures 0",    "message window",
                    "choice window", "pictures 1",    "transition",
                    "overlay",       "filters 2",     "end"};
    // The map draws the far view in four parts, the shadows of the hero and of the four
    // members that the map's first script dresses stretched onto the ground (their cells
    // are plain images, like the tiles) and the fog in four parts.
    const Log four_parts(4, "kit DrawImagePart");
    expected.insert(expected.begin() + 4, four_parts.begin(), four_parts.end());
    expected.insert(expected.begin() + 8, 5, "kit DrawImageStretched");
    expected.insert(expected.begin() + 13, four_parts.begin(), four_parts.end());
    if (frame == 0) {
      // The map change rebuilds the sprites, and a sprite draws once when it is built.
      expected.insert(expected.begin(), {"change map", "kit DrawImageStretched"});
      expected.insert(expected.begin() + 22, "kit CaptureToImage");  // the first map capture
    } else {
      expected.insert(expected.begin() + 18, "kit DrawBox");  // the positive tone
      expected.insert(expected.begin() + 25, "kit DrawBox");  // the flash
    }
    EXPECT_EQ(services.Finished(), expected);
    EXPECT_EQ(scene.FlipPending, 1);
  }
  EXPECT_EQ(Map.CurrentMapNumber, 1);
  EXPECT_EQ(Player.X, 20);
  EXPECT_EQ(Player.Y, 14);
  platform::testing::StopDrawLog();
}

// The frame with what the map drew kept apart, call by call.
class MapKeepingFrameServices : public NotingFrameServices {
 public:
  std::vector<platform::testing::DrawLogEntry> map_draws;
  void DrawMap(Game_Scene& scene) override {
    NotingFrameServices::DrawMap(scene);
    map_draws = platform::testing::TakeDrawLog();
  }
};

TEST_F(DemoGameFrameTest, PicturesOfTheFourClassesAreDrawnInTheFrameOrder) {
  Game_Scene scene;
  StartDemo(scene);
  // Square shapes told apart by their place: under the tiles, between the tile layers,
  // under the message windows and over them.
  const std::pair<int32_t, int32_t> pictures[] = {{-100000, 10}, {-5, 30}, {0, 50}, {100000, 70}};
  for (const auto& [number, x] : pictures) {
    Game_Picture picture;
    picture.number = number;
    picture.Show(8, 8, x, 10, 1, 255, 0, 0, 100, 100, 0, 0, 100 * 65536 + 100 * 256 + 100, 0, false, 4, "<SQUARE>");
    PictureList.records.push_back(picture);
  }
  PictureList.RebuildIndex();
  platform::testing::StartDrawLog();
  MapKeepingFrameServices services;
  scene.DrawThisFrame = 1;
  scene.UpdateFrame(services);
  const Log log = services.Finished();
  auto at = [&](const std::string& step) { return std::find(log.begin(), log.end(), step) - log.begin(); };
  const Log under(log.begin() + at("pictures 0") + 1, log.begin() + at("message window"));
  const Log over(log.begin() + at("pictures 1") + 1, log.begin() + at("transition"));
  EXPECT_EQ(under, Log{"kit DrawBox"});
  EXPECT_EQ(over, Log{"kit DrawBox"});
  // The map's calls, runs of one kind as one: the far view, the lowest picture, the
  // tiles of the lower layer, the picture between the layers, then characters and the
  // upper layers with no picture among them.
  Log map;
  for (const auto& entry : services.map_draws) {
    std::string step = entry.operation;
    if (step == "DrawBox") step += " at " + std::to_string(static_cast<int>(entry.args[0]) / ScreenScale);
    if (map.empty() || map.back() != step) map.push_back(step);
  }
  ASSERT_GE(map.size(), 5u);
  EXPECT_EQ(Log(map.begin(), map.begin() + 4),
            (Log{"DrawImagePart", "DrawBox at 10", "DrawImage", "DrawBox at 30"}));
  EXPECT_EQ(std::count_if(map.begin(), map.end(), [](const std::string& s) { return s.rfind("DrawBox", 0) == 0; }),
            2);
  platform::testing::StopDrawLog();
  PictureList.Clear(false);
}

TEST_F(DemoGameFrameTest, TitleStartLoadsTheDemoCommonEvents) {
  WriteAndEnterDemoGame();
  Game_Scene scene;
  ASSERT_TRUE(RunTitleStart(scene));
  // Four of the field, empty ones up to the story's, and the story's five.
  ASSERT_EQ(CommonEventTable.size(), 15u);
  const Game_CommonEvent& counter = CommonEventTable[0];
  EXPECT_EQ(counter.Name, "DemoCounter");
  EXPECT_EQ(counter.StartType(), Game_CommonEvent::kStartAuto);
  // Loaded and prepared: the loop end knows its loop, the variable commands are fast forms.
  std::vector<std::pair<int32_t, int>> script;
  for (const Game_EventCommand& command : counter.Commands) script.emplace_back(command.Ints[0], command.Indent);
  EXPECT_EQ(script,
            (std::vector<std::pair<int32_t, int>>{
                {179, 0}, {210010, 1}, {498001, 0}, {210000, 0}, {121, 0}, {121, 0}, {121, 0}, {-1, 0}}));
  EXPECT_EQ(counter.Commands[1].Ints, (std::vector<int32_t>{210010, 2000001, 1, 0, 0x100}));
  EXPECT_EQ(counter.Commands[2].JumpTargets, (std::vector<int32_t>{0}));
  EXPECT_EQ(CommonEventNameMap, (std::map<std::string, int32_t>{{"DemoAdd", 2},
                                                                  {"DemoCounter", 0},
                                                                  {"DemoParallel", 1},
                                                                  {"DemoStart", 3},
                                                                  {"TownClock", 10},
                                                                  {"NumberInput", 11},
                                                                  {"TownLog", 12},
                                                                  {"Chronicle", 13},
                                                                  {"LeaveTown", 14}}));
}

TEST_F(DemoGameFrameTest, TheCounterStartsByItselfOnceAfterTheTitleStart) {
  Game_Scene scene;
  ASSERT_NO_FATAL_FAILURE(StartDemo(scene));
  for (int frame = 0; frame < 4; ++frame) {
    SceneFrameServices services;
    scene.UpdateFrame(services);
  }
  // DemoStart, which starts next, calls the counter once more.
  EXPECT_EQ(VariableStore.NumberSets[0][1], 6);
  EXPECT_EQ(VariableStore.NumberSets[0][0], 1);
}

TEST_F(DemoGameFrameTest, DamagedDemoCommonEventsEndTheTitleStart) {
  WriteAndEnterDemoGame();
  const std::string path = std::string("Data/") + kCommonEventFilePath;
  std::string bytes = folder_.Read(path);
  // The first record's start byte, after the header, the version and the count.
  bytes[10 + 1 + 4] = 0;
  folder_.Write(path, bytes);
  platform::testing::TakeMessageBoxes();
  Game_Scene scene;
  NotingExitServices services;
  EXPECT_FALSE(RunTitleStart(scene, services));
  EXPECT_EQ(services.exits, 1);
  const auto boxes = platform::testing::TakeMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "Error");
  EXPECT_NE(boxes[0].text.find(DataFolder + kCommonEventFilePath), std::string::npos);
}

TEST_F(DemoGameFrameTest, ScriptsHaveTwoHundredNormalVariablesThatSurviveASave) {
  Game_Scene scene;
  ASSERT_NO_FATAL_FAILURE(StartDemo(scene));
  ASSERT_EQ(VariableStore.NumberSets.size(), 10u);
  EXPECT_EQ(VariableStore.NumberSets[0].size(), 200u);
  EXPECT_TRUE(VariableStore.NumberSets[1].empty());

  VariableStore.SetInt(2000199, 99);
  VariableStore.SetInt(1000012, 12);
  VariableStore.SetString(3000002, "two");
  VariableStore.SetInt(15000001, 1);
  VariableStore.SetString(15000005, "self");
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(WriteSaveStreamTwoPass([] { VariableStore.Save(); }, &bytes));
  Game_VariableStore loaded;
  SaveStream = Game_SaveStream();
  SaveStream.buffer = bytes.data();
  SaveStream.size = static_cast<int32_t>(bytes.size());
  SaveStream.format_version = Game_SaveStream::kWriteFormatVersion;
  SaveStream.text_is_utf8 = 1;
  ASSERT_TRUE(loaded.Load(true));
  EXPECT_EQ(loaded.MapEventSelf, VariableStore.MapEventSelf);
  EXPECT_EQ(loaded.NumberSets, VariableStore.NumberSets);
  EXPECT_EQ(loaded.Strings, VariableStore.Strings);
  EXPECT_EQ(loaded.CommonSelfNumbers, VariableStore.CommonSelfNumbers);
  EXPECT_EQ(loaded.CommonSelfStrings, VariableStore.CommonSelfStrings);
  EXPECT_EQ(loaded.GetInt(2000199), 99);
}

TEST_F(DemoGameFrameTest, TitleStartLoadsTheDemoIcons) {
  TakeReportedErrorsForTest();
  Game_Scene scene;
  ASSERT_NO_FATAL_FAILURE(StartDemo(scene));
  ASSERT_EQ(FontCache.IconHandles.size(), 3u);
  for (int icon : {1, 2}) {
    EXPECT_GT(FontCache.IconHandles[icon], 0);
    EXPECT_EQ(FontCache.IconWidths[icon], 24);
    EXPECT_EQ(FontCache.IconHeights[icon], 24);
  }
  EXPECT_TRUE(TakeReportedErrorsForTest().empty());
}

}  // namespace
