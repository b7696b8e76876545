// The message icons from an icon list file given as any bytes. Every listed ".png"
// reads as one small image; any other name reads the list's own bytes as an image.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/error_report.h"
#include "platform/file_source.h"
#include "support/image_files.h"
#include "text/game_font_cache.h"

namespace {

class IconListSource : public platform::FileSource {
 public:
  std::vector<uint8_t> list;
  bool ReadWhole(std::string_view path, std::vector<uint8_t>* out) override {
    static const std::string png = test_support::PngFile(std::vector<uint32_t>(6, 0xFF808080u), 3, 2);
    if (path.ends_with(".png")) {
      out->assign(png.begin(), png.end());
    } else {
      *out = list;
    }
    return true;
  }
  bool Exists(std::string_view) override { return true; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static IconListSource source;
  platform::InstallFileSource(&source);
  source.list.assign(data, data + size);
  FontCache.LoadIcons();
  for (size_t n = 0; n < FontCache.IconHandles.size(); ++n) {
    if (n >= static_cast<size_t>(Game_FontCache::kMaxIcons)) __builtin_trap();
    if (FontCache.IconHandles[n] > 0 && FontCache.IconWidths[n] != 3) __builtin_trap();
  }
  TakeReportedErrorsForTest();
  platform::InstallFileSource(nullptr);
  return 0;
}
