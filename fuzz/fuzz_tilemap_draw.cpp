// The tilemap drawing any map: the input's first bytes pick the map's size, scroll,
// shake, zoom, screen scale, draw mode and drawing mode, the rest become the cells of
// its three layers (negative values taken as empty, since a negative cell ends the
// program by design). Every pass is drawn over every visible row; no read may leave
// any list, whatever the values, the zoom or the per-position lists.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "base/data_folder.h"
#include "base/start_up_values.h"
#include "fuzz_clean_state.h"
#include "interpreter/main_interpreter.h"
#include "map/game_map.h"
#include "map/game_tilemap.h"
#include "platform/file_source.h"
#include "platform/graphics.h"
#include "platform/testing.h"
#include "state/game_screen.h"
#include "state/game_system_state.h"
#include "support/image_files.h"

namespace {

constexpr int kT = 16;

// Files by name, whatever folder the path names.
class NamedFiles : public platform::FileSource {
 public:
  std::map<std::string, std::vector<uint8_t>> files;
  bool ReadWhole(std::string_view path, std::vector<uint8_t>* out) override {
    const auto found = files.find(std::string(path.substr(path.rfind('/') + 1)));
    if (found == files.end()) return false;
    *out = found->second;
    return true;
  }
  bool Exists(std::string_view path) override { return files.contains(std::string(path.substr(path.rfind('/') + 1))); }
};

std::vector<uint8_t> Png(int width, int height) {
  std::vector<uint32_t> argb(static_cast<size_t>(width * height));
  for (size_t i = 0; i < argb.size(); ++i) argb[i] = 0xFF000000u | static_cast<uint32_t>(i * 2654435761u >> 8);
  const std::string png = test_support::PngFile(argb, width, height);
  return {png.begin(), png.end()};
}

NamedFiles files;

class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  template <class T>
  T Take() {
    T value{};
    const size_t n = std::min(sizeof(T), size_ - at_);
    std::memcpy(&value, data_ + at_, n);
    at_ += n;
    return value;
  }
  bool Done() const { return at_ >= size_; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

// The map and the system state start as new: the previous input's end put them back.
void SetUpMap(Reader& in) {
  const int width = in.Take<uint8_t>() % 9;
  const int height = in.Take<uint8_t>() % 9;
  Map.Data.Header.Width = width;
  Map.Data.Header.Height = height;
  // Layers may be shorter than the header says, as an edited map's may.
  Map.Data.Layers.assign(kTileLayerCount, Game_TileLayer(static_cast<size_t>(in.Take<uint8_t>() % 10),
                                                          std::vector<int32_t>(static_cast<size_t>(height), 100000)));
  Map.ImageNames[0] = "base.png";
  Map.ImageNames[1] = "water.png";
  Map.ImageNames[2] = "narrow.png";
  Map.Flags.assign(in.Take<uint8_t>() % 64, 0);
  for (int32_t& f : Map.Flags) f = in.Take<uint8_t>() % 3 == 0 ? 0x10 : 0x100;
  Map.LoopHorizontal = in.Take<uint8_t>() & 1;
  Map.LoopVertical = in.Take<uint8_t>() & 1;
  Map.ShakePixelsX = in.Take<int16_t>();
  Map.ShakePixelsY = in.Take<int16_t>();
  Map.ZoomCurrentPercent = in.Take<int16_t>();
  Map.ZoomCurrentX = in.Take<int16_t>();
  Map.ZoomCurrentY = in.Take<int16_t>();
  Map.FrameCounter = in.Take<int32_t>();
  for (auto& layer : Map.Data.Layers) {
    for (auto& column : layer) {
      for (int32_t& cell : column) {
        const int32_t v = in.Take<int32_t>();
        cell = v < 0 ? 100000 : v;
      }
    }
  }
}

void SetUpPerPositionLists(Reader& in) {
  SystemState.CustomTileImages = in.Take<uint8_t>() & 1;
  SystemState.SystemValue122 = in.Take<uint8_t>() & 1;
  const size_t entries = in.Take<uint8_t>() % 40;
  SystemState.TileImageNames.assign(entries, "");
  for (size_t i = 0; i < entries; ++i) {
    const uint8_t pick = in.Take<uint8_t>();
    SystemState.TileImageNames[i] = pick % 3 == 0 ? "" : pick % 3 == 1 ? "water.png" : "missing.png";
  }
  // Each list of its own length, shorter or longer than the names.
  for (auto* list : {&SystemState.TileImageListA, &SystemState.TileImageListB, &SystemState.TileImageSizes,
                     &SystemState.TileImageListC, &SystemState.TileImageListD}) {
    list->assign(in.Take<uint8_t>() % 40, 0);
    for (int32_t& v : *list) v = in.Take<int8_t>();
  }
}

// One tilemap for the whole run: its per-cell caches are large allocations, whose
// mapping cost most of an input's time when made afresh each time. Everything else
// goes back to what a fresh tilemap starts with; the caches are refilled by pass 0,
// which every frame here draws first.
Game_Tilemap& Tilemap() {
  static Game_Tilemap tilemap;
  return tilemap;
}

void ResetTilemap() {
  Game_Tilemap& tilemap = Tilemap();
  tilemap.MapLayers = &Map;
  tilemap.BaseImageName.clear();
  for (std::string& name : tilemap.AutotileImageNames) name.clear();
  tilemap.BaseImage = -1;
  tilemap.AutotileImages.fill(-1);
  tilemap.AutotileFrameCounts.fill(0);
  tilemap.AutotileLoaded.fill(false);
  tilemap.Priorities.clear();
  tilemap.AnimationFrame = 0;
  tilemap.PerPositionImages.clear();
  tilemap.PerPositionFrames.clear();
  tilemap.TilemapViewX = 0;
  tilemap.TilemapViewY = 0;
}

// Puts back the state before the input, so that an input leaves nothing allocated
// behind: the fuzzer runs its costly leak check after every input that does. The
// graphic cache and its images stay: the files never change, decoding them was most of
// an input's time, and the tilemap makes no images of its own.
void EndInput() {
  ResetTilemap();
  Map = Game_Map();
  SystemState = Game_SystemState();
  RenewMainInterpreter(MainInterpreter);
  fuzz_support::StartFromCleanState();
  platform::InstallFileSource(nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  platform::testing::PrepareTestProcess();
  files.files["base.png"] = Png(8 * kT, 2 * kT);
  files.files["water.png"] = Png(3 * kT, 5 * kT);
  files.files["narrow.png"] = Png(kT / 2, 5 * kT);
  Tilemap();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_support::StartFromCleanState();
  platform::InstallFileSource(&files);
  Reader in(data, size);
  TileSize = kT;
  ScreenScale = 1 + (in.Take<uint8_t>() & 1);
  ScreenWidth = 64 * ScreenScale;
  ScreenHeight = 48 * ScreenScale;
  SetUpPerPositionLists(in);
  SetUpMap(in);
  Screen.TilemapRedraw = 1;
  {
    Game_Tilemap& tilemap = Tilemap();
    tilemap.Refresh();
    for (int frame = 0; frame < 2; ++frame) {
      tilemap.TilemapViewX = in.Take<int16_t>();
      tilemap.TilemapViewY = in.Take<int16_t>();
      Screen.MapDrawCache[0] = Game_ScreenRecord::kMapDrawCacheInvalid;
      tilemap.Draw(0, -1);
      for (int32_t r = Screen.MapDrawCache[2]; r < Screen.MapDrawCache[3] && r - Screen.MapDrawCache[2] < 200; ++r) {
        tilemap.Draw(1, tilemap.TilemapViewY / kT + r);
      }
      tilemap.Draw(2, -1);
      for (int q = 0; q < 4; ++q) {
        tilemap.TileInfo(in.Take<int8_t>() % 8, 0, in.Take<int8_t>(), in.Take<int8_t>(), in.Take<int8_t>() % 4, q & 1);
      }
    }
  }
  EndInput();
  return 0;
}
