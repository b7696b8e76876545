#pragma once
// Character sprites against real PNG sheets in a temporary data folder, the real
// graphic cache and the draw log: a 20 x 15 map of 32-pixel tiles on a 640 x 480
// screen, three patterns per direction, shadows on, Japanese messages, reports taken.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/data_folder.h"
#include "base/error_report.h"
#include "base/shell_globals.h"
#include "base/start_up_values.h"
#include "data/database.h"
#include "data/database_builders.h"
#include "data/game_settings.h"
#include "data/graphic_cache.h"
#include "data/japanese_messages.h"
#include "interpreter/main_interpreter.h"
#include "map/game_character.h"
#include "map/game_character_sprite.h"
#include "map/game_map.h"
#include "map/map_builder.h"
#include "platform/graphics.h"
#include "platform/graphics_testing.h"
#include "state/game_mask_screen.h"
#include "state/game_screen.h"
#include "state/game_system_state.h"
#include "support/character_images.h"
#include "support/image_files.h"
#include "support/temp_folder.h"

namespace sprite_test {

inline constexpr int kTile = 32;
inline constexpr int kCellWidth = 32;
inline constexpr int kCellHeight = 48;
inline constexpr int kBushPosition = 40;
inline constexpr int kSettingByteShadows = 5;
inline constexpr int kSettingBytePatterns = 7;

class SpriteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::testing::ResetGraphics();
    ClearGraphicCache();
    saved_folder_ = DataFolder;
    DataFolder = folder_ / "Data/";
    TileSize = kTile;
    ScreenWidth = 640;
    ScreenHeight = 480;
    ScreenScale = 1;
    SoftModeFlag = 0;
    Game_Settings::SetDefaults();
    Game_Settings::SetByte(kSettingBytePatterns, 3);
    Game_Settings::SetByte(kSettingByteShadows, 1);
    Screen = Game_Screen();
    SystemState = Game_SystemState();
    RenewMainInterpreter(MainInterpreter);
    MaskScreen.Created = 0;
    Map = Game_Map();
    map_test::MapBuilder(Map, 20, 15).Flag(kBushPosition, 0x40);
    Map.ImageNames[0] = "tiles.png";
    database_test::ResetGlobalDatabases();
    // Shadow 0 and 1 name sheets; shadow 2's name is empty.
    database_test::AddType(SystemDatabase, {2000}, 0);
    for (int t = 1; t <= 9; ++t) database_test::AddType(SystemDatabase, {2000}, 3);
    SystemDatabase.SetString(9, 0, 0, "shadow.png");
    SystemDatabase.SetString(9, 1, 0, "shadow2.png");
    // Six columns: three patterns in each half of an eight-direction sheet.
    Write("hero.png", test_support::CharacterSheetPng(6, kCellWidth, kCellHeight, true));
    Write("hero4.png", test_support::CharacterSheetPng(3, kCellWidth, kCellHeight, false));
    Write("shadow.png", test_support::ShadowSheetPng(6, 32, 16));
    Write("shadow2.png", test_support::ShadowSheetPng(6, 16, 8));
    Write("tiles.png", test_support::PngFile(std::vector<uint32_t>(8 * kTile * 6 * kTile, 0xFF208020), 8 * kTile,
                                              6 * kTile));
    TakeReportedErrorsForTest();
  }
  void TearDown() override {
    platform::testing::StopDrawLog();
    TakeReportedErrorsForTest();
    ClearGraphicCache();
    Map = Game_Map();
    Screen = Game_Screen();
    SystemState = Game_SystemState();
    RenewMainInterpreter(MainInterpreter);
    MaskScreen.Created = 0;
    database_test::ResetGlobalDatabases();
    Game_Settings::SetDefaults();
    DataFolder = saved_folder_;
    platform::testing::ResetGraphics();
  }

  void Write(const std::string& name, const std::string& bytes) { folder_.Write("Data/" + name, bytes); }

  // A character with `file` standing at half tile (x, y) of the map, facing down.
  static void Place(Game_Character& c, const std::string& file, int x = 10, int y = 10) {
    c.SetGraphic(file);
    c.EightDirections = true;
    c.Pattern = 1;
    c.MoveTo(x, y, 1);
  }

  static const std::vector<int32_t>& Handles(const std::string& name) {
    return GraphicCache.HandleLists.at(static_cast<size_t>(GraphicCache.IndexByName.at(name)));
  }
  // Which element of `name`'s handle list `handle` is; -1 when none.
  static int CellOf(const std::string& name, double handle) {
    const std::vector<int32_t>& handles = Handles(name);
    for (size_t i = 0; i < handles.size(); ++i) {
      if (handles[i] == static_cast<int32_t>(handle)) return static_cast<int>(i);
    }
    return -1;
  }

  // The drawing calls of one draw of the sprite.
  static std::vector<platform::testing::DrawLogEntry> DrawLogged(Game_CharacterSprite& sprite) {
    platform::testing::StartDrawLog();
    sprite.Draw();
    std::vector<platform::testing::DrawLogEntry> log = platform::testing::TakeDrawLog();
    platform::testing::StopDrawLog();
    return log;
  }

  JapaneseMessages japanese_;
  test_support::TempFolder folder_;
  std::string saved_folder_;
};

}  // namespace sprite_test
