// The graphic cache from any file bytes: the first two bytes pick the division, the
// rest is the image file; it is loaded, divided, reloaded in both modes and cleared.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "base/data_folder.h"
#include "data/graphic_cache.h"
#include "fuzz_clean_state.h"
#include "platform/file_source.h"
#include "platform/graphics.h"

namespace {

class BytesSource : public platform::FileSource {
 public:
  std::vector<uint8_t> bytes;
  bool ReadWhole(std::string_view, std::vector<uint8_t>* out) override {
    *out = bytes;
    return true;
  }
  bool Exists(std::string_view) override { return true; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_support::StartFromCleanState();
  if (size < 2) return 0;
  static BytesSource source;
  platform::InstallFileSource(&source);
  source.bytes.assign(data + 2, data + size);
  // Signed, so zero and negative divisions and cell sizes are tried too.
  const int32_t columns = static_cast<int8_t>(data[0]);
  const int32_t rows = static_cast<int8_t>(data[1]);
  LoadGraphic(columns, rows, data[0] & 1, "image.png");
  ReLoadGraphic(0);
  ReLoadGraphic(1);
  std::vector<int32_t> cells;
  const int32_t whole = LoadDividedGraphic(columns, rows, &cells, 1, "image.png");
  if (cells.empty() && whole > 0) cells.push_back(whole);
  for (int32_t handle : cells) platform::DeleteImage(handle);
  ClearGraphicCache();
  platform::InstallFileSource(nullptr);
  return 0;
}
