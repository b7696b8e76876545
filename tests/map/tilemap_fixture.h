#pragma once
// The tilemap tests' set-up: a small screen of 16-pixel tiles, tileset images written
// as PNG files into a temporary data folder and loaded by the real graphic cache, the
// live game map built in memory, reports and the program's end taken.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/data_folder.h"
#include "base/error_report.h"
#include "base/start_up_values.h"
#include "catalogue/localize.h"
#include "data/graphic_cache.h"
#include "interpreter/main_interpreter.h"
#include "map/game_map.h"
#include "map/game_tilemap.h"
#include "map_builder.h"
#include "platform/graphics.h"
#include "platform/graphics_testing.h"
#include "state/game_mask_screen.h"
#include "state/game_screen.h"
#include "state/game_system_state.h"
#include "support/image_files.h"
#include "support/temp_folder.h"

namespace map_test {

inline constexpr int kT = 16;

// Cell values.
inline constexpr int32_t Base(int32_t k) { return k; }
inline constexpr int32_t Autotile(int32_t n, int32_t patterns) { return n * 100000 + patterns; }
inline constexpr int32_t kEmpty = 100000;

// One drawing call of an image: which cached image and element it showed, and where.
struct DrawnImage {
  std::string image;
  int element = -1;
  std::string operation;
  std::vector<double> corners;  // x, y for an unscaled draw; four corners otherwise
  bool use_mask = false;

  bool operator==(const DrawnImage&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const DrawnImage& d) {
  out << d.operation << " " << d.image << "#" << d.element << " at";
  for (double v : d.corners) out << " " << v;
  return out;
}

class TilemapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::testing::ResetGraphics();
    ClearGraphicCache();
    DataFolder = folder_ / "Data/";
    LanguageIndex = 0;
    TileSize = kT;
    ScreenWidth = 64;
    ScreenHeight = 48;
    ScreenScale = 1;
    Map = Game_Map();
    Screen = Game_Screen();
    SystemState = Game_SystemState();
    RenewMainInterpreter(MainInterpreter);
    MaskScreen.Created = 0;
    SetTilemapExitHandler([this](int code) { exit_codes.push_back(code); });
    TakeReportedErrorsForTest();
  }
  void TearDown() override {
    SetTilemapExitHandler(nullptr);
    platform::testing::StopDrawLog();
    ClearGraphicCache();
    Map = Game_Map();
    Screen = Game_Screen();
    SystemState = Game_SystemState();
    RenewMainInterpreter(MainInterpreter);
    DataFolder = data_folder_;
    LanguageIndex = language_;
    TileSize = tile_size_;
    ScreenWidth = width_;
    ScreenHeight = height_;
    ScreenScale = scale_;
    TakeReportedErrorsForTest();
    platform::testing::ResetGraphics();
  }

  void WriteImage(const std::string& name, const std::vector<uint32_t>& argb, int width, int height) {
    folder_.Write("Data/" + name, test_support::PngFile(argb, width, height));
  }
  // `tiles` tiles, 8 to a row, each of its own colour: even tiles opaque with a dark
  // edge, odd ones a square in the middle, so that lower layers show around them.
  void WriteBase(const std::string& name, int tiles, int columns = 8) {
    const int rows = (tiles + columns - 1) / columns;
    std::vector<uint32_t> argb(static_cast<size_t>(columns * kT * rows * kT));
    for (int y = 0; y < rows * kT; ++y) {
      for (int x = 0; x < columns * kT; ++x) {
        const uint32_t k = static_cast<uint32_t>(y / kT * columns + x / kT);
        const int i = x % kT, j = y % kT;
        uint32_t colour = 0xFF000000u | (k * 0x3A5F17u + 0x405060u);
        if (k % 2 == 0 && (i == 0 || j == 0)) colour = 0xFF202020u;
        if (k % 2 == 1 && (i < 4 || j < 4 || i >= kT - 4 || j >= kT - 4)) colour = 0;
        argb[static_cast<size_t>(y * columns * kT + x)] = colour;
      }
    }
    WriteImage(name, argb, columns * kT, rows * kT);
  }
  // `frames` animation columns of `patterns` pattern rows, every quarter its own colour.
  void WriteAutotile(const std::string& name, int frames, int patterns = 5) {
    const int width = frames * kT, height = patterns * kT;
    std::vector<uint32_t> argb(static_cast<size_t>(width * height));
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const uint32_t q = static_cast<uint32_t>(y / (kT / 2) * (width / (kT / 2)) + x / (kT / 2));
        argb[static_cast<size_t>(y * width + x)] = 0xFF000000u | (q * 0x1F3D5Bu + 0x102030u);
      }
    }
    WriteImage(name, argb, width, height);
  }

  // A map of the size with the tileset images named and `positions` flags.
  MapBuilder Build(int width, int height, size_t positions = 64) {
    MapBuilder builder(Map, width, height, positions);
    Map.ImageNames[0] = "base.png";
    Map.ImageNames[1] = "water.png";
    return builder;
  }
  static void Set(int layer, int x, int y, int32_t value) {
    Map.Data.Layers[static_cast<size_t>(layer)][static_cast<size_t>(x)][static_cast<size_t>(y)] = value;
  }

  // Runs `draw` with the draw log on and names every image it drew.
  template <class F>
  std::vector<DrawnImage> Logged(F draw) {
    platform::testing::StartDrawLog();
    draw();
    std::vector<DrawnImage> out;
    for (const auto& entry : platform::testing::TakeDrawLog()) {
      if (entry.operation.rfind("DrawImage", 0) != 0) continue;
      const bool stretched = entry.operation != "DrawImage";
      const int handle = static_cast<int>(entry.args[stretched ? 4 : 2]);
      DrawnImage d{"?", -1, entry.operation, {}, entry.context.use_mask};
      d.corners.assign(entry.args.begin(), entry.args.begin() + (stretched ? 4 : 2));
      for (const auto& [name, index] : GraphicCache.IndexByName) {
        const auto& handles = GraphicCache.HandleLists[static_cast<size_t>(index)];
        for (size_t i = 0; i < handles.size(); ++i) {
          if (handles[i] == handle) {
            d.image = name;
            d.element = static_cast<int>(i);
          }
        }
      }
      out.push_back(d);
    }
    platform::testing::StopDrawLog();
    return out;
  }
  // A frame's passes: pass 0 with a fresh visible range, then every visible row of
  // pass 1, then pass 2.
  static void DrawFrame(Game_Tilemap& tilemap, int32_t view_x = 0, int32_t view_y = 0) {
    tilemap.TilemapViewX = view_x;
    tilemap.TilemapViewY = view_y;
    Screen.MapDrawCache[0] = Game_ScreenRecord::kMapDrawCacheInvalid;
    tilemap.Draw(0, -1);
    for (int32_t r = Screen.MapDrawCache[2]; r < Screen.MapDrawCache[3]; ++r)
      tilemap.Draw(1, tilemap.TilemapViewY / kT + r);
    tilemap.Draw(2, -1);
  }

  static DrawnImage At(const std::string& image, int element, double x, double y) {
    return {image, element, "DrawImage", {x, y}, false};
  }

  test_support::TempFolder folder_;
  std::vector<int> exit_codes;

 private:
  std::string data_folder_ = DataFolder;
  int32_t language_ = LanguageIndex;
  int32_t tile_size_ = TileSize, width_ = ScreenWidth, height_ = ScreenHeight, scale_ = ScreenScale;
};

}  // namespace map_test
