// Game.dat on hostile bytes, served from memory through the file layer.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "data/game_settings.h"
#include "platform/file_source.h"
#include "shell/error_report.h"

namespace {

class MemoryFile final : public platform::FileSource {
 public:
  bool ReadWhole(std::string_view, std::vector<uint8_t>* bytes) override {
    *bytes = contents;
    return true;
  }
  bool Exists(std::string_view) override { return true; }
  std::vector<uint8_t> contents;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static MemoryFile file;
  platform::InstallFileSource(&file);
  file.contents.assign(data, data + size);
  Game_Settings::SetDefaults();
  Game_Settings::Load("Data/BasicData/Game.dat", false);
  TakeReportedErrorsForTest();
  return 0;
}
