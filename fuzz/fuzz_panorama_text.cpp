// The panorama's and the fog's file-name text from any bytes: taken as the system
// string with its speed and divisor lines, set up by file and drawn, plain and zoomed,
// from a folder in memory that holds one image.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "data/graphic_cache.h"
#include "fuzz_clean_state.h"
#include "interpreter/main_interpreter.h"
#include "map/game_fog.h"
#include "map/game_map.h"
#include "map/game_panorama.h"
#include "platform/file_source.h"
#include "platform/graphics.h"
#include "state/game_screen.h"
#include "state/game_system_state.h"
#include "support/image_files.h"

namespace {

class OneImageSource : public platform::FileSource {
 public:
  OneImageSource() {
    std::vector<uint32_t> argb(16 * 12, 0x80FF8040u);
    const std::string png = test_support::PngFile(argb, 16, 12);
    image.assign(png.begin(), png.end());
  }
  bool ReadWhole(std::string_view path, std::vector<uint8_t>* out) override {
    if (!Exists(path)) return false;
    *out = image;
    return true;
  }
  bool Exists(std::string_view path) override { return path.ends_with("far.png"); }

  std::vector<uint8_t> image;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_support::StartFromCleanState();
  static OneImageSource source;
  platform::InstallFileSource(&source);
  const std::string text(reinterpret_cast<const char*>(data), size);
  SystemState = Game_SystemState();
  RenewMainInterpreter(MainInterpreter);
  Map = Game_Map();
  Map.ScrollX = 1 << 20;
  Map.ScrollY = -(1 << 20);
  SystemState.PanoramaFile = SystemState.FogFile = text;
  Screen.PanoramaRefresh = Screen.FogRefresh = 1;
  Game_Panorama panorama;
  Game_Fog fog;
  for (int frame = 0; frame < 3; ++frame) {
    panorama.UpdateScroll();
    fog.UpdateScroll();
    Map.ZoomCurrentPercent = frame == 1 ? 150 : 100;
    panorama.Draw();
    fog.Draw();
    // The next draw sets both up again from the name line alone.
    if (frame == 1) panorama = Game_Panorama();
  }
  ClearGraphicCache();
  platform::DeleteAllImages();
  platform::InstallFileSource(nullptr);
  return 0;
}
